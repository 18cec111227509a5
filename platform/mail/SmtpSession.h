// Messages sent to one SMTP server through libcurl, one after the other on the connection the
// first one opens: in clear, after STARTTLS, or over TLS from the start, with a login when a
// user name is given. The password is held only as long as the session lives.
#pragma once

#include "platform/base/Error.h"
#include "platform/mail/MailMessage.h"

#include <QString>
#include <memory>

namespace Mail {

enum class Security
{
    None,     // plain SMTP, for a server on this computer or the school's own network
    StartTls, // plain connection made secure before the login
    Tls,      // secure from the first byte (usually port 465)
};

// How long a send waits: for the connection, for each answer of the server (whole seconds), and
// at most in all.
struct SmtpTimeouts
{
    int connectMs = 15000;
    int answerMs = 30000;
    int totalMs = 120000;
};

struct SmtpServer
{
    QString host;
    int port = 587;
    Security security = Security::StartTls;
    QString user; // empty: no login
    QString sender;
    SmtpTimeouts timeouts;
};

// Why a message did not go: the server could not be reached or spoken to securely, it refused
// the login, it refused this one recipient, it stopped answering once the whole message was
// handed over (it may yet deliver it), or something else ended the conversation.
class SendError : public talvora::Error
{
public:
    enum Kind
    {
        Connection,
        Login,
        Recipient,
        Unconfirmed,
        Other,
    };
    SendError(Kind kind, const QString& message, int code)
        : talvora::Error(message, code), m_kind(kind)
    {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

class SmtpSession
{
public:
    SmtpSession(const SmtpServer& server, const QString& password);
    ~SmtpSession();
    SmtpSession(const SmtpSession&) = delete;
    SmtpSession& operator=(const SmtpSession&) = delete;

    // Sends one message to its recipient; raises SendError. A session may be used from one
    // thread at a time, not necessarily the one that made it.
    void send(const MailMessage& message);

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    SmtpServer m_server;
};

} // namespace Mail
