/*
 * Sends the merge as one message a record and words its result. mergeToEmail first builds all
 * messages, then obtains the server settings, and only then opens one session that carries them
 * one after another. Each exchange with the server runs on a second thread while the calling
 * thread waits, so the two never use the session at the same time. Refused addresses are counted
 * and passed over; every other send error ends the run with an exception that says how many
 * messages had gone.
 */
#include "reports/ui/MailMergeEmail.h"

#include "core/ui/BusyPointer.h"
#include "core/ui/frmProgress.h"
#include "platform/base/LogCategories.h"
#include "platform/mail/SmtpSession.h"
#include "platform/merge/RtfMerge.h"
#include "reports/MailServer.h"
#include "reports/ui/dlgMailServer.h"

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace reporting {
namespace {

// How often the merge's progress is drawn again while a talk with the server goes on.
constexpr std::chrono::milliseconds kDrawEvery{200};

// Runs the talk with the server on a thread of its own while this one waits under the busy
// pointer, running nothing of the program (no scan, timer or closing comes inside the merge); it
// only draws the progress again now and then.
void mailAside(const std::function<void()>& work)
{
    // The async policy forces a real thread; with the default policy the work could be deferred,
    // wait_for would never report ready, and the loop below would not end.
    std::future<void> talk = std::async(std::launch::async, work);
    const BusyPointer busy;
    while (talk.wait_for(kDrawEvery) != std::future_status::ready)
        frmProgress::drawShown();
    // Rethrows on this thread whatever the work threw, which is what lets mergeToEmail catch
    // SendError around its call.
    talk.get();
}

// Closing the session says goodbye to the server and waits for its answer: aside, too.
struct MailSessionCloser
{
    // A reference to the caller's pointer, so the closer must be destroyed before that pointer is.
    std::unique_ptr<Mail::SmtpSession>& session;
    ~MailSessionCloser()
    {
        // Nothing may leave this destructor: it also runs while a send error is unwinding, and a
        // second exception then would terminate the program.
        try {
            mailAside([this] { session.reset(); });
        } catch (const std::exception& e) {
            // What was sent is sent; only the goodbye went wrong.
            qCWarning(lcReports) << "the mail session did not close cleanly:" << e.what();
        } catch (...) {
            qCWarning(lcReports) << "the mail session did not close cleanly";
        }
    }
};

QString mailCount(int n, const char* one, const char* many)
{
    return QString::fromLatin1(n == 1 ? one : many).arg(n);
}

// The settings to send with and the password, from the store, the keyring or memory, or from
// the dialog when any is missing. None when the dialog was cancelled.
std::optional<std::pair<MailServer::Settings, QString>> mailServerToUse()
{
    MailServer::Settings settings = MailServer::load();
    const std::optional<QString> kept = MailServer::password(settings.server);
    // A password counts as kept for the dialog only when it belongs to a user name; without one
    // there is no login it could serve.
    const bool passwordKept = kept && !settings.server.user.isEmpty();
    QString reason;
    if (MailServer::complete(settings)) {
        // Complete settings with a password at hand are used without asking. Complete settings
        // without one open the dialog with a reason; incomplete ones open it with an empty reason.
        if (kept)
            return std::make_pair(settings, *kept);
        reason = QStringLiteral("Enter the password of %1 on %2; no keyring on this computer "
                                "keeps it, so Talvora asks once each time it runs.")
                     .arg(settings.server.user, settings.server.host);
    }
    const auto answer = dlgMailServer::ask(nullptr, settings, reason, passwordKept);
    if (!answer)
        return std::nullopt;
    MailServer::save(answer->settings);
    // An empty password in the answer does not overwrite a kept one. The password returned is
    // therefore looked up again for the server just saved, and is empty when none is found.
    if (!answer->password.isEmpty())
        MailServer::keepPassword(answer->settings.server, answer->password);
    return std::make_pair(answer->settings,
                          MailServer::password(answer->settings.server).value_or(QString()));
}

} // namespace

MailMergeTally mergeToEmail(const QString& reportName, const Merge::RtfTemplate& rtfTemplate,
                            const Merge::MergeRecords& records, const QString& addressField)
{
    // A missing column and an empty field name both end as -1, so the error comes before any
    // letter is merged.
    const int addressColumn = addressField.isEmpty() ? -1 : records.columnOf(addressField);
    if (addressColumn < 0)
        throw talvora::Error(
            QStringLiteral("The report's extract has no field %1 holding the "
                           "members' e-mail addresses. Add the member's e-mail "
                           "to the extract, or clear the report's e-mail field.")
                .arg(addressField.isEmpty() ? QStringLiteral("Member_Email") : addressField));
    // Every letter is merged before the first goes, so a template fault sends nothing.
    MailMergeTally tally;
    QList<Mail::MailMessage> messages;
    for (const QVariantList& row : records.rows) {
        // A row too short for the column yields an empty value and counts as having no address.
        // Each row lands in one count: of 10 rows, 1 without and 1 with a bad address leave 8
        // messages, which a finished run splits into sent and refused.
        const QString address = row.value(addressColumn).toString().trimmed();
        if (address.isEmpty()) {
            ++tally.withoutAddress;
            continue;
        }
        if (!Mail::isAddress(address)) {
            ++tally.notAnAddress;
            continue;
        }
        // Merging a set of just this row gives a result with a single letter, so index 0 below is
        // this member's and nobody else's.
        Merge::MergeRecords one{records.columns, {row}};
        const Merge::MergeOutput merged = Merge::mergeTemplate(rtfTemplate, one);
        Mail::MailMessage message;
        message.to = address;
        message.subject = reportName;
        message.html = merged.html.value(0);
        message.plain = merged.plain.value(0);
        messages << message;
    }
    // With nobody to write to, the user is not asked for server settings; the tally still tells
    // why nothing went.
    if (messages.isEmpty())
        return tally;

    const auto server = mailServerToUse();
    if (!server) {
        tally.cancelled = true;
        return tally;
    }
    auto session = std::make_unique<Mail::SmtpSession>(server->first.server, server->second);
    // Declared after session and so destroyed before it, on a normal return as well as when an
    // error is thrown.
    const MailSessionCloser closer{session};
    for (Mail::MailMessage& message : messages) {
        // The sender is set only now because the messages were built before the settings were
        // known.
        message.from = server->first.server.sender;
        try {
            mailAside([&] { session->send(message); });
            ++tally.sent;
        } catch (const Mail::SendError& e) {
            // Only this one address was turned down, so the session goes on with the next message.
            if (e.kind() == Mail::SendError::Recipient) {
                ++tally.refused;
                continue;
            }
            const QString sentSoFar =
                tally.sent == 0 ? QStringLiteral("No message was sent.")
                                : mailCount(tally.sent, "%1 message was sent before this.",
                                            "%1 messages were sent before this.");
            // Thrown as a plain talvora::Error, so runmerge shows it without offering the server
            // settings, which are not at fault here.
            if (e.kind() == Mail::SendError::Other)
                throw talvora::Error(e.message() + QLatin1Char(' ') + sentSoFar, e.code());
            // Whether this message arrived is not known, so it is left out of the count: failing
            // on the fourth after three sent says "3 messages were sent before it."
            if (e.kind() == Mail::SendError::Unconfirmed)
                throw talvora::Error(
                    e.message() + QLatin1Char(' ') +
                        mailCount(tally.sent, "%1 message was sent before it.",
                                  "%1 messages were sent before it.") +
                        QStringLiteral(" The rest were not sent; run the report again later for "
                                       "the members who have not had theirs."),
                    e.code());
            // What remains is a fault of the connection or the login. The settings lose their
            // confirmed state, and a password is forgotten only when the login itself was refused,
            // not when the server was out of reach.
            MailServer::unconfirm();
            if (e.kind() == Mail::SendError::Login)
                MailServer::forgetPassword(server->first.server);
            throw MailServerFailure(e.message() + QLatin1Char(' ') + sentSoFar +
                                        QStringLiteral(" Check the mail server settings, then "
                                                       "run the report again."),
                                    e.code());
        }
    }
    qCInfo(lcReports).noquote() << "the e-mail merge of" << reportName << "sent" << tally.sent
                                << "messages; addresses the server refused:" << tally.refused;
    return tally;
}

QString mailMergeSummary(const MailMergeTally& tally)
{
    QStringList lines;
    // The first two lines appear even at zero; the later ones only when their count is not. Three
    // sent and one without address give "3 e-mail messages were sent." and "1 member has no e-mail
    // address."
    lines << mailCount(tally.sent, "%1 e-mail message was sent.", "%1 e-mail messages were sent.");
    lines << mailCount(tally.withoutAddress, "%1 member has no e-mail address.",
                       "%1 members have no e-mail address.");
    if (tally.notAnAddress)
        lines << mailCount(tally.notAnAddress,
                           "%1 member has an e-mail address that is not valid and was not sent "
                           "one.",
                           "%1 members have an e-mail address that is not valid and were not "
                           "sent one.");
    if (tally.refused)
        lines << mailCount(tally.refused,
                           "The mail server refused %1 address; that member was not sent one.",
                           "The mail server refused %1 addresses; those members were not sent "
                           "one.");
    return lines.join(QLatin1Char('\n'));
}

void offerMailServerSettings(const QString& reason)
{
    const MailServer::Settings settings = MailServer::load();
    const bool kept =
        !settings.server.user.isEmpty() && MailServer::password(settings.server).has_value();
    // Only saves the answer and sends nothing: the user has to run the report again. As above, an
    // empty password leaves the kept one alone.
    const auto answer = dlgMailServer::ask(nullptr, settings, reason, kept);
    if (!answer)
        return;
    MailServer::save(answer->settings);
    if (!answer->password.isEmpty())
        MailServer::keepPassword(answer->settings.server, answer->password);
}

} // namespace reporting
