#include "members/fieldhandler.h"

#include "core/DBCalls.h"
#include "core/Session.h"
#include "members/MemberFields.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace fieldhandler {
namespace {
struct MemberWindowsState
{
    int defaultTab = 1;
    QList<MandatoryField> mandatory;
};

MemberWindowsState& state()
{
    return Session::current().part<MemberWindowsState>();
}

const MemberFields::Field& knownField(const QString& field)
{
    const MemberFields::Field* known = MemberFields::byName(field);
    if (!known)
        throw talvora::Error(
            QStringLiteral("\"%1\" is no member field that can be mandatory.").arg(field));
    return *known;
}
} // namespace

int gDefaultTab()
{
    return state().defaultTab;
}

void setDefaultTab(int tab)
{
    state().defaultTab = tab;
}

const QList<MandatoryField>& gMandatory()
{
    return state().mandatory;
}

void loadmandatory()
{
    QList<MandatoryField> rows;
    auto rs = DBCalls::gConn().openNative(
        QStringLiteral("select field, fieldk from datamand order by rowid"));
    for (; !rs->eof(); rs->moveNext())
        rows.append({rs->value(0).toString(), rs->value(1).toString()});
    state().mandatory = std::move(rows);
}

bool isMandatory(const QString& field)
{
    for (const MandatoryField& row : gMandatory()) {
        if (row.fieldk.isEmpty() && row.field == field)
            return true;
    }
    return false;
}

void addMandatory(const QString& field)
{
    if (isMandatory(field))
        return;
    DBCalls::gConn().execNative(
        QStringLiteral("insert or ignore into datamand (field, fieldk) values (?, null)"), {field});
    state().mandatory.append({field, {}});
}

void deleteMandatory(const QString& field)
{
    DBCalls::gConn().execNative(
        QStringLiteral("delete from datamand where field = ? and fieldk is null"), {field});
    state().mandatory.removeIf(
        [&](const MandatoryField& row) { return row.fieldk.isEmpty() && row.field == field; });
}

void rebuildmissing(const QString& field, bool on)
{
    const MemberFields::Field& known = knownField(field);
    Db::Connection& conn = DBCalls::gConn();
    if (!on) {
        conn.execNative(QStringLiteral("delete from datareq where field = ? and src = 2"), {field});
        return;
    }
    // The column comes from the fixed field table, never from what was typed. Blank text is as
    // empty as Null: the save stores an unchosen package as "".
    const QString column = QLatin1Char('[') + QLatin1String(known.column) + QLatin1Char(']');
    conn.execNative(QStringLiteral("insert or ignore into datareq (student, field, src) "
                                   "select k, ?, 2 from Members where %1 is null "
                                   "or (typeof(%1) = 'text' and trim(%1) = '')")
                        .arg(column),
                    {field});
}

void savemissing(const QString& memberKey, const FilledTest& filled)
{
    Db::Connection& conn = DBCalls::gConn();
    for (const MandatoryField& row : gMandatory()) {
        if (!row.fieldk.isEmpty())
            continue;
        const MemberFields::Field* field = MemberFields::byName(row.field);
        if (!field)
            continue;
        const std::optional<bool> isFilled = filled(*field);
        if (!isFilled)
            continue;
        if (*isFilled)
            conn.execNative(QStringLiteral("delete from datareq where student = ? and src = 2 "
                                           "and field = ?"),
                            {memberKey, row.field});
        else
            conn.execNative(QStringLiteral("insert or ignore into datareq (student, field, src) "
                                           "values (?, ?, 2)"),
                            {memberKey, row.field});
    }
}

void movekey(const QString& from, const QString& to)
{
    DBCalls::gConn().execNative(QStringLiteral("update datareq set student = ? where student = ?"),
                                {to, from});
}

void forgetkey(const QString& key)
{
    DBCalls::gConn().execNative(QStringLiteral("delete from datareq where student = ?"), {key});
}

} // namespace fieldhandler
