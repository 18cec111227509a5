/*
 * Classifies a stored report by its template's file name, finds that template on disk and reads
 * the report's row. The kind is judged from the name text alone, without opening the file. The
 * path lookup tries the stored spelling first and lists folders only when that fails. No function
 * here keeps state between calls.
 */
#include "reports/reporting.h"

#include "core/HomeFolder.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QFileInfo>

namespace reporting {
namespace {
const QString kMemberEmail = QStringLiteral("Members.[email]");

// The entry of `dir` named `part`, exactly or else without regard to case; empty when none.
QString entryLike(const QDir& dir, const QString& part)
{
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The exact name wins over one that differs only in case, so with both Letter.rtf and
    // letter.rtf in the folder the stored spelling picks its own file. Otherwise the first match
    // in the listing is taken.
    if (entries.contains(part))
        return part;
    for (const QString& entry : entries) {
        if (entry.compare(part, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}
} // namespace

QString destkind(const QString& file, const QVariant& email)
{
    if (file.isEmpty())
        return QStringLiteral("disk");
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // A dot at the very start does not begin an extension: ".rpt" has its last dot at 0 and gives
    // "delete", while "a.rpt" has it at 1 and goes on to "printer".
    if (dot < 1)
        return QStringLiteral("delete");
    const QString extension = file.mid(dot);
    if (extension == QLatin1String(".rpt"))
        return QStringLiteral("printer");
    if (extension == QLatin1String(".doc") || extension == QLatin1String(".rtf"))
        return email.isNull() ? QStringLiteral("worddoc") : QStringLiteral("wordmail");
    if (extension == QLatin1String(".eml"))
        return QStringLiteral("envelope");
    return {};
}

QString emailalias(const QString& field)
{
    return field == kMemberEmail ? QStringLiteral("Member Email") : QString();
}

QString emailfield(const QString& field)
{
    return field == kMemberEmail ? QStringLiteral("Member_Email") : QString();
}

QString templatePath(const QString& file)
{
    const QStringList parts = QString(file)
                                  .replace(QLatin1Char('\\'), QLatin1Char('/'))
                                  .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A template lies in the reports folder: no way up and out of it.
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return {};
    QDir dir(HomeFolder::filePath(QStringLiteral("reports")));
    const QString stored = dir.filePath(parts.join(QLatin1Char('/')));
    if (QFileInfo(stored).isFile())
        return stored;
    // Each part but the last becomes the folder searched next: for Letters/Welcome.RTF kept as
    // letters/welcome.rtf, dir moves into letters before the file itself is matched. A part
    // without a match ends the search.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString entry = entryLike(dir, parts[i]);
        if (entry.isEmpty())
            return {};
        const QString path = dir.filePath(entry);
        if (i == parts.size() - 1)
            return QFileInfo(path).isFile() ? path : QString();
        dir.setPath(path);
    }
    return {};
}

std::optional<ReportRow> readReport(Db::Connection& conn, const QString& key)
{
    auto rs = conn.openRecordset(
        QStringLiteral("select * from reports where k=? and deleted is null"), {key});
    if (rs->eof())
        return std::nullopt;
    ReportRow row;
    row.file = rs->textOr(QStringLiteral("file"), QString());
    row.name = rs->textOr(QStringLiteral("name"), QString());
    // Kept as a variant because destkind and runmerge test it for null, which an empty string is
    // not.
    row.email = rs->value(QStringLiteral("email"));
    row.prompt = rs->boolValue(QStringLiteral("prompt"));
    return row;
}

} // namespace reporting
