/*
 * Puts together and runs the SQL for a month's attendance, payments and order items, with the
 * dates, keys and other values bound as parameters. The attendance matrix is built from shared
 * text pieces, either registered once as a named query for a whole location or built anew with
 * placeholders for a list of members. registerMonthQueries has to run before attendMatrix is
 * called without keys. Payments and orders both go through perMember, which groups one month's
 * rows by member. Wherever keys are bound by position, the values must be listed in the order in
 * which their marks stand in the text.
 */
#include "schedule/AttendMatrix.h"

#include "core/DBCalls.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/NamedQueries.h"
#include "platform/db/Recordset.h"

#include <QVariantList>

namespace Attendance {
namespace {

// The lessons of the month at the location's class times of the art, with the class time of
// each so that two class times starting together keep their attendance apart.
const char* const kLessons =
    "SELECT a.[member] AS [memberk], a.[when] AS [when], ct.[start time] AS [Start Time], "
    "ct.[k] AS [classtimek] "
    "FROM [Attendance] a "
    "INNER JOIN [ClassTimes] ct ON ct.[k] = %1 "
    "INNER JOIN [Classes] c ON c.[k] = ct.[class] "
    "WHERE a.[deleted] IS NULL "
    "AND a.[when] >= dateserial(jetparam('theyear'), jetparam('themonth'), 1) "
    "AND a.[when] < dateserial(jetparam('theyear'), jetparam('themonth') + 1, 1) "
    "AND c.[art] = jetparam('theart') AND c.[dojang] = jetparam('thedojang')";

// "?, ?, ?" for the keys, bound in order.
QString placeholders(const QStringList& keys)
{
    // An empty list gives an empty string, which lessonsText and listedWhere take to mean no
    // narrowing by member.
    QStringList marks;
    for (qsizetype i = 0; i < keys.size(); ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Gives year and month for the two dateserial(?, ?, 1) calls in perMember: the first of the month
// and the first of the next. Any day in December 2023 gives 2023, 12, 2024, 1. Stopping before the
// next month's first day takes in the last day whatever its time.
QVariantList monthBounds(const QDate& month)
{
    const QDate first(month.year(), month.month(), 1);
    const QDate next = first.addMonths(1);
    return {first.year(), first.month(), next.year(), next.month()};
}

// Joins the callers' table and column names into the text as they are, so these must be fixed SQL
// and not input; dates and member keys are bound. Members with nothing in the month get no row at
// all, not a row with zero.
std::unique_ptr<Db::Recordset> perMember(const QString& select, const QString& from,
                                         const QString& memberColumn, const QString& dateColumn,
                                         const QDate& month, MoneyOf of)
{
    QString sql = select + QStringLiteral(" FROM ") + from + QStringLiteral(" WHERE ") +
                  dateColumn + QStringLiteral(" >= dateserial(?, ?, 1) AND ") + dateColumn +
                  QStringLiteral(" < dateserial(?, ?, 1)");
    QVariantList params = monthBounds(month);
    // nobody is tested first and so wins over a key list. With neither set there is no member
    // condition, and rows without a member are included too.
    if (of.nobody) {
        sql += QStringLiteral(" AND ") + memberColumn + QStringLiteral(" IS NULL");
    } else if (of.keys) {
        sql += QStringLiteral(" AND ") + memberColumn + QStringLiteral(" IN (") +
               placeholders(*of.keys) + QLatin1Char(')');
        // The keys follow the four month numbers, as their marks do in the text: two keys make six
        // values.
        for (const QString& key : *of.keys)
            params << key;
    }
    // Grouping puts all Null member keys together, so reading nobody's money gives at most one
    // row.
    sql += QStringLiteral(" GROUP BY ") + memberColumn;
    return DBCalls::gConn().openRecordset(sql, params);
}

// Binds by name, so each value is given once however often the text asks for it through jetparam.
// The names must match those in the query text and in registerMonthQueries.
void bindMonth(Db::Command& command, const QDate& month, const QString& location,
               const QString& art)
{
    command.addParameter(QStringLiteral("themonth"), month.month())
        .addParameter(QStringLiteral("theyear"), month.year())
        .addParameter(QStringLiteral("thedojang"), location)
        .addParameter(QStringLiteral("theart"), art);
}

// The month's lessons, of the members named by `keys` ("?, ?" placeholders) when given.
QString lessonsText(const QString& keys)
{
    // The argument takes the place of %1 in the join to the class times. In the narrowed form, the
    // unary plus leaves the value unchanged but makes the column an expression, which is what
    // keeps the class index out of use.
    if (keys.isEmpty())
        return QString::fromLatin1(kLessons).arg(QStringLiteral("a.[class]"));
    // Their lessons are read through the members' index, not the classes' (the class is then no
    // key to the attendance).
    return QString::fromLatin1(kLessons).arg(QStringLiteral("+a.[class]")) +
           QStringLiteral(" AND a.[member] IN (") + keys + QLatin1Char(')');
}

QString gradesJoin()
{
    // The art is tested in the join and not in the WHERE, so a member without a grade in it keeps
    // a row, with Null grade columns. listedWhere relies on the alias g from here.
    return QStringLiteral("LEFT JOIN [Member - Current Grade] g ON g.[k] = m.[k] AND g.[artk] = "
                          "jetparam('theart') ");
}

// Who the month lists: the same members for the matrix and for its keys alone.
QString listedWhere(const QString& keys)
{
    // Lists a member in one of two ways: belonging to the location and holding the art, or having
    // attended one of the month's lessons, whatever their own location. The outer parentheses keep
    // the OR from getting round the key condition put in front.
    QString where = QStringLiteral("WHERE ");
    if (!keys.isEmpty())
        where += QStringLiteral("m.[k] IN (") + keys + QStringLiteral(") AND ");
    return where +
           QStringLiteral("((m.[dojang] = jetparam('thedojang') AND (g.[k] IS NOT NULL OR EXISTS "
                          "(SELECT 1 FROM [student art] sa WHERE sa.[memberk] = m.[k] "
                          "AND sa.[artk] = jetparam('theart')))) "
                          "OR m.[k] IN (SELECT [memberk] FROM (") +
           lessonsText(keys) + QStringLiteral(")))");
}

// The matrix's text; with `keys`, of those members alone, whose placeholders come three times.
QString matrixText(const QString& keys)
{
    // The lessons are left joined, so a listed member with three lessons gets three rows and one
    // with none gets a single row with Null lesson columns. The key marks stand in the joined
    // lessons, in the member condition and in the lessons searched by that condition.
    return QStringLiteral(
               "SELECT m.[k] AS [k], m.[Membership Number] AS [membership number], "
               "(SELECT COUNT(*) FROM [datareq] d WHERE d.[student] = m.[k]) AS [req], "
               "m.[last photo] AS [last photo], m.[Given Names] AS [Given Names], "
               "m.[Surname] AS [Surname], g.[MaxOfResult] AS [Grade], g.[artk] AS [artk], "
               "g.[MaxOfResult] AS [beltk], g.[Level] AS [Level], l.[when] AS [when], "
               "l.[Start Time] AS [Start Time], l.[classtimek] AS [classtimek] "
               "FROM [Members] m ") +
           gradesJoin() + QStringLiteral("LEFT JOIN (") + lessonsText(keys) +
           QStringLiteral(") l ON l.[memberk] = m.[k] ") + listedWhere(keys) +
           QStringLiteral(" ORDER BY m.[k], l.[when], l.[Start Time]");
}

} // namespace

// Registers the text without key marks, so that only the four named parameters need values when
// attendMatrix opens it.
void registerMonthQueries()
{
    const QStringList parameters{QStringLiteral("themonth"), QStringLiteral("theyear"),
                                 QStringLiteral("thedojang"), QStringLiteral("theart")};
    Db::NamedQueries::add(attendMatrixQuery, matrixText({}), parameters);
}

std::unique_ptr<Db::Recordset> attendMatrix(const QDate& month, const QString& location,
                                            const QString& art, const QStringList* keys)
{
    // A null pointer asks for everyone and uses the registered query; a list, even an empty one,
    // takes the path below. The caller owns the recordset either way.
    if (!keys) {
        Db::Command command = Db::Command::named(DBCalls::gConn(), attendMatrixQuery);
        bindMonth(command, month, location, art);
        return command.open();
    }
    // The keys go inside, to the month's lessons and the members, so that the query reads their
    // rows through the members' indexes and not the month's whole attendance.
    const QString marks = placeholders(*keys);
    Db::Command command(DBCalls::gConn(), matrixText(marks));
    QVariantList values;
    // Three rounds are for the marks inside matrixText and the fourth for the condition passed to
    // narrow. With keys A and B the values are A, B four times over, eight for eight marks. A
    // change in how often the text uses the keys must change this count.
    for (int use = 0; use < 4; ++use) {
        for (const QString& key : *keys)
            values << key;
    }
    // A member's rows stay adjacent.
    command.narrow(QStringLiteral("k IN (") + marks +
                       QStringLiteral(") ORDER BY k, [when], [Start Time]"),
                   values);
    // These four go by name, apart from the key values bound by position above.
    bindMonth(command, month, location, art);
    return command.open();
}

// Reads the keys a page at a time: the last key returned is passed as `after` for the next call.
// With a count of 100, the first call passes Null and the second the 100th key. EXISTS is used and
// not a join, so a member with both a grade and a rating row comes once. Fewer keys than `count`
// means the end is reached.
QStringList artHolders(const QString& location, const QString& art, const QVariant& after,
                       qsizetype count)
{
    // The same test of holding the art as the matrix's, walked along the location's key index.
    QString sql = QStringLiteral(
        "SELECT m.[k] AS [k] FROM [Members] m WHERE m.[dojang] = ? AND (EXISTS (SELECT 1 FROM "
        "[Member - Current Grade] g WHERE g.[k] = m.[k] AND g.[artk] = ?) OR EXISTS (SELECT 1 "
        "FROM [student art] sa WHERE sa.[memberk] = m.[k] AND sa.[artk] = ?))");
    // The art is bound twice, once for each EXISTS.
    QVariantList values{location, art, art};
    if (!after.isNull()) {
        sql += QStringLiteral(" AND m.[k] > ?");
        values << after;
    }
    // Added after the optional key because LIMIT has the last mark in the text.
    values << count;
    QStringList keys;
    const auto rs =
        DBCalls::gConn().openNative(sql + QStringLiteral(" ORDER BY m.[k] LIMIT ?"), values);
    for (; !rs->eof(); rs->moveNext())
        keys << rs->text(QStringLiteral("k"));
    return keys;
}

// Attendees count whatever their own location, since only the class's location is tested. The end
// day is left out: from 3 March until 5 March covers the 3rd and 4th, and a single day needs the
// following day as `until`.
QStringList lessonAttendees(const QDate& from, const QDate& until, const QString& location,
                            const QString& art)
{
    // Follows the order of the marks, where the art comes before the location, the reverse of the
    // parameter list.
    const QVariantList values{from.year(),   from.month(), from.day(), until.year(),
                              until.month(), until.day(),  art,        location};
    QStringList keys;
    const auto rs = DBCalls::gConn().openNative(
        QStringLiteral("SELECT DISTINCT a.[member] AS [k] FROM [Attendance] a "
                       "INNER JOIN [ClassTimes] ct ON ct.[k] = a.[class] "
                       "INNER JOIN [Classes] c ON c.[k] = ct.[class] "
                       "WHERE a.[deleted] IS NULL AND a.[member] IS NOT NULL "
                       "AND a.[when] >= dateserial(?, ?, ?) "
                       "AND a.[when] < dateserial(?, ?, ?) AND c.[art] = ? AND c.[dojang] = ?"),
        values);
    for (; !rs->eof(); rs->moveNext())
        keys << rs->text(QStringLiteral("k"));
    return keys;
}

// Sums over payment links, not payments: one payment with links of 30 and 20 gives SumOfamount 50
// and OldOrdersPaid 2. A payment without links adds nothing, and the payment's stamp decides the
// month.
std::unique_ptr<Db::Recordset> monthPayments(const QDate& month, MoneyOf of)
{
    return perMember(
        QStringLiteral("SELECT Payments.[Membership Number] AS [Membership Number], "
                       "Sum([payment link].amount) AS SumOfamount, "
                       "Count([payment link].amount) AS OldOrdersPaid"),
        QStringLiteral("[payment link] INNER JOIN Payments ON [payment link].payment = Payments.k"),
        QStringLiteral("Payments.[Membership Number]"), QStringLiteral("Payments.[stamp]"), month,
        of);
}

// Counts items, not orders: an order of three items with one cancelled adds 2. If every item of a
// member's orders is cancelled, the inner join leaves that member without a row.
std::unique_ptr<Db::Recordset> monthOrders(const QDate& month, MoneyOf of)
{
    return perMember(
        QStringLiteral("SELECT [Order].[Membership Number] AS [Membership Number], "
                       "Count([Order Items].[order]) AS CountOforder"),
        // A cancelled item is no order any more.
        QStringLiteral("[Order Items] INNER JOIN [Order] ON [Order Items].[order]=[Order].[k] "
                       "AND [Order Items].cancelled IS NULL"),
        QStringLiteral("[Order].[Membership Number]"), QStringLiteral("[Order].[Order Date]"),
        month, of);
}

} // namespace Attendance
