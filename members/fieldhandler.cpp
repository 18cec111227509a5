/*
 * Keeps the list of mandatory fields and the datareq rows that say which member owes which field.
 * The list is a session copy of datamand, filled by loadmandatory and read by the isMandatory
 * tests and savemissing; the add and delete methods write the table first, then the copy. In
 * datareq, src 2 marks rows derived from the mandatory list, while isrequested looks for src 1. A
 * null fieldk in the tables, empty in the copy, means a built-in field. No transaction is opened
 * here, so a caller that changes the list and the rows together has to wrap both.
 */
#include "members/fieldhandler.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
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

// Returns a reference into the current session, so what one method changes here the next one sees,
// and a different session has its own tab and list.
MemberWindowsState& state()
{
    return Session::current().part<MemberWindowsState>();
}

// Turns a field name into its table entry or throws, so callers can use the result without a null
// test.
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

// This is the live list, not a copy: don't add or delete mandatory fields while looping over it.
const QList<MandatoryField>& gMandatory()
{
    return state().mandatory;
}

void loadmandatory()
{
    // Filled apart from the shared list, so a read that fails halfway leaves the old copy whole.
    // The result replaces the copy rather than adding to it, which lets togglemandatoryfield call
    // this again after a rollback.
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
        // A custom field may carry the same name as a built-in one: a row {"Email", "k1"} doesn't
        // make the built-in "Email" mandatory.
        if (row.fieldk.isEmpty() && row.field == field)
            return true;
    }
    return false;
}

void addMandatory(const QString& field)
{
    // The append below doesn't look for duplicates; this test keeps a second entry out of the
    // copy.
    if (isMandatory(field))
        return;
    DBCalls::gConn().execNative(
        QStringLiteral("insert or ignore into datamand (field, fieldk) values (?, null)"), {field});
    state().mandatory.append({field, {}});
}

void deleteMandatory(const QString& field)
{
    // The null test spares a custom field of the same name, as the isEmpty test does in the copy.
    DBCalls::gConn().execNative(
        QStringLiteral("delete from datamand where field = ? and fieldk is null"), {field});
    state().mandatory.removeIf(
        [&](const MandatoryField& row) { return row.fieldk.isEmpty() && row.field == field; });
}

bool isMandatoryCustom(const QString& fieldKey)
{
    for (const MandatoryField& row : gMandatory()) {
        // Keys match whatever their case, so "AB1" finds "ab1". The isEmpty test keeps an empty
        // fieldKey from matching the built-in rows.
        if (!row.fieldk.isEmpty() && row.fieldk.compare(fieldKey, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void addMandatoryCustom(const QString& name, const QString& fieldKey)
{
    if (isMandatoryCustom(fieldKey))
        return;
    DBCalls::gConn().execNative(
        QStringLiteral("insert or ignore into datamand (field, fieldk) values (?, ?)"),
        {name, fieldKey});
    state().mandatory.append({name, fieldKey});
}

void deleteMandatoryCustom(const QString& fieldKey)
{
    DBCalls::gConn().execNative(QStringLiteral("delete from datamand where fieldk = ?"),
                                {fieldKey});
    state().mandatory.removeIf([&](const MandatoryField& row) {
        // Without the isEmpty test, an empty fieldKey would take every built-in field out of the
        // copy.
        return !row.fieldk.isEmpty() && row.fieldk.compare(fieldKey, Qt::CaseInsensitive) == 0;
    });
}

void renameMandatoryCustom(const QString& fieldKey, const QString& name)
{
    for (MandatoryField& row : state().mandatory) {
        if (!row.fieldk.isEmpty() && row.fieldk.compare(fieldKey, Qt::CaseInsensitive) == 0)
            row.field = name;
    }
}

void rebuildmissing(const QString& field, bool on)
{
    // Looked up before `on` is tested, so switching off an unknown name raises too.
    const MemberFields::Field& known = knownField(field);
    Db::Connection& conn = DBCalls::gConn();
    if (!on) {
        // Limited to src 2: a request made for the same field, src 1, outlives the end of its
        // mandatory state.
        conn.execNative(QStringLiteral("delete from datareq where field = ? and src = 2"), {field});
        return;
    }
    // The column comes from the fixed field table, never from what was typed. Blank text is as
    // empty as Null: the save stores an unchosen package as "".
    const QString column = QLatin1Char('[') + QLatin1String(known.column) + QLatin1Char(']');
    // One arg() call fills all three %1 places. The typeof test limits the blank check to text: a
    // column holding "  " is owed, one holding the number 0 is not. Rows that would break a unique
    // constraint are skipped without an error.
    conn.execNative(QStringLiteral("insert or ignore into datareq (student, field, src) "
                                   "select k, ?, 2 from Members where %1 is null "
                                   "or (typeof(%1) = 'text' and trim(%1) = '')")
                        .arg(column),
                    {field});
}

void rebuildmissingcustom(const QString& name, const QString& fieldKey, bool on)
{
    Db::Connection& conn = DBCalls::gConn();
    if (!on) {
        conn.execNative(QStringLiteral("delete from datareq where fieldk = ? and src = 2"),
                        {fieldKey});
        return;
    }
    // The numbered parameters let the key, bound once as ?2, serve both the new row and the
    // subquery. A value row with `deleted` set doesn't count, so that member gets an owed row.
    conn.execNative(QStringLiteral("insert or ignore into datareq (student, field, fieldk, src) "
                                   "select m.k, ?1, ?2, 2 from Members m where not exists "
                                   "(select 1 from [meta-data] d where d.memberk = m.k "
                                   "and d.metak = ?2 and d.deleted is null)"),
                    {name, fieldKey});
}

void forgetcustom(const QString& fieldKey)
{
    deleteMandatoryCustom(fieldKey);
    // No src filter here, unlike rebuildmissingcustom: requests for the field go along with the
    // owed rows.
    DBCalls::gConn().execNative(QStringLiteral("delete from datareq where fieldk = ?"), {fieldKey});
}

void savemissing(const QString& memberKey, const FilledTest& filled)
{
    Db::Connection& conn = DBCalls::gConn();
    for (const MandatoryField& row : gMandatory()) {
        // Custom fields are left out because the filled test takes a built-in Field.
        if (!row.fieldk.isEmpty())
            continue;
        const MemberFields::Field* field = MemberFields::byName(row.field);
        if (!field)
            continue;
        // Three outcomes: true deletes the owed row, false adds it, and nullopt leaves what is
        // stored alone, since the window can't tell.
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

bool isrequested(const QString& requestKey, const QString& field, const QString& fieldKey)
{
    // Both statements take two values, so the call below binds the key plus either the name or the
    // custom key. An owed row with src 2 doesn't count as a request.
    const QString sql =
        fieldKey.isEmpty()
            ? QStringLiteral("select count(*) from datareq where student = ? and field = ? "
                             "and fieldk is null and src = 1")
            : QStringLiteral("select count(*) from datareq where student = ? and fieldk = ? "
                             "and src = 1");
    return DBCalls::gConn()
               .scalarNative(sql, {requestKey, fieldKey.isEmpty() ? field : fieldKey})
               .toInt() > 0;
}

void refusewithdrawal()
{
    Dialogs::inform(QStringLiteral("Field Mandatory"),
                    QStringLiteral("This field is marked mandatory, you  make it not "
                                   "mandatory first"),
                    Dialogs::Icon::Warning);
}

void movekey(const QString& from, const QString& to)
{
    // Moves requests and owed rows alike, for built-in and custom fields, as neither src nor
    // fieldk is tested.
    DBCalls::gConn().execNative(QStringLiteral("update datareq set student = ? where student = ?"),
                                {to, from});
}

void forgetkey(const QString& key)
{
    DBCalls::gConn().execNative(QStringLiteral("delete from datareq where student = ?"), {key});
}

} // namespace fieldhandler
