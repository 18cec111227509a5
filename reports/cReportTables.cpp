/*
 * Keeps one report's extracts in memory between loading and saving. For a run, queryLoad fills the
 * records, doSQLSubst replaces their SQL in place and openrecordsets opens the SQL as it then
 * stands, so the calls belong in that order. For editing, queryUpdate and queryDelete change
 * memory only, and commit writes the outcome. The copy of each row as read, kept in `stored`, ties
 * load and save together: comparing it with the present fields tells commit what was edited. SQL
 * with its parameters filled in would count as such an edit, so a run and a save should not share
 * loaded records.
 */
#include "reports/cReportTables.h"

#include "core/DBCalls.h"
#include "core/RunTimeError.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/OneRecord.h"
#include "platform/db/ReadOnlyQuery.h"
#include "platform/db/Transaction.h"
#include "reports/QueryDefCodec.h"
#include "reports/modsql.h"

namespace {

// Only this exact text means "leave it"; an empty text is assigned and so clears the member.
const QString kUnchanged = QStringLiteral("-");

void assignUnlessDash(QString& member, const QString& text)
{
    if (text != kUnchanged)
        member = text;
}

// A data extract in the words of a one-record write's message.
QString extractWords(const cReportTableType& record)
{
    return QStringLiteral("data extract \"%1\"").arg(record.tablename);
}

// A stored extract as a refusal names it: by its name as it was read.
Db::EditedRecord storedExtract(const cReportTableType& record)
{
    // Needs `stored` to be set. The name as read is used because a rename made here is not yet
    // known to anyone else.
    return {QStringLiteral("reporttables"), QStringLiteral("k"), record.k,
            QStringLiteral("data extract"), record.stored->tablename.toString()};
}

// The extract's fields as read and as they stand; a query text compares as text, however it
// is stored.
std::vector<Db::FieldEdit> extractFields(const cReportTableType& record)
{
    const cReportTableType::Stored& read = *record.stored;
    // When the decoded texts agree, the value read stands on both sides of the comparison, so a
    // query that would merely be encoded differently today does not count as edited.
    const QString readQuery = reporting::binarytotext(read.querydef);
    return {{QStringLiteral("tablename"), QStringLiteral("Name"), read.tablename, record.tablename},
            {QStringLiteral("sql"), QStringLiteral("SQL"), read.sql, record.sql},
            {QStringLiteral("querydef"), QStringLiteral("Query"), read.querydef,
             readQuery == record.querydef ? read.querydef
                                          : QVariant(reporting::texttobinary(record.querydef))}};
}

} // namespace

// With three records, 1 gives m_tables[0] and 3 gives m_tables[2], while 0 and 4 give null.
// getRecordset relies on the null for 0, which is tableIndex's answer for an unknown name.
cReportTableType* cReportTables::table(int index)
{
    return index >= 1 && index <= numtables() ? m_tables[index - 1].get() : nullptr;
}

const cReportTableType* cReportTables::table(int index) const
{
    return index >= 1 && index <= numtables() ? m_tables[index - 1].get() : nullptr;
}

void cReportTables::queryLoad()
{
    // The order by id fixes the numbering of the records, and with it which of two extracts of the
    // same name tableIndex finds first.
    auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from reporttables where deleted is null and reportk=? "
                       "order by id"),
        {m_reportk});
    // Rows gather here and join m_tables only after the last one has passed, so a raise halfway
    // adds nothing. Records already held stay, so a second load of the same report would hold its
    // extracts twice.
    std::vector<std::unique_ptr<cReportTableType>> loaded;
    for (; !rs->eof(); rs->moveNext()) {
        if (rs->isNull(QStringLiteral("tablename")) || rs->isNull(QStringLiteral("sql"))) {
            throw RunTimeError(94, QStringLiteral("The report's data extract %1 has no name or "
                                                  "no SQL; open the report's definition and "
                                                  "give it both.")
                                       .arg(rs->textOr(QStringLiteral("k"), QString())));
        }
        auto record = std::make_unique<cReportTableType>();
        record->k = rs->textOr(QStringLiteral("k"), QString());
        record->tablename = rs->text(QStringLiteral("tablename"));
        record->sql = rs->text(QStringLiteral("sql"));
        record->querydef = reporting::binarytotext(rs->value(QStringLiteral("querydef")));
        // The raw values are kept beside the decoded members, since commit compares and makes its
        // conditions with what the row really held.
        record->stored = cReportTableType::Stored{rs->value(QStringLiteral("tablename")),
                                                  rs->value(QStringLiteral("sql")),
                                                  rs->value(QStringLiteral("querydef"))};
        loaded.push_back(std::move(record));
    }
    for (auto& record : loaded)
        m_tables.push_back(std::move(record));
}

void cReportTables::doSQLSubst(ReportParameterSource& caller, const QString& /*reportName*/)
{
    // One list of answers serves the whole loop: a name answered for the first extract is filled
    // in from here for the later ones.
    std::unique_ptr<cParamList> params;
    std::vector<QString> texts;
    texts.reserve(m_tables.size());
    for (const auto& record : m_tables) {
        QString text = record->sql;
        modsql::sqlsubst(text, caller, params);
        texts.push_back(text);
    }
    // Assigned only after every text is done; if the third extract's substitution raises, the
    // first two still hold their placeholders.
    for (std::size_t i = 0; i < m_tables.size(); ++i)
        m_tables[i]->sql = texts[i];
}

void cReportTables::openrecordsets()
{
    // The new recordsets are held here until all have opened, so a failing statement leaves each
    // record with the rows it had. Records marked deleted are opened too, and their SQL must run
    // as well.
    std::vector<std::shared_ptr<Db::Recordset>> opened;
    opened.reserve(m_tables.size());
    for (const auto& record : m_tables)
        opened.push_back(Db::openReadOnly(DBCalls::gConn(), record->sql));
    for (std::size_t i = 0; i < m_tables.size(); ++i)
        m_tables[i]->r = std::move(opened[i]);
}

int cReportTables::queryUpdate(int& index, const QString& k, const QString& name,
                               const QString& sql, const QString& querydef)
{
    if (index == -1) {
        m_tables.push_back(std::make_unique<cReportTableType>());
        // The count after the append is the new record's one-based index: with two records held,
        // -1 becomes 3. Other indexes out of range, 0 or -2 for instance, reach the raise below.
        index = numtables();
    }
    cReportTableType* record = table(index);
    if (!record) {
        throw RunTimeError(9, QStringLiteral("The report has no data extract %1; its extracts "
                                             "are numbered 1 to %2.")
                                  .arg(index)
                                  .arg(numtables()));
    }
    assignUnlessDash(record->k, k);
    assignUnlessDash(record->tablename, name);
    assignUnlessDash(record->sql, sql);
    assignUnlessDash(record->querydef, querydef);
    return index;
}

// The record keeps its place, so the indexes of the others stay valid until commit and after it.
void cReportTables::queryDelete(int index)
{
    if (cReportTableType* record = table(index))
        record->deleted = true;
}

std::shared_ptr<Db::Recordset> cReportTables::getRecordset(const QString& name) const
{
    // Null comes back for an unknown name and also for a known one whose recordset has not been
    // opened yet.
    const cReportTableType* record = table(tableIndex(name));
    return record ? record->r : nullptr;
}

int cReportTables::tableIndex(const QString& name) const
{
    for (int i = 1; i <= numtables(); ++i) {
        if (m_tables[i - 1]->tablename == name)
            return i;
    }
    return 0;
}

void cReportTables::commit(bool newReport)
{
    Db::Connection& conn = DBCalls::gConn();
    // The records take their new keys only once everything is written.
    std::vector<QString> keys;
    // Runs parallel to m_tables. Each path through the loop that goes on to the next record must
    // push exactly one key, or keys[i] below would land on the wrong record.
    keys.reserve(m_tables.size());
    Db::Transaction tx(conn);
    for (const auto& record : m_tables) {
        QString key = record->k;
        // True when the record's key is a row of this report whose contents are known. For a new
        // report the loaded keys still belong to the report copied from, so they must not be
        // written to.
        const bool read = !key.isEmpty() && !newReport && record->stored;
        if (record->deleted) {
            if (read) {
                // Removed as it was shown: one changed elsewhere is refused by name, and one
                // removed elsewhere too is removed already.
                try {
                    Db::requireAsLoaded(conn, storedExtract(*record), extractFields(*record));
                } catch (const Db::RecordChangedError&) {
                    // A change elsewhere ends the save; only a missing row is accepted, in the
                    // handler below.
                    throw;
                } catch (const Db::RecordGoneError&) {
                    keys.push_back(key);
                    continue;
                }
            }
            // An extract added and removed again before the save has no key and needs no SQL, nor
            // does one removed from a new report.
            if (!key.isEmpty() && !newReport) {
                Db::updateRecord(conn,
                                 QStringLiteral("update reporttables set deleted=now() where k=?"),
                                 {key}, extractWords(*record));
            }
            keys.push_back(key);
            continue;
        }
        if (read) {
            // Only what was edited here, on condition of what was read: an extract left alone is
            // not written, whatever became of it elsewhere.
            const std::vector<Db::FieldEdit> edited = Db::changedFields(extractFields(*record));
            if (!edited.empty())
                Db::updateChanged(conn, storedExtract(*record), edited);
            keys.push_back(key);
            continue;
        }
        if (key.isEmpty() || newReport) {
            // Makes a bare row holding only its owner; the name, SQL and query follow in the
            // update below, within the same transaction.
            key = DBCalls::insertkeyed(
                QStringLiteral("insert into reporttables (db, reportk) values (?,?)"),
                {DBCalls::gDB(), m_reportk}, QStringLiteral("reporttables"), true);
            if (key.isEmpty()) {
                throw Db::DbError(
                    QStringLiteral("The data extract \"%1\" could not be added to the report.")
                        .arg(record->tablename));
            }
        }
        // Reached by a row just inserted, and by a record that was given a key through queryUpdate
        // without having been read. Neither has earlier values to compare with, so all three
        // fields are written unconditionally.
        Db::updateRecord(
            conn,
            QStringLiteral("update reporttables set tablename=?, sql=?, querydef=? where k=?"),
            {record->tablename, record->sql, reporting::texttobinary(record->querydef), key},
            extractWords(*record));
        keys.push_back(key);
    }
    tx.commit();
    // Runs after the commit, so a failed save changes no record. Refreshing `stored` makes the
    // next save compare with what was just written, and makes extracts that were new count as
    // read.
    for (std::size_t i = 0; i < m_tables.size(); ++i) {
        cReportTableType& record = *m_tables[i];
        record.k = keys[i];
        if (!record.deleted)
            record.stored = cReportTableType::Stored{record.tablename, record.sql,
                                                     reporting::texttobinary(record.querydef)};
    }
}
