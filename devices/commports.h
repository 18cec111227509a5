// The claims on scan devices: at most one owner per device, told to the device's scan server
// with "register|device|register" and "register|device|cancel". An owner is a QObject that
// implements ScanOwner; it is held weakly, recognised by identity, and its claims end when it
// is destroyed. Claims are sent again whenever a link (re)connects.
#pragma once

#include "devices/ScanOwner.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class cTessory;

class commports : public QObject
{
    Q_OBJECT
public:
    // The claims of the session, sent through the session's scan client.
    static commports& shared();
    explicit commports(cTessory& links, QObject* parent = nullptr);

    void claimDevice(const QString& device, QObject* owner);
    void releaseDevices(QObject* owner);
    // Offers the scan to the device's owner; false when it has none or the owner declined.
    // An owner's failure reaches the caller.
    bool dispatchScan(const QString& device, const QString& type, const QString& subject,
                      const QString& code);
    // Claims a non-empty device; a null or empty one releases the owner's claims.
    void acquireDevice(const QVariant& device, QObject* owner);

    // The enrolment dialog, made for the owner and the first code read.
    using EnrolmentFactory =
        std::function<std::unique_ptr<ScanEnrolment>(QObject* owner, const QString& code)>;
    static void setEnrolmentFactory(EnrolmentFactory factory);
    // Runs the enrolment dialog on the device; when it closes, the owner has the device again.
    void enrolScan(QObject* owner, const QString& code, const QString& device);

    // The device's owner, or null.
    QObject* ownerOf(const QString& device) const;

private:
    struct Claim
    {
        QString device;
        QPointer<QObject> owner;
        const QObject* identity = nullptr; // the owner's address, still known while it dies
    };
    void send(const QString& device, const char* what);
    void forget(QObject* owner);
    void registerAgain(int link);

    cTessory& m_links;
    std::vector<Claim> m_claims;
};
