/*
 * Sends mail over SMTP through one libcurl handle for each session. The constructor sets what
 * stays the same for all messages: server, login, encryption and time limits. send() then checks
 * the addresses, points the handle at the message's own data, runs the transfer and detaches that
 * data again. Failures are thrown as SendError, whose kind tells a refused login or recipient, a
 * lost connection and an unconfirmed delivery apart.
 */
#include "platform/mail/SmtpSession.h"

#include <QUrl>
#include <QUuid>
#include <curl/curl.h>
#include <mutex>

namespace Mail {
namespace {

void smtpGlobalInit()
{
    static std::once_flag once;
    // Has to come before the first curl_easy_init(); call_once makes sessions created at the same
    // time on other threads wait for it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct SmtpUpload
{
    QByteArray text;
    qsizetype at = 0;
};

size_t smtpRead(char* buffer, size_t size, size_t count, void* data)
{
    auto* upload = static_cast<SmtpUpload*>(data);
    const qsizetype room = qsizetype(size * count);
    // Returning 0 once the text is used up tells libcurl that the upload is complete. With room
    // for 16384, a text of 40000 bytes goes as 16384, 16384, 7232 and then 0. send() later reads
    // at to learn how much was taken.
    const qsizetype n = qMin(room, upload->text.size() - upload->at);
    memcpy(buffer, upload->text.constData() + upload->at, size_t(n));
    upload->at += n;
    return size_t(n);
}

struct SmtpRecipients
{
    // libcurl keeps only the pointer to this list, so it must live until the transfer is over; the
    // destructor frees it also when send() throws.
    curl_slist* list = nullptr;
    ~SmtpRecipients() { curl_slist_free_all(list); }
};

SendError smtpFailure(CURLcode code, const QString& detail, const SmtpServer& server)
{
    const QString where = QStringLiteral("%1 port %2").arg(server.host).arg(server.port);
    // Sorts libcurl's code into the kinds of SendError. detail goes into the text, and in the
    // default case it also decides the kind.
    switch (code) {
    case CURLE_LOGIN_DENIED:
        return SendError(SendError::Login,
                         QStringLiteral("The mail server %1 refused the user name or password "
                                        "(%2).")
                             .arg(where, detail),
                         int(code));
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
        return SendError(SendError::Connection,
                         QStringLiteral("The mail server %1 could not be reached or did not "
                                        "answer as a mail server (%2).")
                             .arg(where, detail),
                         int(code));
    default:
        // libcurl says which SMTP command the server refused; only a refused recipient
        // leaves the others to be tried.
        if (detail.startsWith(QLatin1String("RCPT failed")))
            return SendError(
                SendError::Recipient,
                QStringLiteral("The mail server refused the address (%1).").arg(detail), int(code));
        return SendError(
            SendError::Other,
            QStringLiteral("The mail server %1 did not take the message (%2).").arg(where, detail),
            int(code));
    }
}

} // namespace

struct SmtpSession::Handle
{
    // Null until curl_easy_init() succeeds. Owning it here means that a constructor that throws,
    // or the end of the session, leaves nothing open.
    CURL* curl = nullptr;
    ~Handle()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

SmtpSession::SmtpSession(const SmtpServer& server, const QString& password)
    : m_handle(std::make_unique<Handle>()), m_server(server)
{
    smtpGlobalInit();
    m_handle->curl = curl_easy_init();
    if (!m_handle->curl)
        throw SendError(SendError::Other, QStringLiteral("The mail library could not start."), 0);
    CURL* curl = m_handle->curl;
    // Tls encrypts from the first byte through smtps. The other modes begin in plain text, where
    // CURLUSESSL_ALL makes the transfer fail if the server offers no encryption. toAce() turns an
    // international host name into its ASCII form.
    const QByteArray url = (server.security == Security::Tls ? QByteArrayLiteral("smtps://")
                                                             : QByteArrayLiteral("smtp://")) +
                           QUrl::toAce(server.host) + ':' + QByteArray::number(server.port);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     long(server.security == Security::None ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    if (!server.user.isEmpty()) {
        // libcurl copies option strings, so the password lives nowhere else once this ends.
        curl_easy_setopt(curl, CURLOPT_USERNAME, server.user.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.toUtf8().constData());
    }
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process and
    // its other threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A server that stops answering, or answers a byte at a time, ends the send in bounded time.
    const SmtpTimeouts& wait = server.timeouts;
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(wait.connectMs));
    // libcurl takes these two limits in whole seconds, so 2500 ms becomes 2. Anything under a
    // second is raised to 1, because 0 would not set a limit.
    const long answerSeconds = long(qMax(1, wait.answerMs / 1000));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, answerSeconds);
    // Caps the transfer as a whole, which also ends one that moves just fast enough to pass the
    // low-speed test below.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(wait.totalMs));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, answerSeconds);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &smtpRead);
}

// Defined here because the unique_ptr needs the complete Handle to delete it.
SmtpSession::~SmtpSession() = default;

// May be called again on the same session; libcurl can then reuse the open connection. Both
// addresses are checked before anything is sent, since they go into the headers and into the SMTP
// commands.
void SmtpSession::send(const MailMessage& message)
{
    CURL* curl = m_handle->curl;
    if (!isAddress(message.to))
        throw SendError(SendError::Recipient,
                        QStringLiteral("\"%1\" is not an e-mail address.").arg(message.to), 0);
    if (!isAddress(message.from))
        throw SendError(
            SendError::Other,
            QStringLiteral("The sender address \"%1\" is not an e-mail address.").arg(message.from),
            0);
    SmtpUpload upload;
    // The boundary is 32 fresh hex digits, and the lines that carry it start with two hyphens, a
    // character base64 does not use, so no part can contain such a line.
    upload.text = mimeText(message, QDateTime::currentDateTime(),
                           QUuid::createUuid().toByteArray(QUuid::Id128));
    const QByteArray from = '<' + message.from.toUtf8() + '>';
    SmtpRecipients recipients;
    recipients.list = curl_slist_append(nullptr, ('<' + message.to.toUtf8() + '>').constData());
    // Starts out empty, so that an untouched buffer shows that libcurl gave no text of its own and
    // curl_easy_strerror() is used instead.
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.list);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.text.size()));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    const CURLcode code = curl_easy_perform(curl);
    // Nothing of this message may be left for the next one to read.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
    // upload, recipients and detail are locals that end with this call, while the handle lives on.
    // The sender needs no reset, as libcurl copied that string.
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (code == CURLE_OK)
        return;
    const QString why =
        detail[0] ? QString::fromUtf8(detail) : QString::fromUtf8(curl_easy_strerror(code));
    // Silence after the last byte went: the server has the message and may deliver it.
    if (upload.at == upload.text.size() &&
        (code == CURLE_OPERATION_TIMEDOUT || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING))
        throw SendError(SendError::Unconfirmed,
                        QStringLiteral("The mail server %1 port %2 took the whole message to %3 "
                                       "and then stopped answering: the server did not confirm "
                                       "delivery, so that message may or may not arrive (%4).")
                            .arg(m_server.host)
                            .arg(m_server.port)
                            .arg(message.to, why),
                        int(code));
    throw smtpFailure(code, why, m_server);
}

} // namespace Mail
