/*
 * Reads and writes the mail settings as one group of the user's store, and finds passwords through
 * a cache in front of the keyring. Settings and passwords take separate paths: load, save and
 * unconfirm touch only the store, while the password functions share one in-memory table and one
 * key built from user, host and port. A changed user, host or port therefore looks up a different
 * password.
 */
#include "reports/MailServer.h"

#include "core/SettingsStore.h"
#include "platform/mail/Keyring.h"

#include <QHash>

namespace MailServer {
namespace {

const QString kMailGroup = QStringLiteral("Mail Server");

QHash<QString, QString>& mailPasswordsInMemory()
{
    static QHash<QString, QString> passwords;
    return passwords;
}

// User "office", host "mail" and port 587 give "smtp:office@mail:587".
QString mailKeyOf(const Mail::SmtpServer& server)
{
    return QStringLiteral("smtp:%1@%2:%3").arg(server.user, server.host).arg(server.port);
}

} // namespace

Settings load()
{
    const auto store = SettingsStore::open();
    store->beginGroup(kMailGroup);
    Settings settings;
    settings.server.host = store->value(QStringLiteral("Server")).toString();
    // A stored port that is no number reads as 0, which complete() refuses.
    settings.server.port = store->value(QStringLiteral("Port"), 587).toInt();
    settings.server.security =
        securityOf(store->value(QStringLiteral("Security"), QStringLiteral("starttls")).toString());
    settings.server.user = store->value(QStringLiteral("User")).toString();
    settings.server.sender = store->value(QStringLiteral("Sender")).toString();
    settings.confirmed = store->value(QStringLiteral("Confirmed"), false).toBool();
    return settings;
}

void save(const Settings& settings)
{
    SettingsStore::write([&](QSettings& store) {
        store.beginGroup(kMailGroup);
        store.setValue(QStringLiteral("Server"), settings.server.host);
        store.setValue(QStringLiteral("Port"), settings.server.port);
        store.setValue(QStringLiteral("Security"), securityName(settings.server.security));
        store.setValue(QStringLiteral("User"), settings.server.user);
        store.setValue(QStringLiteral("Sender"), settings.server.sender);
        store.setValue(QStringLiteral("Confirmed"), settings.confirmed);
    });
}

void unconfirm()
{
    // Only this one value changes; the other settings stay stored as they were.
    SettingsStore::write(
        [](QSettings& store) { store.setValue(kMailGroup + QStringLiteral("/Confirmed"), false); });
}

bool complete(const Settings& settings)
{
    return settings.confirmed && !settings.server.host.trimmed().isEmpty() &&
           settings.server.port > 0 && Mail::isAddress(settings.server.sender);
}

std::optional<QString> password(const Mail::SmtpServer& server)
{
    // Empty text means no login is needed; nullopt would mean the password is missing.
    if (server.user.isEmpty())
        return QString();
    const QString key = mailKeyOf(server);
    const auto kept = mailPasswordsInMemory().constFind(key);
    if (kept != mailPasswordsInMemory().constEnd())
        return *kept;
    QString found;
    // A miss is not cached, so the next call asks the keyring again.
    if (Mail::keyring().read(key, found) != Mail::Keyring::Read::Found)
        return std::nullopt;
    mailPasswordsInMemory().insert(key, found);
    return found;
}

void keepPassword(const Mail::SmtpServer& server, const QString& password)
{
    if (server.user.isEmpty())
        return;
    const QString key = mailKeyOf(server);
    Mail::keyring().write(key, password);
    // Kept whatever the keyring answered, so password() works for this run without one.
    mailPasswordsInMemory().insert(key, password);
}

void forgetPassword(const Mail::SmtpServer& server)
{
    // Both places must be cleared, or password() would fetch the old one from the keyring again.
    const QString key = mailKeyOf(server);
    mailPasswordsInMemory().remove(key);
    Mail::keyring().remove(key);
}

void forgetPasswordsInMemory()
{
    mailPasswordsInMemory().clear();
}

QString securityName(Mail::Security security)
{
    switch (security) {
    case Mail::Security::None:
        return QStringLiteral("none");
    case Mail::Security::Tls:
        return QStringLiteral("tls");
    case Mail::Security::StartTls:
        break;
    }
    return QStringLiteral("starttls");
}

Mail::Security securityOf(const QString& name)
{
    if (name == QLatin1String("none"))
        return Mail::Security::None;
    if (name == QLatin1String("tls"))
        return Mail::Security::Tls;
    // Unknown or damaged text reads as StartTls, never as None.
    return Mail::Security::StartTls;
}

} // namespace MailServer
