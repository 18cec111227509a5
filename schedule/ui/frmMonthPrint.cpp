// The printed attendance sheet: the month grid written into attendprint, which the sheet's
// reports read, before such a report runs.
#include "core/DBCalls.h"
#include "core/ui/BusyPointer.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "schedule/ui/MonthColumns.h"
#include "schedule/ui/frmMonth.h"

#include <QHash>
#include <QLoggingCategory>

namespace {

// A lesson's header tag: the day, two blanks, the class-time key. False for any other text.
bool splitLessonTag(const QString& tag, int& day, QString& classTimeKey)
{
    const qsizetype blank = tag.indexOf(QLatin1Char(' '));
    if (blank <= 0)
        return false;
    bool ok = false;
    day = tag.left(blank).toInt(&ok);
    classTimeKey = tag.mid(blank + 2);
    return ok && !classTimeKey.isEmpty();
}

} // namespace

void frmMonth::rebuildAttendMatrix()
{
    BusyPointer busy;
    Db::Connection& conn = DBCalls::gConn();
    {
        Db::Transaction transaction(conn);
        fillAttendPrintFromGrid();
        transaction.commit();
    }

    // Whatever stops the missing members part way leaves the rows written so far.
    Db::Transaction transaction(conn);
    try {
        auto rs = conn.openRecordset(
            QStringLiteral("SELECT Members.k AS k, g.MaxOfResult AS l, g.artk AS artk "
                           "FROM [Member - Current Grade] g INNER JOIN Members ON g.k = Members.k "
                           "WHERE Members.Dojang = ? AND Members.Active <> 0 AND Members.k NOT IN "
                           "(SELECT attendprint.k FROM attendprint WHERE attendprint.k IS NOT "
                           "Null) ORDER BY Members.k"),
            {selecteddojang()});
        // Each member once, with the grade in the window's art when there is one.
        QStringList members;
        QHash<QString, QString> levels;
        const QString art = selectedart();
        for (; !rs->eof(); rs->moveNext()) {
            const QString member = rs->text(QStringLiteral("k"));
            if (!levels.contains(member))
                members << member;
            if (!levels.contains(member) ||
                rs->text(QStringLiteral("artk")).compare(art, Qt::CaseInsensitive) == 0)
                levels.insert(member, rs->textOr(QStringLiteral("l"), QString()));
        }
        const QDate shown = month();
        const QStringList lessons = lessonTags();
        for (const QString& member : members) {
            for (const QString& tag : lessons) {
                int day = 0;
                QString classTime;
                splitLessonTag(tag, day, classTime);
                insertAttendPrintRow(false, true, member, levels.value(member), classTime, shown,
                                     day, false);
            }
        }
    } catch (const talvora::Error& e) {
        qCWarning(lcUi).noquote()
            << "attendance sheet: the members without attendance were not all added:"
            << e.message();
    }
    transaction.commit();
}

QStringList frmMonth::lessonTags() const
{
    // The grid's own columns: the tags kept from a month shown before are not this month's,
    // and a month without classes keeps the columns it last had out of sight.
    QStringList tags;
    if (selectedclass().isEmpty())
        return tags;
    const GridLevel& level = grid().allLevels();
    for (int c = std::max(fixedcols, 1); c < level.columnCount(); ++c) {
        int day = 0;
        QString classTime;
        const QString tag = grid().headerView(c).look.tag;
        if (level.column(c).style().tag != ListCode::kSeparatorTag &&
            splitLessonTag(tag, day, classTime))
            tags << tag;
    }
    return tags;
}

bool frmMonth::fillAttendPrintFromGrid()
{
    Db::Connection& conn = DBCalls::gConn();
    conn.execute(QStringLiteral("delete from attendprint"));
    Grid& g = grid();
    const GridLevel& level = g.allLevels();
    const QDate shown = month();
    for (int i = 0; i < g.topRowCount() && !selectedclass().isEmpty(); ++i) {
        const int row = g.topRow(i);
        const bool first = i == 0;
        const bool member = g.text(row, QStringLiteral("is")) == QLatin1String("Student");
        for (int c = std::max(fixedcols, 1); c < level.columnCount(); ++c) {
            if (level.column(c).style().tag == ListCode::kSeparatorTag)
                continue;
            const QString tag = g.headerView(c).look.tag;
            if (first)
                setdatalist(c, tag);
            int day = 0;
            QString classTime;
            if (!member || !splitLessonTag(tag, day, classTime))
                continue;
            insertAttendPrintRow(first, false, g.text(row, QStringLiteral("k")),
                                 g.text(row, QStringLiteral("beltk")), classTime, shown, day,
                                 g.cell(row, c).check() == Qt::Checked);
        }
    }
    return g.topRowCount() > 0;
}

void frmMonth::insertAttendPrintRow(bool firstRow, bool force, const QString& memberKey,
                                    const QString& level, const QString& classTimeKey,
                                    const QDate& monthDate, int day, bool attended)
{
    if (!attended && !firstRow && !force)
        return;
    DBCalls::gConn().execute(
        QStringLiteral("insert into attendprint (k,[level],class,[date],attend) "
                       "values(?, ?, ?, dateserial(?,?,?), ?)"),
        {memberKey, level.isEmpty() ? QStringLiteral("-") : level, classTimeKey, monthDate.year(),
         monthDate.month(), day, attended ? QVariant(QStringLiteral("X")) : QVariant()});
}
