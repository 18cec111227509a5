/*
 * Builds the text of an e-mail and checks addresses. mimeText() writes the headers, with the
 * subject passed through headerText(), and then two base64 parts made by mailPart(). It writes
 * from, to and boundary as they stand, so the caller must check the addresses with isAddress()
 * first, as SmtpSession::send() does.
 */
#include "platform/mail/MailMessage.h"

#include <QLocale>
#include <QRegularExpression>

namespace Mail {
namespace {

const QByteArray kCrlf = QByteArrayLiteral("\r\n");

// Base64 in lines of 76 characters, as MIME wants them.
QByteArray mailBase64Lines(const QByteArray& data)
{
    // For example, 100 bytes encode to 136 characters, which make lines of 76 and 60.
    const QByteArray encoded = data.toBase64();
    QByteArray lines;
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        lines += encoded.mid(at, 76) + kCrlf;
    return lines;
}

QByteArray mailPart(const char* type, const QString& text)
{
    return QByteArrayLiteral("Content-Type: ") + type + QByteArrayLiteral("; charset=UTF-8") +
           kCrlf + QByteArrayLiteral("Content-Transfer-Encoding: base64") + kCrlf + kCrlf +
           mailBase64Lines(text.toUtf8());
}

bool mailIsPlainAscii(const QString& text)
{
    // Control characters count as not plain, so a line break in a subject ends up inside an
    // encoded word and cannot begin a new header.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

} // namespace

bool isAddress(const QString& address)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s<>,;\"]+@[^@\\s<>,;\"]+$"));
    // The pattern alone is not enough: its $ also matches before a final line feed.
    for (const QChar c : address)
        if (c.category() == QChar::Other_Control)
            return false;
    return pattern.match(address).hasMatch();
}

QByteArray headerText(const QString& text)
{
    if (mailIsPlainAscii(text))
        return text.toLatin1();
    // Encoded words of at most 45 bytes of UTF-8 each (60 of base64), never splitting a
    // character, on lines of their own.
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Both halves of a surrogate pair are converted together, as neither is a character alone.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        const QByteArray bytes = text.mid(i, pair ? 2 : 1).toUtf8();
        if (pair)
            ++i;
        // Twenty characters of 3 bytes give a word of 15 (45 bytes) and one of 5.
        if (chunk.size() + bytes.size() > 45) {
            words << chunk;
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words << chunk;
    QByteArray header;
    for (const QByteArray& word : words) {
        // A line starting with a space continues the header, and readers drop the gap between
        // encoded words.
        if (!header.isEmpty())
            header += kCrlf + ' ';
        header += QByteArrayLiteral("=?UTF-8?B?") + word.toBase64() + QByteArrayLiteral("?=");
    }
    return header;
}

QByteArray mimeText(const MailMessage& message, const QDateTime& date, const QByteArray& boundary)
{
    // In minutes, with the sign written apart: -210 becomes -0330.
    const int offset = date.offsetFromUtc() / 60;
    const QByteArray zone = QByteArray(offset < 0 ? "-" : "+") +
                            QByteArray::number(qAbs(offset) / 60).rightJustified(2, '0') +
                            QByteArray::number(qAbs(offset) % 60).rightJustified(2, '0');
    QByteArray text;
    // The C locale keeps day and month names English, as mail requires.
    text += QByteArrayLiteral("Date: ") +
            QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() +
            ' ' + zone + kCrlf;
    text += QByteArrayLiteral("From: ") + message.from.toUtf8() + kCrlf;
    text += QByteArrayLiteral("To: ") + message.to.toUtf8() + kCrlf;
    text += QByteArrayLiteral("Subject: ") + headerText(message.subject) + kCrlf;
    text += QByteArrayLiteral("MIME-Version: 1.0") + kCrlf;
    text += QByteArrayLiteral("Content-Type: multipart/alternative; boundary=\"") + boundary + '"' +
            kCrlf + kCrlf;
    text += QByteArrayLiteral("--") + boundary + kCrlf + mailPart("text/plain", message.plain);
    text += QByteArrayLiteral("--") + boundary + kCrlf + mailPart("text/html", message.html);
    text += QByteArrayLiteral("--") + boundary + QByteArrayLiteral("--") + kCrlf;
    return text;
}

} // namespace Mail
