// One e-mail: sender, one recipient, subject, and the body twice, as HTML and as plain text,
// made up as the MIME text an SMTP server takes (multipart/alternative, UTF-8, base64 parts).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace Mail {

struct MailMessage
{
    QString from;
    QString to;
    QString subject;
    QString html;
    QString plain;
};

// Whether text can stand as an address of the message: one "@" with something on each side,
// and no blank, control character, comma or angle bracket that would change the header it is
// written into.
bool isAddress(const QString& address);

// The message as it goes over the wire: CRLF line ends, headers, then the plain-text part and
// the HTML part (the one mail programs prefer when they can show it). `date` is the Date
// header's moment; `boundary` separates the parts and must not occur in base64 text.
QByteArray mimeText(const MailMessage& message, const QDateTime& date, const QByteArray& boundary);

// A header value as written: ASCII text as it is, other text as UTF-8 encoded words.
QByteArray headerText(const QString& text);

} // namespace Mail
