/*
 * Writes a member's competition results row by row: a row without a key is inserted, a deleted one
 * is stamped, and any other is compared with what the page showed and updated only if it was
 * edited. values() turns a row into its stored form, and both the comparison and the update work
 * on that form. All of it runs inside one SaveStep, so a failure in any row ends the step.
 */
#include "members/CompResults.h"

#include "core/DBCalls.h"
#include "core/TypedNumbers.h"
#include "members/SaveStep.h"
#include "platform/base/Error.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/OneRecord.h"

#include <QVariant>
#include <vector>

namespace CompResults {
namespace {

// Only a text of no length becomes Null; one made of blanks is stored as it is.
QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant dateOrNull(const QDate& date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

// The result as its row shows it: the date, then the competition.
QString shownName(const Row& row)
{
    const QString when =
        Db::jetFormat(dateOrNull(row.when), QStringLiteral("Short Date")).toString();
    // Trimming removes the blank left over when the date or the competition is empty.
    return QStringList{when, row.competition}.join(u' ').trimmed();
}

// The stored fields in the order of values(), as the page names them.
const char* const kResultColumns[][2] = {{"[when]", "Date"},
                                         {"competition", "Competition"},
                                         {"division", "Division"},
                                         {"result", "Result"},
                                         {"points", "Points"}};

} // namespace

QVariantList values(const Row& row)
{
    // The order must match kResultColumns and the read and shown lists, since save() pairs them by
    // index. Points typed as "12 pts" are stored as 12.
    return {dateOrNull(row.when), textOrNull(row.competition), textOrNull(row.division),
            textOrNull(row.result), TypedNumbers::leadingNumber(row.points)};
}

QStringList save(const QString& memberKey, const QList<Row>& rows)
{
    Db::Connection& conn = DBCalls::gConn();
    QStringList keys;
    SaveStep::run(QStringLiteral("the competition results"), [&] {
        for (const Row& row : rows) {
            if (row.key.isEmpty()) {
                // The last argument is false because the caller's transaction already covers the
                // insert and its key.
                const QString key = DBCalls::insertkeyed(
                    QStringLiteral("insert into compresults (db, memberk, [when], competition, "
                                   "division, result, points) values (?, ?, ?, ?, ?, ?, ?)"),
                    {DBCalls::gDB(), memberKey, dateOrNull(row.when), textOrNull(row.competition),
                     textOrNull(row.division), textOrNull(row.result),
                     TypedNumbers::leadingNumber(row.points)},
                    QStringLiteral("compresults"), false);
                if (key.isEmpty())
                    throw talvora::Error(QStringLiteral("a new result was not added"));
                keys << key;
                continue;
            }
            // Added before the branches below, so deleted and unedited rows also keep their place
            // in the returned list.
            keys << row.key;
            if (row.deleted) {
                // The first stamp is the time of deletion; later saves keep it.
                conn.execute(QStringLiteral("update compresults set deleted=now() where k=? "
                                            "and deleted is null"),
                             {row.key});
            } else {
                const QVariantList now = values(row);
                std::vector<Db::FieldEdit> fields;
                // Each field carries the value read from the file beside the new one, which lets
                // the update notice a change made elsewhere.
                for (qsizetype i = 0; i < now.size(); ++i)
                    fields.push_back({QLatin1String(kResultColumns[i][0]),
                                      QLatin1String(kResultColumns[i][1]), row.read.value(i),
                                      now.at(i)});
                // Left as shown: not written, so a change or a deletion made elsewhere stands.
                if (Db::editedFields(fields, row.shown).empty())
                    continue;
                // Named as the page showed it before it was edited.
                Row shown = row;
                // Items 0 and 1 are the date and competition, as values() orders them. Without a
                // shown list the row's present values name it.
                if (!row.shown.isEmpty()) {
                    shown.when = row.shown.value(0).toDate();
                    shown.competition = row.shown.value(1).toString();
                }
                const Db::EditedRecord record{QStringLiteral("compresults"), QStringLiteral("k"),
                                              row.key, QStringLiteral("competition result"),
                                              shownName(shown)};
                Db::updateEdited(conn, record, fields, row.shown);
            }
        }
    });
    return keys;
}

} // namespace CompResults
