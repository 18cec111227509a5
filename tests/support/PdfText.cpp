/*
 * Runs poppler's command-line tools as child processes and cuts their output into strings. Each
 * call that takes a file starts a process and waits up to a minute for it, and nothing is kept
 * between calls. A failed read of the text fails the running test, while the page count and size
 * only return their "cannot" values.
 */
#include "tests/support/PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace PdfText {

QStringList pages(const QString& file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // waitForFinished is also false when the program could not be started, so a missing pdftotext
    // ends here too.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << file.toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    // "A\fB\f" splits into "A", "B" and an empty rest; dropping that rest leaves two pages.
    QStringList text = QString::fromUtf8(process.readAllStandardOutput()).split(QChar(u'\f'));
    if (!text.isEmpty() && text.last().trimmed().isEmpty())
        text.removeLast(); // every page ends with a form feed
    return text;
}

namespace {

// pdfinfo's line that starts with `label`, without the label; empty when there is none.
QString infoLine(const QString& file, const QString& label)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {file});
    process.waitForFinished(60000);
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(label))
            return line.mid(label.size()).trimmed();
    return {};
}

} // namespace

int pageCount(const QString& file)
{
    const QString pages = infoLine(file, QStringLiteral("Pages:"));
    return pages.isEmpty() ? -1 : pages.toInt();
}

QString pageSize(const QString& file)
{
    return infoLine(file, QStringLiteral("Page size:"));
}

QStringList sheetLines(const QString& text)
{
    // A single space stays inside a cell, so "Ann Lee" is one name.
    static const QRegularExpression gap(QStringLiteral("\\s{2,}"));
    static const QRegularExpression date(QStringLiteral("\\d+/\\d+/\\d{4}"));
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QStringList cells = line.trimmed().split(gap);
        // The pattern has to match a whole cell. A date in the first cell has no name before it,
        // so that line is skipped as well.
        const qsizetype at = cells.indexOf(date);
        if (at < 1 || line.contains(QStringLiteral("Printed")))
            continue;
        // "Ann Lee   3/4/2024   X" has its date at 1, so an empty level goes in: "Ann
        // Lee||3/4/2024|X".
        if (at == 1)
            cells.insert(1, QString());
        while (cells.size() < 4)
            cells << QString();
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

} // namespace PdfText
