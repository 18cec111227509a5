// The mail server the e-mail merge sends through: its settings in the user's settings store,
// and its password in the desktop keyring, or, when no keyring answers, in memory for as long
// as the program runs. The password is never written anywhere else.
#pragma once

#include "platform/mail/SmtpSession.h"

#include <optional>

namespace MailServer {

struct Settings
{
    Mail::SmtpServer server;
    // Set once staff have confirmed the settings in the dialog; cleared when the server could
    // not be reached or refused the login, so that the dialog comes back.
    bool confirmed = false;
};

Settings load();
void save(const Settings& settings);
// Marks the stored settings as needing the dialog again.
void unconfirm();

// Whether the settings can be used without asking: confirmed, with a server and a sender.
bool complete(const Settings& settings);

// The password for the server's user: from memory, else from the keyring (then kept in
// memory). None when neither has it. A server without a user name needs none (empty).
std::optional<QString> password(const Mail::SmtpServer& server);
// Keeps a password for the server's user: in the keyring when one takes it, and in memory.
void keepPassword(const Mail::SmtpServer& server, const QString& password);
// Forgets the password of the server's user in memory and the keyring (after a refused login).
void forgetPassword(const Mail::SmtpServer& server);
// Forgets every password held in memory (as the end of the program does).
void forgetPasswordsInMemory();

// The security choices as the settings store keeps them ("none", "starttls", "tls").
QString securityName(Mail::Security security);
Mail::Security securityOf(const QString& name);

} // namespace MailServer
