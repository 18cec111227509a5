/*
 * Lists the custom fields in a grid, reads each row back as a value to store, and saves the rows
 * that differ. filllist feeds addfield, which fills the Value cell and notes beside it whether a
 * stored row existed, its raw value, and the row's value as sqlvalue gives it. savevalues compares
 * sqlvalue with that last note and hands changed rows to writevalue, which checks the database
 * against the raw value. Saving leaves the notes as they were, so the list has to be filled again
 * before another save.
 */
#include "members/customfields.h"

#include "core/DBCalls.h"
#include "members/fieldhandler.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridFormat.h"

#include <QDate>
#include <QStringList>

namespace customfields {
namespace {

const QString kKey = QStringLiteral("k");
// A copy of the name apart from the Field cell, so that editing the cell does not alter it;
// writevalue names the field by this copy when it refuses.
const QString kFieldCopy = QStringLiteral("field");
// The member's value as read when the row was listed (none without a stored row), and what
// the row then showed, as it would be stored: the save writes a row only where they differ.
const QString kLoadedValue = QStringLiteral("loaded");
const QString kHadValue = QStringLiteral("hadvalue");
const QString kShownAs = QStringLiteral("shownas");

// A Yes/No field is exactly "Y" or "N"; anything else, or nothing, is undetermined.
Qt::CheckState checkOf(const std::optional<QVariant>& value)
{
    if (!value || value->isNull())
        return Qt::PartiallyChecked;
    const QString text = value->toString();
    if (text == QLatin1String("Y"))
        return Qt::Checked;
    if (text == QLatin1String("N"))
        return Qt::Unchecked;
    // The "n/a" that sqlvalue gives for an undetermined box reads back through here, as does a
    // lower-case "y".
    return Qt::PartiallyChecked;
}

// What the Value cell shows of a stored value: a date as a date, the rest as stored.
QVariant shown(int type, const QVariant& stored)
{
    if (type != Date || stored.isNull())
        return stored;
    const QDate day = storeddate(stored.toString());
    // Text that cannot be read as a date stays as stored, so the user sees it instead of an empty
    // cell.
    return day.isValid() ? QVariant(day) : stored;
}

// The Value cell's editor for the type; a type of no editor only shows its text.
void giveeditor(Grid& grid, int row, int type, const QString& key)
{
    GridEditSettings& edit = grid.cell(row, kValueColumn).style().edit;
    switch (type) {
    case Text:
        edit.kind = GridEditSettings::Text;
        break;
    case Date:
        edit.kind = GridEditSettings::Date;
        grid.cell(row, kValueColumn).style().format = QStringLiteral("*Long Date*");
        break;
    case YesNo:
        edit.kind = GridEditSettings::CheckBox;
        edit.start = GridEditSettings::SingleClick;
        // The third state lets the user put a field back to undetermined after choosing yes or no.
        edit.threeStates = true;
        break;
    case Number:
        edit.kind = GridEditSettings::WholeNumber;
        break;
    case LearningList: {
        edit.kind = GridEditSettings::DropDown;
        edit.start = GridEditSettings::SingleClick;
        // The choices come only from values already stored, so without typing a new field could
        // never get its first one.
        edit.typing = true;
        GridDropDownList& choices = edit.list();
        choices.clear();
        // Each value stored so far, once; an empty value is no choice.
        const auto rs = DBCalls::gConn().openNative(
            QStringLiteral("select value from [meta-data] where metak = ? and deleted is null "
                           "and value is not null and value <> '' group by value order by value"),
            {key});
        for (; !rs->eof(); rs->moveNext()) {
            const QString value = rs->value(0).toString();
            choices.addItem(value, QIcon(), value);
        }
        break;
    }
    default:
        edit.kind = GridEditSettings::Text;
        edit.start = GridEditSettings::Never;
        break;
    }
}

} // namespace

void setupcolumns(Grid& grid)
{
    grid.clear();
    GridLevel& level = grid.topLevel();
    // kValueColumn is 2, so the count is 3: column 0 stays in front of Field and Value and gets no
    // caption or key here.
    level.setColumnCount(kValueColumn + 1);
    GridColumn& field = level.column(kFieldColumn);
    field.setCaption(QStringLiteral("Field"));
    field.setKey(kNameKey);
    field.setWidth(2500);
    GridColumn& value = level.column(kValueColumn);
    value.setCaption(QStringLiteral("Value"));
    value.setKey(kValueKey);
    value.setWidth(5000);
    for (GridColumn* column : {&field, &value}) {
        column->style().edit.kind = GridEditSettings::Text;
        column->style().edit.start = GridEditSettings::CurrentCell;
    }
    level.clearSortKeys();
    level.setSortKey(0, kNameKey);
    level.setSorting(GridLevel::SortingOn);
}

void filllist(Grid& grid, const QString& memberKey)
{
    grid.clear();
    Db::Connection& conn = DBCalls::gConn();
    // No order is asked for, because the grid sorts the rows by name.
    const auto fields = conn.openNative(
        QStringLiteral("select metak, name, type from [meta-field] where deleted is null"));
    for (; !fields->eof(); fields->moveNext()) {
        QString key = fields->value(0).toString();
        const auto stored = conn.openNative(
            QStringLiteral("select value from [meta-data] where memberk = ? and metak = ? "
                           "and deleted is null"),
            {memberKey, key});
        std::optional<QVariant> value;
        // A missing row leaves `value` unset, while a stored Null sets it to a Null variant. The
        // save depends on the difference: it updates in the second case and inserts in the first.
        if (!stored->eof())
            value = stored->value(0);
        addfield(grid, fields->value(1).toString(), fields->value(2).toInt(), key, value);
    }
}

void addfield(Grid& grid, const QString& name, int type, QString& key,
              const std::optional<QVariant>& value)
{
    GridLevel& level = grid.topLevel();
    // Sorting stays off while the row is filled, since setting its name in a sorted list could
    // move it and leave `row` pointing at another field.
    level.setSorting(GridLevel::SortingOff);
    // The definition is stored before the row is added, so if the insert raises, the list shows no
    // field that does not exist.
    if (key.trimmed().isEmpty())
        key = DBCalls::insertkeyed(
            QStringLiteral("insert into [meta-field] (db, [type], name) values (?, ?, ?)"),
            {DBCalls::gDB(), type, name}, QStringLiteral("[meta-field]"), true,
            QStringLiteral("metak"));
    const int row = grid.addRow(QString());
    grid.setValue(row, kNameKey, name);
    grid.setValue(row, kFieldCopy, name);
    grid.setValue(row, kKey, key);
    giveeditor(grid, row, type, key);
    if (type == YesNo)
        grid.cell(row, kValueColumn).setCheck(checkOf(value));
    else if (value)
        grid.setValue(row, kValueKey, shown(type, *value));
    else if (type == Text)
        grid.setValue(row, kValueKey, QString());
    grid.setValue(row, kHadValue, value.has_value());
    grid.setValue(row, kLoadedValue, value.value_or(QVariant()));
    // Taken last, because sqlvalue reads the filled cell. A date stored as a locale's text and
    // read as 5 March 2020 is noted here as "2020-03-05", while the loaded value keeps the old
    // text; the change of form alone is then not taken for an edit.
    grid.setValue(row, kShownAs, sqlvalue(grid, row));
    level.setSorting(GridLevel::SortingOn);
}

void renamefield(const QString& key, const QString& loaded, const QString& name)
{
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction tx(conn);
    // The definition goes first: its check on the loaded name decides whether the copies of the
    // name in datareq and datamand may change at all.
    Db::updateChanged(conn,
                      {QStringLiteral("[meta-field]"), QStringLiteral("metak"), key,
                       QStringLiteral("custom field"), loaded},
                      {{QStringLiteral("name"), QStringLiteral("Name"), loaded, name}});
    conn.execNative(QStringLiteral("update datareq set field = ? where fieldk = ?"), {name, key});
    conn.execNative(QStringLiteral("update datamand set field = ? where fieldk = ?"), {name, key});
    tx.commit();
    // Called after the commit, so a rename that failed never reaches the mandatory list.
    fieldhandler::renameMandatoryCustom(key, name);
}

QString storedname(const QString& key)
{
    // Deleted definitions are not filtered out, so a field marked as deleted still gives its name.
    return DBCalls::gConn()
        .scalarNative(QStringLiteral("select name from [meta-field] where metak = ?"), {key})
        .toString();
}

QVariant sqlvalue(const Grid& grid, int row)
{
    const Grid::CellView cell = grid.cellView(row, kValueColumn);
    if (cell.look.editKind == GridEditSettings::CheckBox) {
        switch (cell.check) {
        case Qt::Checked:
            return QStringLiteral("Y");
        case Qt::Unchecked:
            return QStringLiteral("N");
        default:
            // Undetermined is a text of its own and not Null, so setting a "Y" back to
            // undetermined updates the row to "n/a".
            return QStringLiteral("n/a");
        }
    }
    const QVariant value = grid.value(row, kValueKey);
    if (!value.isValid() || value.isNull())
        return {};
    // Goes by the type of the value in the cell, not the field's type: a stored date that could
    // not be read is still text here and takes the default branch.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        // The time of day is dropped: 5 March 2024 14:30 gives "2024-03-05".
        return value.toDateTime().date().toString(Qt::ISODate);
    default:
        // A value with no text form is stored as none.
        if (!value.canConvert<QString>())
            return {};
        return GridFormat::plainText(value);
    }
}

namespace {

// Gives both kinds of conflict the same error. `sql` is the update that matched no row, or the
// insert that was held back.
[[noreturn]] void refuseChanged(const QString& memberKey, const QString& field, const QString& sql)
{
    throw ValueChangedError(changedMessage(memberKey, field), field, sql);
}

// Writes the row's value on condition that the member's value is still the one listed.
void writevalue(Db::Connection& conn, const Grid& grid, int row, const QString& memberKey)
{
    const QString key = grid.text(row, kKey);
    const QString field = grid.text(row, kFieldCopy);
    const QVariant value = sqlvalue(grid, row);
    if (grid.value(row, kHadValue).toBool()) {
        // The raw value goes into the where clause, so check and write are one statement. If "12"
        // was listed and "15" is stored by now, no row matches and the RecordGoneError becomes a
        // refusal. Null needs the separate statement, because in SQL `value = ?` never matches
        // Null.
        const QVariant loaded = grid.value(row, kLoadedValue);
        const QString what = QStringLiteral("custom value");
        try {
            // An empty value listed is Null or an empty text.
            if (loaded.isNull() || loaded.toString().isEmpty())
                Db::updateRecord(
                    conn,
                    QStringLiteral("update [meta-data] set value = ? where memberk = ? "
                                   "and metak = ? and (value is null or value = '')"),
                    {value, memberKey, key}, what);
            else
                Db::updateRecord(
                    conn,
                    QStringLiteral("update [meta-data] set value = ? where memberk = ? "
                                   "and metak = ? and value = ?"),
                    {value, memberKey, key, loaded}, what);
        } catch (const Db::RecordGoneError& gone) {
            refuseChanged(memberKey, field, gone.sql());
        }
        return;
    }
    const QString insert =
        QStringLiteral("insert into [meta-data] (memberk, metak, value) values (?, ?, ?)");
    // No value was listed for this member, so a live row found now was added since; inserting
    // would put a second value beside it.
    if (conn.scalarNative(QStringLiteral("select count(*) from [meta-data] where memberk = ? "
                                         "and metak = ? and deleted is null"),
                          {memberKey, key})
            .toInt() > 0)
        refuseChanged(memberKey, field, insert);
    // An empty value makes no row, since a missing row already lists as empty.
    if (!value.isNull() && !value.toString().isEmpty())
        conn.execNative(insert, {memberKey, key, value});
}

} // namespace

std::vector<GoneField> savevalues(const Grid& grid, const QString& memberKey)
{
    Db::Connection& conn = DBCalls::gConn();
    std::vector<GoneField> gone;
    // A refusal at the third row comes after the first two may have been written; the caller's
    // transaction has to take those back.
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QString key = grid.text(row, kKey);
        if (key.isEmpty())
            continue;
        // Looked up before the values are compared, so a deleted field is reported even if the
        // user never touched its value.
        const bool live =
            conn.scalarNative(QStringLiteral("select count(*) from [meta-field] where metak = ? "
                                             "and deleted is null"),
                              {key})
                .toInt() > 0;
        if (!live) {
            gone.push_back({key, grid.text(row, kNameKey)});
            continue;
        }
        // A value the user left as it was listed is not written back.
        if (!Db::sameStored(sqlvalue(grid, row), grid.value(row, kShownAs)))
            writevalue(conn, grid, row, memberKey);
    }
    return gone;
}

QString changedMessage(const QString& memberKey, const QString& field)
{
    // Joining with Null gives Null in SQL, so each part of the name is replaced by an empty text
    // first. When both are missing, or the member has no row, the result is empty and the message
    // starts with "This member".
    const QString name =
        DBCalls::gConn()
            .scalarNative(QStringLiteral("select trim(coalesce([Given Names], '') || ' ' || "
                                         "coalesce(Surname, '')) from Members where k = ?"),
                          {memberKey})
            .toString();
    return QStringLiteral("%1 was changed elsewhere since it was shown here: its custom field "
                          "\"%2\" is no longer what was shown, so nothing of the member was saved. "
                          "The custom fields are shown now as they are stored; make your change "
                          "again if it is still wanted. Your other changes are still in the "
                          "window.")
        .arg(name.isEmpty() ? QStringLiteral("This member")
                            : QStringLiteral("The member \"%1\"").arg(name),
             field);
}

QString goneMessage(const std::vector<GoneField>& gone)
{
    QStringList names;
    for (const GoneField& field : gone)
        names << QStringLiteral("\"%1\"").arg(field.name);
    // One field reads "field "A" was deleted ... its value was not saved", two read "fields "A",
    // "B" were deleted ... their values were not saved". The list must hold at least one.
    const bool one = names.size() == 1;
    // All four texts go in with a single arg call, so a "%1" typed in a field's name is not taken
    // for a placeholder.
    return QStringLiteral("The custom field%1 %2 %3 deleted elsewhere since this member was "
                          "shown, so %4 not saved; the member's other changes were saved.")
        .arg(one ? QString() : QStringLiteral("s"), names.join(QStringLiteral(", ")),
             one ? QStringLiteral("was") : QStringLiteral("were"),
             one ? QStringLiteral("its value was") : QStringLiteral("their values were"));
}

QDate storeddate(const QString& stored)
{
    // The ISO form is tried first because it reads the same in every locale: "2024-03-05" is 5
    // March everywhere.
    const QDate iso = QDate::fromString(stored.trimmed(), Qt::ISODate);
    if (iso.isValid())
        return iso;
    // Dates stored as a locale's text before they were kept in one form.
    return GridFormat::toDate(stored);
}

} // namespace customfields
