/*
 * Writes an edited art with its grades, ratings and chosen icons to the database in one
 * transaction. The input is validated before the transaction begins, so a mistyped number stops
 * the save before a row is touched. The art goes first because new grades and ratings carry its
 * key; icons follow the grades because a new grade's icon needs the key the grade has just been
 * given. Field lists are matched by position: the values read, the values shown and the tables of
 * column names must keep one order.
 */
#include "grading/ArtStore.h"

#include "core/DBCalls.h"
#include "core/RowKeys.h"
#include "platform/base/Error.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Transaction.h"

#include <vector>

namespace ArtStore {
namespace {

// White, for a grade that was never given a colour.
constexpr qint64 kNoColour = 16777215;

// A cell's number; nullopt for an empty cell; raises for text that is no plain number.
std::optional<double> number(const QVariant& cell, const QString& what, const QString& caption)
{
    // An empty cell is reported apart from a number, so that callers can tell no entry from 0.
    if (!cell.isValid() || cell.isNull())
        return std::nullopt;
    const QString text = cell.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // So 12.5 is accepted whatever the user's locale, while 12,5 raises. Spaces around the number
    // were trimmed above.
    bool ok = false;
    const double value = text.toDouble(&ok); // C locale: never the user's separators
    if (!ok)
        throw talvora::Error(QStringLiteral("%1: \"%2\" in %3 is not a number. Type a number "
                                            "(or leave the cell empty), then save again.")
                                 .arg(what, text, caption));
    return value;
}

QString gradeWhat(const ArtChanges::Grade& grade)
{
    return QStringLiteral("The grade '%1'").arg(grade.name);
}

QString ratingWhat(const ArtChanges::Rating& rating)
{
    return QStringLiteral("The rating '%1'").arg(rating.name);
}

// A requirement of 0 or less is none.
QVariant requirement(const QVariant& cell, const QString& what, const QString& caption)
{
    // An empty cell, 0 and -2 all come out as null, while 2.5 stays 2.5. Text that is no number
    // raises here too.
    const std::optional<double> value = number(cell, what, caption);
    if (!value || *value <= 0)
        return QVariant();
    return *value;
}

// Keeps an absent icon or package a null in the table, not an empty string.
QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// A row as the editor lists it, for a refusal to name.
Db::EditedRecord listed(const QString& table, const QString& what, const QString& key,
                        const QString& name)
{
    return {table, QStringLiteral("k"), key, what, name};
}

// The columns of artValues() and gradeValues() as the Jet SQL and the editor name them.
const char* const kArtFields[][2] = {
    {"name", "Style Name"}, {"ratingdays", "rating days"}, {"icon", "icon"}, {"logo", "logo"}};
// The order must be that of gradeValues(), since editsOf() pairs names and values by index. save()
// also relies on it: it reads the level shown at index 0 and the name shown at index 1.
const char* const kGradeFields[][2] = {{"level", "place in the ladder"},
                                       {"description", "Name"},
                                       {"points", "Min Points"},
                                       {"time", "Min Months"},
                                       {"age", "Min Age"},
                                       {"colour", "Color"},
                                       {"package", "Package"}};

// The brackets let words that Jet SQL reserves, such as time, serve as column names. The length
// comes from the table itself, so a new entry needs no count changed.
template <size_t N> QStringList columnsOf(const char* const (&fields)[N][2])
{
    QStringList columns;
    for (const auto& field : fields)
        columns << QLatin1Char('[') + QLatin1String(field[0]) + QLatin1Char(']');
    return columns;
}

template <size_t N>
std::vector<Db::FieldEdit> editsOf(const char* const (&fields)[N][2], const QVariantList& read,
                                   const QVariantList& now)
{
    std::vector<Db::FieldEdit> edits;
    const QStringList columns = columnsOf(fields);
    // value() gives an invalid QVariant past the end of a list, so an art or grade without read
    // values yields edits with an empty old value instead of failing.
    for (size_t i = 0; i < N; ++i)
        edits.push_back({columns.at(qsizetype(i)), QLatin1String(fields[i][1]),
                         read.value(qsizetype(i)), now.value(qsizetype(i))});
    return edits;
}

} // namespace

QVariantList artValues(const ArtChanges& art)
{
    // In the order of kArtFields.
    return {art.name, art.ratingdays, textOrNull(art.iconfile),
            art.logo.isEmpty() ? QVariant() : QVariant(art.logo)};
}

QVariantList gradeValues(const ArtChanges::Grade& grade)
{
    const QString what = gradeWhat(grade);
    // The numbers pass through requirement() and a missing colour becomes white, so these are the
    // values a save would store, not the cells as typed: a points cell changed from empty to 0 is
    // no change. Raises when a cell is no number.
    return {grade.level,
            grade.name,
            requirement(grade.points, what, QStringLiteral("Min Points")),
            requirement(grade.months, what, QStringLiteral("Min Months")),
            requirement(grade.age, what, QStringLiteral("Min Age")),
            grade.colour.value_or(kNoColour),
            textOrNull(grade.package)};
}

QStringList artColumns()
{
    return columnsOf(kArtFields);
}

QStringList gradeColumns()
{
    return columnsOf(kGradeFields);
}

// Raises at the first entry that cannot be stored and changes nothing.
void validate(const ArtChanges& art)
{
    if (art.name.trimmed().isEmpty())
        throw talvora::Error(QStringLiteral("The art needs a name before it can be saved."));
    for (const ArtChanges::Grade& grade : art.grades) {
        // The result is not needed, only the error raised for text. Deleted grades are checked as
        // well, because save() converts the cells of every grade before it looks at the deletion.
        number(grade.points, gradeWhat(grade), QStringLiteral("Min Points"));
        number(grade.months, gradeWhat(grade), QStringLiteral("Min Months"));
        number(grade.age, gradeWhat(grade), QStringLiteral("Min Age"));
    }
    for (const ArtChanges::Rating& rating : art.ratings) {
        // Points of a rating deleted in the editor are never written, so they may be anything.
        if (rating.hidden)
            continue;
        // Tests whether there is a number, not its value: 0 is accepted, an empty cell is not.
        // save() relies on this when it dereferences the number without looking.
        if (!number(rating.points, ratingWhat(rating), QStringLiteral("Min Points")))
            throw talvora::Error(
                QStringLiteral("%1 needs its Min Points. Type a number, then save again.")
                    .arg(ratingWhat(rating)));
    }
}

// Returns the art's key, the keys of new grades by their list row and the icons that found a row.
// The caller gets them only after the commit; an error on the way leaves by exception.
Saved save(const ArtChanges& art)
{
    validate(art);
    Db::Connection& conn = DBCalls::gConn();
    const QString db = DBCalls::gDB();
    const QVariant icon = textOrNull(art.iconfile);
    const QVariant logo = art.logo.isEmpty() ? QVariant() : QVariant(art.logo);
    Saved saved;
    Db::Transaction tx(conn);

    saved.artkey = art.artkey;
    if (art.artkey.isEmpty()) {
        conn.execute(QStringLiteral("insert into [art] (db, name, ratingdays, icon, logo, display) "
                                    "values (?, ?, ?, ?, ?, True)"),
                     {db, art.name, art.ratingdays, icon, logo});
        // The identity belongs to the last insert on this connection, so no other statement may
        // come between the insert and this call.
        saved.artkey = RowKeys::keyInserted(conn, QStringLiteral("art"), conn.lastIdentity(), db);
    } else {
        // Named as it was shown; only what was edited is written.
        const Db::EditedRecord shown =
            listed(QStringLiteral("art"), QStringLiteral("art"), art.artkey,
                   art.shown.isEmpty() ? art.name : art.shown.value(0).toString());
        // The values read are the old side of each edit and the values shown tell which fields the
        // user changed.
        Db::updateEdited(conn, shown, editsOf(kArtFields, art.read, artValues(art)), art.shown);
    }

    QHash<QString, QString> placeholders; // a new grade's placeholder -> its key
    for (const ArtChanges::Grade& grade : art.grades) {
        // Converted for each grade, whichever branch below it takes.
        const QString what = gradeWhat(grade);
        const QVariant points = requirement(grade.points, what, QStringLiteral("Min Points"));
        const QVariant months = requirement(grade.months, what, QStringLiteral("Min Months"));
        const QVariant age = requirement(grade.age, what, QStringLiteral("Min Age"));
        const QVariant package = textOrNull(grade.package);
        const qint64 colour = grade.colour.value_or(kNoColour);
        // Named as the ladder showed it before it was edited.
        const Db::EditedRecord stored =
            listed(QStringLiteral("belts"), QStringLiteral("grade"), grade.k,
                   grade.shown.isEmpty() ? grade.name : grade.shown.value(1).toString());
        if (!grade.k.isEmpty() && grade.deleted) {
            // Deleted before and still in its place: nothing to write.
            if (grade.wasDeleted && !grade.shown.isEmpty() &&
                Db::sameStored(grade.shown.value(0), grade.level))
                continue;
            Db::goneByName(stored, [&] {
                // A deleted grade still has its place in the ladder, so its level is written along
                // with the deletion. The second statement may match no row, which is normal for a
                // grade deleted earlier, so its count is not looked at.
                Db::updateStampedRecord(conn,
                                        QStringLiteral("update belts set [level]=? where k=?"),
                                        {grade.level, grade.k}, stored.what);
            });
            // A grade deleted again keeps the moment it was first deleted.
            conn.execute(
                QStringLiteral("update belts set deleted=now() where k=? and deleted is null"),
                {grade.k});
        } else if (!grade.k.isEmpty() && !grade.wasDeleted) {
            // Left as shown: not written, so that a change or deletion made elsewhere stands.
            const auto edits = editsOf(kGradeFields, grade.read, gradeValues(grade));
            // Without shown values there is nothing to compare with, and the grade goes on to the
            // update.
            if (!grade.shown.isEmpty() && Db::editedFields(edits, grade.shown).empty())
                continue;
            Db::updateEdited(conn, stored, edits, grade.shown);
        } else if (!grade.k.isEmpty()) {
            // The ladder shows deleted grades too: one reinstated here is brought back.
            Db::goneByName(stored, [&] {
                // Unlike an ordinary edit this writes all the fields, changed or not, and clears
                // the deletion in the same statement.
                Db::reviveRecord(
                    conn,
                    QStringLiteral("update belts set [level]=?, description=?, points=?, "
                                   "[time]=?, age=?, deleted=null, colour=?, package=? "
                                   "where k=?"),
                    {grade.level, grade.name, points, months, age, colour, package, grade.k},
                    stored.what);
            });
        } else if (!grade.deleted) {
            // Uses saved.artkey, not art.artkey, which is empty for a new art. A grade added and
            // deleted before the save reaches no branch and is not written.
            const QString key = DBCalls::insertkeyed(
                QStringLiteral("insert into belts (db, art, [level], description, points, [time], "
                               "age, package, colour) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {db, saved.artkey, grade.level, grade.name, points, months, age, package, colour},
                QStringLiteral("belts"), true);
            // The list row is the only thing that identifies a grade without a key, so the caller
            // finds the new key by it.
            saved.gradeKeys.insert(grade.rowId, key);
            if (!grade.placeholder.isEmpty())
                placeholders.insert(grade.placeholder, key);
        }
    }

    for (const ArtChanges::Icon& chosen : art.icons) {
        if (chosen.art) {
            const Db::EditedRecord shown =
                listed(QStringLiteral("art"), QStringLiteral("art"), saved.artkey, art.name);
            Db::goneByName(shown, [&] {
                // Also covers an art inserted just above, since the key comes from saved.
                Db::updateRecord(conn, QStringLiteral("update art set icon=? where k=?"),
                                 {chosen.path, saved.artkey}, shown.what);
            });
            // The prefix tells the art's icon from those of grades, which are listed under the
            // bare key: art A.7 becomes art|A.7.
            saved.icons.append({QStringLiteral("art|") + saved.artkey, chosen.path});
            continue;
        }
        // A new grade's placeholder turns into its key. A stored belt's key is not in the map and
        // comes back as it is, and so does the placeholder of a grade that was not inserted, which
        // then matches no row.
        const QString key = placeholders.value(chosen.owner, chosen.owner);
        // The icon of a new grade that was removed again has no belt to go to.
        if (conn.execute(QStringLiteral("update belts set icon=? where k=?"), {chosen.path, key}))
            saved.icons.append({key, chosen.path});
    }

    for (const ArtChanges::Rating& rating : art.ratings) {
        const Db::EditedRecord stored =
            listed(QStringLiteral("ratings"), QStringLiteral("rating"), rating.k, rating.name);
        if (!rating.k.isEmpty() && rating.hidden) {
            Db::goneByName(stored, [&] {
                Db::updateRecord(conn,
                                 QStringLiteral("update ratings set deleted = now() where k=?"),
                                 {rating.k}, stored.what);
            });
        } else if (!rating.k.isEmpty()) {
            Db::goneByName(stored, [&] {
                // The colour is kept in the font column. Points are stored whole, the fraction cut
                // off: 7.9 becomes 7. The caption is left empty because validate() has already
                // refused text and empty cells.
                Db::updateRecord(
                    conn,
                    QStringLiteral("update ratings set font = ?, points = ?, name=?, call=? "
                                   "where k=?"),
                    {rating.colour, qint64(*number(rating.points, ratingWhat(rating), {})),
                     rating.name, rating.call, rating.k},
                    stored.what);
            });
        } else if (!rating.hidden) {
            // The row gets no key here; the statement after the loop fills it in.
            conn.execute(QStringLiteral("insert into ratings (db, artk, name, points, font, call) "
                                        "values (?, ?, ?, ?, ?, ?)"),
                         {db, saved.artkey, rating.name,
                          qint64(*number(rating.points, ratingWhat(rating), {})), rating.colour,
                          rating.call});
        }
    }
    // A key is built from the row's own id, known only after the insert: db A and id 12 give A.12.
    // It fills every rating still without a key, not just those of this art, and runs before the
    // commit so that the new ratings are committed with their keys.
    conn.execute(QStringLiteral("update ratings set k=[db] & '.' & [id] where k is null"));
    tx.commit();
    return saved;
}

} // namespace ArtStore
