#include "tests/support/PdfText.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace PdfText {

QStringList pages(const QString& file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << file.toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    QStringList text = QString::fromUtf8(process.readAllStandardOutput()).split(QChar(u'\f'));
    if (!text.isEmpty() && text.last().trimmed().isEmpty())
        text.removeLast(); // every page ends with a form feed
    return text;
}

int pageCount(const QString& file)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {file});
    process.waitForFinished(60000);
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace PdfText
