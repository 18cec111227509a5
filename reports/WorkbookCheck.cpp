/*
 * Proves a finished workbook by reading it back from disk as the zip archive it is.
 * workbookEntries finds the archive's directory at the end of the file, and workbookSheetRows then
 * inflates each expected sheet piece by piece, counting row tags without holding the whole sheet
 * in memory. checkWrittenWorkbook compares the counts with those it was given. Failures found
 * along the way go through workbookUnreadable, which throws, so the first one ends the check.
 */
#include "reports/WorkbookCheck.h"

#include "platform/base/Error.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QtEndian>
#include <zlib.h>

namespace ExtractWriters {
namespace {

// method is compared with Z_DEFLATED, and localHeader is the byte position in the file where the
// entry's own header starts.
struct WorkbookEntry
{
    quint16 method = 0;
    qint64 compressedSize = 0;
    qint64 localHeader = 0;
};

// Marked noreturn because callers carry on below it as if their test had passed.
[[noreturn]] void workbookUnreadable(const QString& file, const QString& why)
{
    throw talvora::Error(QStringLiteral("The workbook %1 was not written whole (%2). Check that "
                                        "the disk has room, then export again.")
                             .arg(QDir::toNativeSeparators(file), why));
}

// Does not check the range: callers make sure that the bytes at `at` exist. le32 asks the same.
quint16 le16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 le32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// The entries of the archive's central directory, by name.
QHash<QString, WorkbookEntry> workbookEntries(QFile& zip, const QString& file)
{
    // The closing record is 22 bytes, followed by a comment of at most 65535, so this tail is long
    // enough to hold it. A smaller file is read whole.
    const qint64 tailSize = qMin<qint64>(zip.size(), 65536 + 22);
    zip.seek(zip.size() - tailSize);
    const QByteArray tail = zip.read(tailSize);
    const qsizetype end = tail.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // The whole record must be there before its fields, up to byte 19, are read.
    if (end < 0 || end + 22 > tail.size())
        workbookUnreadable(file, QStringLiteral("no directory"));
    const quint16 count = le16(tail, end + 10);
    const quint32 size = le32(tail, end + 12);
    const quint32 offset = le32(tail, end + 16);
    zip.seek(offset);
    const QByteArray directory = zip.read(size);
    QHash<QString, WorkbookEntry> entries;
    qsizetype at = 0;
    for (int i = 0; i < count; ++i) {
        // The fixed part of an entry is 46 bytes. A directory cut short by a full disk fails here,
        // before the reads below could run past its end.
        if (at + 46 > directory.size() || le32(directory, at) != 0x02014b50)
            workbookUnreadable(file, QStringLiteral("a broken directory"));
        WorkbookEntry entry;
        entry.method = le16(directory, at + 10);
        // The size comes from the directory because an entry's local header may hold zero when the
        // archive was written as a stream.
        entry.compressedSize = le32(directory, at + 20);
        entry.localHeader = le32(directory, at + 42);
        const quint16 nameLength = le16(directory, at + 28);
        entries.insert(QString::fromUtf8(directory.mid(at + 46, nameLength)), entry);
        // Steps over the name, the extra field and the comment. "xl/worksheets/sheet1.xml" has 24
        // characters, so with neither of the others the next entry starts 70 bytes on.
        at += 46 + nameLength + le16(directory, at + 30) + le16(directory, at + 32);
    }
    return entries;
}

// Inflates one sheet as it is read, counting its rows and keeping its last bytes.
void workbookSheetRows(QFile& zip, const WorkbookEntry& entry, const QString& file, int& rows,
                       QByteArray& ending)
{
    zip.seek(entry.localHeader);
    const QByteArray header = zip.read(30);
    if (header.size() < 30 || le32(header, 0) != 0x04034b50 || entry.method != Z_DEFLATED)
        workbookUnreadable(file, QStringLiteral("a broken sheet"));
    // The local header has its own name and extra lengths, and the extra field may differ from the
    // directory's, so the start of the data is worked out from here.
    zip.seek(entry.localHeader + 30 + le16(header, 26) + le16(header, 28));
    z_stream stream{};
    // Negative window bits mean raw deflate, as zip entries carry no zlib header. The zeroed
    // stream selects zlib's default allocation.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        workbookUnreadable(file, QStringLiteral("no memory to read it back"));
    // Set once the stream is ready, so its memory is also released when a damaged sheet throws.
    const auto end = qScopeGuard([&] { inflateEnd(&stream); });
    qint64 left = entry.compressedSize;
    QByteArray carry; // the end of the last piece, for a row tag split between two
    int status = Z_OK;
    QByteArray out(1 << 16, Qt::Uninitialized);
    while (status != Z_STREAM_END) {
        QByteArray in = zip.read(qMin<qint64>(left, 1 << 16));
        left -= in.size();
        // The entry's bytes have run out, or the file has, before the compressed stream came to
        // its end.
        if (in.isEmpty())
            workbookUnreadable(file, QStringLiteral("a sheet cut short"));
        stream.next_in = reinterpret_cast<Bytef*>(in.data());
        stream.avail_in = uInt(in.size());
        while (stream.avail_in > 0 && status != Z_STREAM_END) {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END)
                workbookUnreadable(file, QStringLiteral("a damaged sheet"));
            const QByteArray piece =
                carry + QByteArray(out.constData(), out.size() - qsizetype(stream.avail_out));
            // The blank keeps tags such as "<rowBreaks" from counting as rows.
            rows += int(piece.count("<row "));
            // Four bytes are one fewer than "<row ", so a split tag is completed in the next piece
            // while a whole one is never counted twice.
            carry = piece.right(4);
            ending = (ending + piece).right(32);
        }
    }
}

} // namespace

void checkWrittenWorkbook(const QString& file, const QList<int>& rowsPerSheet)
{
    // Opened afresh by name, so the writer must have finished with the file. The expected counts
    // must include heading rows, since each row tag counts.
    QFile zip(file);
    if (!zip.open(QIODevice::ReadOnly))
        workbookUnreadable(file, zip.errorString());
    const QHash<QString, WorkbookEntry> entries = workbookEntries(zip, file);
    for (qsizetype s = 0; s < rowsPerSheet.size(); ++s) {
        const QString name = QStringLiteral("xl/worksheets/sheet%1.xml").arg(s + 1);
        if (!entries.contains(name))
            workbookUnreadable(file, QStringLiteral("sheet %1 missing").arg(s + 1));
        int rows = 0;
        QByteArray ending;
        workbookSheetRows(zip, entries.value(name), file, rows, ending);
        // Both tests are needed: the row count can be right although what follows the last row was
        // lost.
        if (!ending.trimmed().endsWith("</worksheet>") || rows != rowsPerSheet[s])
            workbookUnreadable(file, QStringLiteral("sheet %1 holds %2 of its %3 rows")
                                         .arg(s + 1)
                                         .arg(rows)
                                         .arg(rowsPerSheet[s]));
    }
}

} // namespace ExtractWriters
