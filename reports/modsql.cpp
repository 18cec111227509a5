/*
 * Turns stored report SQL into SQL that can run. sqlsubst first has collectparams find a value for
 * each placeholder name, then calls substparam until no closed placeholder is left, and last looks
 * for the attendance matrix in the result. paramkind sorts a name by the patterns in kindTable,
 * which decides whether the window, the settings or a constant answers. Both passes find the end
 * of a placeholder with closeparen and its name with nameAt, so a value is looked up under the
 * very name it was entered with.
 */
#include "reports/modsql.h"

#include "core/DBCalls.h"
#include "core/RoutinesUtil.h"
#include "core/ui/ReportParameters.h"
#include "platform/base/Error.h"
#include "platform/db/SqlNames.h"

#include <QObject>
#include <array>

namespace modsql {

namespace {

const QString kOpen = QStringLiteral("KVPARAM(");
const QString kMatrix = QStringLiteral("attendmatrix");

// The tests are made in this order; the first that holds decides.
struct KindRow
{
    const QString& kind;
    // Shorter lists leave the remaining places null, which paramkind skips.
    std::array<const char*, 4> names; // patterns, the unused ones null
};

const std::array<KindRow, 16>& kindTable()
{
    static const std::array<KindRow, 16> table{{
        {Kind::Student, {"Members.[k]"}},
        {Kind::Venue, {"Dojangs.[k]", "Dojangs_for_Class.[k]"}},
        {Kind::PurchaseOrder, {"PO_Main.[k]"}},
        {Kind::Event, {"Grading_Calendar.[k]"}},
        {Kind::SelectedYear, {"Year(*)", "MonthOrdersAndPayments.[y]"}},
        {Kind::SelectedMonth, {"Month(*)", "MonthOrdersAndPayments.[m]"}},
        {Kind::SelectedDay, {"Day(*)"}},
        {Kind::Family, {"Members.[Family]"}},
        {Kind::Contract, {"Contract.[k]", "Contract_Members.[contractk]"}},
        {Kind::Class, {"Attendance.[Class]", "Classes.[k]"}},
        {Kind::Classtime, {"ClassTimes.[k]"}},
        {Kind::Art,
         {"Ratings.[artk]", "attendmatrix.[artk]", "Art.[k]", "MonthOrdersAndPayments.[artk]"}},
        {Kind::Account, {"Accounts.[k]"}},
        {Kind::Vendor, {"External_Suppliers.[k]"}},
        {Kind::RunTime, {"Param(*)"}},
        {Kind::Variable, {"var(*)", "TaxLocation.[k]"}},
    }};
    return table;
}

// Whether a report reads the attendance matrix is known only from its stored text: a window
// that cannot make the matrix is told so in words, as any other report that cannot run.
void rebuildMatrix(ReportParameterSource& caller)
{
    // The window offers the matrix by also implementing this second interface; for one that does
    // not, the cast gives null.
    auto* matrix = dynamic_cast<AttendanceMatrixSource*>(&caller);
    if (!matrix) {
        throw talvora::Error(QStringLiteral("This report reads the attendance matrix, which "
                                            "this window does not make. Run the report from "
                                            "the attendance month window."));
    }
    matrix->rebuildAttendMatrix();
}

QString nameAt(const QString& sql, qsizetype start, qsizetype close)
{
    // Blanks around the name are cut, so "KVPARAM( Art.[k] )" and "KVPARAM(Art.[k])" share one
    // value.
    const qsizetype from = start + kOpen.size();
    return Routines::trimBlanks(sql.mid(from, close - from));
}

} // namespace

void sqlsubst(QString& sql, ReportParameterSource& caller, std::unique_ptr<cParamList>& params)
{
    // All work is done on a copy that is assigned at the end, so a raise by the caller or the
    // matrix leaves `sql` untouched.
    QString text = sql;
    if (text.contains(kOpen)) {
        if (!params)
            params = std::make_unique<cParamList>();
        collectparams(caller, text, *params);
        qsizetype from = 0;
        while (from >= 0)
            text = substparam(text, *params, from);
    }
    // Tests the substituted text: a placeholder name such as "attendmatrix.[artk]" is gone by now,
    // and only its value or the SQL around it can call for the matrix.
    if (text.contains(kMatrix))
        rebuildMatrix(caller);
    sql = text;
}

void collectparams(ReportParameterSource& caller, const QString& sql, cParamList& params)
{
    qsizetype start = sql.indexOf(kOpen);
    while (start >= 0) {
        const qsizetype close = closeparen(start, sql);
        if (close < 0)
            return;
        const QString name = nameAt(sql, start, close);
        // An empty answer is asked again at the name's next occurrence.
        if (params.value(name).isEmpty()) {
            // A name of no kind is not refused here: it goes to the caller with an empty kind.
            const QString kind = paramkind(name);
            if (kind == Kind::RunTime)
                params.setValue(name, QStringLiteral("(True)"));
            else if (kind == Kind::Variable)
                params.setValue(name, variablevalue(name));
            else
                params.setValue(name, caller.makesqlparam(kind, name));
        }
        // Continues behind the whole placeholder, so a "KVPARAM(" nested inside a name counts as
        // part of that name, as it does in substparam.
        start = sql.indexOf(kOpen, close + 1);
    }
}

QString substparam(const QString& sql, const cParamList& params, qsizetype& from)
{
    // The test for a negative `from` is needed because indexOf would count such a position from
    // the end of the text.
    const qsizetype start = from < 0 ? -1 : sql.indexOf(kOpen, from);
    const qsizetype close = start < 0 ? -1 : closeparen(start, sql);
    if (close < 0) {
        from = -1;
        return sql;
    }
    const QString inserted =
        QStringLiteral(" (") + params.value(nameAt(sql, start, close)) + QStringLiteral(") ");
    // In "a KVPARAM(x) b" with the value 1, start is 2 and " (1) " has 5 characters, so the next
    // search begins at 7, just behind the value.
    from = start + inserted.size();
    return sql.left(start) + inserted + sql.mid(close + 1);
}

// The opening parenthesis belongs to kOpen, so the depth starts at 1. In "KVPARAM(Year(*))" from
// 0, the "(" at 12 raises it to 2, the ")" at 14 lowers it to 1 and the one at 15 ends the search.
// Parentheses inside quoted text count too.
qsizetype closeparen(qsizetype start, const QString& sql)
{
    int depth = 1;
    qsizetype at = start + kOpen.size();
    for (;;) {
        const qsizetype open = sql.indexOf(QLatin1Char('('), at);
        const qsizetype close = sql.indexOf(QLatin1Char(')'), at);
        if (close < 0)
            return -1;
        if (open >= 0 && open < close) {
            ++depth;
            at = open + 1;
            continue;
        }
        if (--depth == 0)
            return close;
        at = close + 1;
    }
}

QString paramkind(const QString& name)
{
    for (const KindRow& row : kindTable()) {
        for (const char* pattern : row.names) {
            if (pattern && like(name, QLatin1String(pattern)))
                return row.kind;
        }
    }
    return {};
}

QString variablevalue(const QString& name)
{
    if (name == QLatin1String("var(Orgname)"))
        return Db::textLiteral(DBCalls::getsysvar(QStringLiteral("Organisation"), QString()));
    if (name == QLatin1String("TaxLocation.[k]")) {
        const QString& location = DBCalls::settings().gLocation;
        if (location.isEmpty())
            return QStringLiteral("(FALSE)");
        // The name is itself the column, so it serves as the left side of the condition.
        return QStringLiteral("(%1) = %2").arg(name, Db::textLiteral(location));
    }
    return {};
}

// Only "*" is special; brackets as in "[k]" stand for themselves. `star` is the place of the last
// "*" and `resume` the text position where its run now ends. For "Day())" against "Day(*)", the
// first ")" matches but text is left over, so the run grows by one character and the second ")"
// completes the match.
bool like(const QString& text, const QString& pattern)
{
    // Greedy match with backtracking to the last "*" seen.
    qsizetype t = 0, p = 0, star = -1, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern.at(p) == u'*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern.at(p) == text.at(t)) {
            ++p;
            ++t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match an empty run.
    while (p < pattern.size() && pattern.at(p) == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace modsql
