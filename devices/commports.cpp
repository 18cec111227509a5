/*
 * Records which object takes the scans of which device, and tells the scan servers. claimDevice
 * writes the owner into the device's row of m_claims and sends the claim over m_links;
 * dispatchScan later finds that row and offers its owner the scan. Rows are never removed: a
 * release, or the owner's destruction, clears the owner in place. enrolScan lends the device to a
 * dialog while that runs.
 */
#include "devices/commports.h"

#include "core/Session.h"
#include "devices/cTessory.h"

#include <algorithm>

namespace {

struct SharedClaims
{
    std::unique_ptr<commports> claims = std::make_unique<commports>(cTessory::shared());
};

commports::EnrolmentFactory& enrolmentFactory()
{
    static commports::EnrolmentFactory factory;
    return factory;
}

} // namespace

commports& commports::shared()
{
    return *Session::current().part<SharedClaims>().claims;
}

commports::commports(cTessory& links, QObject* parent) : QObject(parent), m_links(links)
{
    connect(&m_links, &cTessory::linkConnected, this, &commports::registerAgain);
}

void commports::send(const QString& device, const char* what)
{
    // Both values go in through one arg call, so a "%2" inside a device's name stays as it is. A
    // register lost because the link is down is made good by registerAgain.
    m_links.send2Tessory(device, QStringLiteral("register|%1|%2").arg(device, QLatin1String(what)));
}

// An owner holds one device at a time: holding A and claiming B sends "register|A|cancel", then
// "register|B|register". A device held by another owner changes hands with a new register and no
// cancel.
void commports::claimDevice(const QString& device, QObject* owner)
{
    auto it = std::find_if(m_claims.begin(), m_claims.end(),
                           [&](const Claim& c) { return c.device == device; });
    if (it == m_claims.end()) {
        releaseDevices(owner);
        m_claims.push_back({device, {}, nullptr});
        it = std::prev(m_claims.end());
    } else if (owner && it->owner == owner) {
        return;
    }
    const size_t index = size_t(it - m_claims.begin());
    releaseDevices(owner);
    Claim& claim = m_claims[index];
    claim.owner = owner;
    claim.identity = owner;
    // Its claims end with it, whatever it is.
    if (owner)
        connect(owner, &QObject::destroyed, this, &commports::forget, Qt::UniqueConnection);
    send(device, "register");
}

void commports::releaseDevices(QObject* owner)
{
    if (!owner)
        return;
    for (Claim& claim : m_claims) {
        if (claim.owner && claim.owner == owner) {
            send(claim.device, "cancel");
            claim.owner = nullptr;
            // Cleared with the owner, so that its later destruction sends no second cancel through
            // forget.
            claim.identity = nullptr;
        }
    }
}

// QObject clears the QPointers to it before it emits destroyed, so claim.owner is already null
// here and the stored address is what matches.
void commports::forget(QObject* owner)
{
    for (Claim& claim : m_claims) {
        if (claim.identity == owner) {
            send(claim.device, "cancel");
            claim.owner = nullptr;
            claim.identity = nullptr;
        }
    }
}

bool commports::dispatchScan(const QString& device, const QString& type, const QString& subject,
                             const QString& code)
{
    for (const Claim& claim : m_claims) {
        if (claim.device != device || !claim.owner)
            continue;
        // Held strongly for the call: the owner may open a dialog in which claims change.
        const QPointer<QObject> owner = claim.owner;
        auto* taker = dynamic_cast<ScanOwner*>(owner.data());
        // Returns at once with the owner's answer: grabcomm may lead to a new claim, which can
        // move the vector this loop runs over.
        return taker && taker->grabcomm(device, type, subject, code);
    }
    return false;
}

void commports::acquireDevice(const QVariant& device, QObject* owner)
{
    const QString key = device.isNull() ? QString() : device.toString();
    if (key.isEmpty())
        releaseDevices(owner);
    else
        claimDevice(key, owner);
}

void commports::setEnrolmentFactory(EnrolmentFactory factory)
{
    enrolmentFactory() = std::move(factory);
}

void commports::enrolScan(QObject* owner, const QString& code, const QString& device)
{
    if (!enrolmentFactory())
        return;
    const QPointer<QObject> keep(owner);
    std::unique_ptr<ScanEnrolment> dialog = enrolmentFactory()(owner, code);
    if (!dialog)
        return;
    claimDevice(device, dialog->claimant());
    dialog->addtovalues(code);
    dialog->exec();
    // The owner takes the device back; were it gone, the dialog's end cancels the claim.
    if (keep)
        claimDevice(device, keep);
}

QObject* commports::ownerOf(const QString& device) const
{
    for (const Claim& claim : m_claims) {
        if (claim.device == device)
            return claim.owner;
    }
    return nullptr;
}

void commports::registerAgain(int link)
{
    for (const Claim& claim : m_claims) {
        if (claim.owner && m_links.findHost(claim.device) == link)
            send(claim.device, "register");
    }
}
