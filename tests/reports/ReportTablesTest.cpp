/*
 * Checks how a report's data extracts are loaded from the reporttables table, edited in memory,
 * run as recordsets and saved back. The fixture seeds rows with native SQL, and the tests reach
 * them through cReportTables: setReportk names the report, queryLoad fills the collection, and
 * queryUpdate, queryDelete or a pointer from table() change it. Nothing reaches the database until
 * commit, so the save tests read the rows back by SQL or through a second load. Positions in the
 * collection count from 1, and a removed record keeps its place, so later indexes do not shift.
 */
#include "core/RunTimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "reports/QueryDefCodec.h"
#include "reports/cReportTables.h"
#include "tests/reports/ReportCallers.h"
#include "tests/support/SchemaTest.h"

class ReportTablesTest : public SchemaTest
{
protected:
    // A test that ends early can leave a failure armed by failStatement. It is cleared first, so
    // that it cannot hit a statement run by the base teardown.
    void TearDown() override
    {
        db().clearFailure();
        SchemaTest::TearDown();
    }

    // A stored extract; its key.
    QString extract(const QString& report, const QString& name, const QString& sql,
                    const QVariant& querydef = {}, bool deleted = false)
    {
        // The key is left out here because it contains the row's id, which exists only after the
        // insert. A Null in deleted marks a live extract.
        db().execNative("INSERT INTO reporttables (db, reportk, tablename, sql, querydef, deleted) "
                        "VALUES ('HQ', ?, ?, ?, ?, ?)",
                        {report, name, sql, querydef, deleted ? QVariant(45000.0) : QVariant()});
        // The condition limits the update to the row just inserted, as earlier ones already have a
        // key. Id 7 gives 'HQ.7'.
        db().execNative("UPDATE reporttables SET k = db || '.' || id WHERE k IS NULL");
        return db().scalarNative("SELECT k FROM reporttables ORDER BY id DESC LIMIT 1").toString();
    }

    // Every row of reporttables as text, querydef in hex.
    QStringList rows(const QString& where = QStringLiteral("1"))
    {
        // The condition is pasted into the statement as text, so it must be valid SQL with its own
        // quotes. The order by id makes two snapshots of unchanged rows compare equal.
        QStringList out;
        auto rs = db().openNative(QStringLiteral("SELECT db, id, k, reportk, tablename, sql, "
                                                 "hex(querydef) AS q, deleted FROM reporttables "
                                                 "WHERE %1 ORDER BY id")
                                      .arg(where));
        for (; !rs->eof(); rs->moveNext()) {
            QStringList cells;
            // A Null is spelled out so that a snapshot tells it from an empty string in the plain
            // columns.
            for (int i = 0; i < rs->fieldCount(); ++i)
                cells << (rs->value(i).isNull() ? QStringLiteral("<null>")
                                                : rs->value(i).toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    static cReportTables loaded(const QString& report)
    {
        // The report key has to be set before queryLoad, which selects the rows by it.
        cReportTables tables;
        tables.setReportk(report);
        tables.queryLoad();
        return tables;
    }

    static QStringList keys(const cReportTables& tables)
    {
        QStringList out;
        // Runs from 1 up to and including numtables(), as table(0) is null. Removed records are
        // listed too, and unsaved ones give an empty key.
        for (int i = 1; i <= tables.numtables(); ++i)
            out << tables.table(i)->k;
        return out;
    }

    // Two live extracts of HQ.r1 (the second without a query text), one removed, and one of
    // another report.
    void twoExtracts()
    {
        m_e1 = extract(QStringLiteral("HQ.r1"), QStringLiteral("Members"),
                       QStringLiteral("select k from Members"),
                       reporting::texttobinary(QStringLiteral("{\"q\":1}")));
        m_e2 = extract(QStringLiteral("HQ.r1"), QStringLiteral("Classes"),
                       QStringLiteral("select k from Classes"));
        extract(QStringLiteral("HQ.r1"), QStringLiteral("Gone"), QStringLiteral("select 1"), {},
                true);
        extract(QStringLiteral("HQ.r2"), QStringLiteral("Other"), QStringLiteral("select 2"));
    }

    // Keys of the two live extracts, renewed by each call of twoExtracts. The tests find them as
    // table(1) and table(2) after a load, in the order of their insertion.
    QString m_e1, m_e2;
};

TEST_F(ReportTablesTest, AReportLoadsItsLiveExtractsOnly)
{
    twoExtracts();
    cReportTables tables = loaded(QStringLiteral("HQ.r1"));
    // Stops the test on a wrong count, since the pointers from table() are dereferenced below.
    ASSERT_EQ(tables.numtables(), 2);
    const cReportTableType* first = tables.table(1);
    EXPECT_EQ(first->k, m_e1);
    EXPECT_EQ(first->tablename, QStringLiteral("Members"));
    EXPECT_EQ(first->sql, QStringLiteral("select k from Members"));
    EXPECT_EQ(first->querydef, QStringLiteral("{\"q\":1}"));
    EXPECT_FALSE(first->deleted);
    // The recordset is still unset after a load; openrecordsets is the step that fills it.
    EXPECT_FALSE(first->r);
    EXPECT_EQ(tables.table(2)->k, m_e2);
    EXPECT_EQ(tables.table(2)->querydef, QString()) << "a Null query text reads as empty";
    // With two records the valid positions are 1 and 2, so 0 and 3 are the nearest ones outside
    // and give null instead of an error.
    EXPECT_EQ(tables.table(0), nullptr);
    EXPECT_EQ(tables.table(3), nullptr);

    cReportTables none = loaded(QStringLiteral("HQ.nothing"));
    EXPECT_EQ(none.numtables(), 0);
    // On an empty collection these calls have to pass quietly: no row to remove, no SQL to
    // substitute, no recordset to open. A failed lookup by name gives position 0 and a null
    // recordset.
    none.queryDelete(1);
    ParametersOnlyCaller anyWindow;
    none.doSQLSubst(anyWindow, QStringLiteral("Empty"));
    none.openrecordsets();
    EXPECT_EQ(none.tableIndex(QStringLiteral("Members")), 0);
    EXPECT_FALSE(none.getRecordset(QStringLiteral("Members")));
}

TEST_F(ReportTablesTest, AnExtractWithoutSqlStopsTheLoadAndAddsNothing)
{
    twoExtracts();
    // The first extract stays valid, so the count of 0 below shows that a load which throws does
    // not keep even the good rows.
    db().execNative("UPDATE reporttables SET sql = NULL WHERE k = ?", {m_e2});
    cReportTables tables;
    tables.setReportk(QStringLiteral("HQ.r1"));
    EXPECT_THROW(tables.queryLoad(), talvora::Error);
    EXPECT_EQ(tables.numtables(), 0);
}

TEST_F(ReportTablesTest, RecordsAreAddedChangedRemovedAndFoundByTheirExactName)
{
    cReportTables tables;
    // An index of -1 asks for a new record. It is passed by reference and comes back as the
    // position of that record, here 1.
    int index = -1;
    // The text "-" means leave this field as it is, so a new record given nothing else has four
    // empty fields.
    EXPECT_EQ(tables.queryUpdate(index, "-", "-", "-", "-"), 1);
    EXPECT_EQ(index, 1);
    const cReportTableType* blank = tables.table(1);
    EXPECT_TRUE(blank->k.isEmpty() && blank->tablename.isEmpty() && blank->sql.isEmpty() &&
                blank->querydef.isEmpty());

    index = 1;
    // The two calls add up: the first sets all but the key, the second replaces just the SQL. The
    // name "Members" and the query text "q" survive because their arguments are "-".
    tables.queryUpdate(index, "-", "Members", "select 1 as a", "q");
    tables.queryUpdate(index, "-", "-", "select 2 as a", "-");
    EXPECT_EQ(tables.table(1)->tablename, QStringLiteral("Members"));
    EXPECT_EQ(tables.table(1)->sql, QStringLiteral("select 2 as a"));
    EXPECT_EQ(tables.table(1)->querydef, QStringLiteral("q"));

    index = -1;
    tables.queryUpdate(index, "", "Members", "select 3 as a", "");
    EXPECT_EQ(index, 2);
    // Has to be reset, because the call above left 2 in it and the next call would overwrite that
    // record instead of adding a third.
    index = -1;
    tables.queryUpdate(index, "", "members", "select 4 as a", "");

    // Three records exist, so 0 and 4 lie just outside the range, and -2 shows that not every
    // negative index means a new record.
    for (int bad : {0, 4, -2}) {
        int at = bad;
        try {
            tables.queryUpdate(at, "-", "x", "-", "-");
            ADD_FAILURE() << "index " << bad << " is out of range";
        } catch (const RunTimeError& e) {
            EXPECT_EQ(e.number(), 9);
        }
    }
    // Unlike queryUpdate, queryDelete ignores a position out of range without throwing.
    tables.queryDelete(0);
    tables.queryDelete(9);

    tables.queryDelete(1);
    EXPECT_TRUE(tables.table(1)->deleted);
    EXPECT_EQ(tables.numtables(), 3) << "a removed record stays, marked";
    // Records 1 and 2 are both called "Members"; the first match wins even though it is marked as
    // removed.
    EXPECT_EQ(tables.tableIndex(QStringLiteral("Members")), 1) << "deleted ones are not skipped";
    // Case counts in the comparison: "members" is the third record, and "MEMBERS" matches none and
    // gives 0.
    EXPECT_EQ(tables.tableIndex(QStringLiteral("members")), 3);
    EXPECT_EQ(tables.tableIndex(QStringLiteral("MEMBERS")), 0);

    tables.openrecordsets();
    ASSERT_TRUE(tables.getRecordset(QStringLiteral("Members")));
    // The lookup hands out the recordset held by the record itself and does not open another. The
    // removed first record has been opened as well.
    EXPECT_EQ(tables.getRecordset(QStringLiteral("Members")), tables.table(1)->r);
    // The value 4 comes from "select 4 as a", the SQL of the third record, which proves that the
    // lookup by name respects case here too.
    EXPECT_EQ(tables.getRecordset(QStringLiteral("members"))->value(0).toInt(), 4);
    EXPECT_EQ(tables.getRecordset(QStringLiteral("Members"))->mode(), Db::CursorMode::ReadOnly);
}

TEST_F(ReportTablesTest, ParametersAreAskedOncePerRunAndAFailureChangesNoExtract)
{
    cReportTables tables;
    // Both statements contain the same parameter, so a caller asked once per extract would record
    // two calls.
    for (const char* sql : {"select k from Members where KVPARAM(Members.[k])",
                            "select k from Attendance where KVPARAM(Members.[k])"}) {
        int index = -1;
        tables.queryUpdate(index, "", "e", QString::fromLatin1(sql), "");
    }
    RecordingCaller caller;
    // The canned answer is filed under the text between the brackets of KVPARAM, which is also
    // what the caller is asked for.
    caller.answers[QStringLiteral("Members.[k]")] = {QStringLiteral("(Members.[k]) in ('HQ.1')")};
    tables.doSQLSubst(caller, QStringLiteral("Members"));
    EXPECT_EQ(caller.calls, QStringList({"ask Student|Members.[k]"}));
    // The whole KVPARAM(...) term gives way to the answer, wrapped in one more pair of brackets
    // with a space on either side. Hence the two spaces after "where" and the one at the end.
    EXPECT_EQ(tables.table(1)->sql,
              QStringLiteral("select k from Members where  ((Members.[k]) in ('HQ.1')) "));
    EXPECT_EQ(tables.table(2)->sql,
              QStringLiteral("select k from Attendance where  ((Members.[k]) in ('HQ.1')) "));

    // The first statement can be substituted and the second makes the run throw. The first must
    // then still hold its KVPARAM term, so no new text may remain in the records unless the whole
    // run succeeds.
    cReportTables matrix;
    for (const char* sql :
         {"select k from Members where KVPARAM(Members.[k])", "select * from attendmatrix"}) {
        int index = -1;
        matrix.queryUpdate(index, "", "e", QString::fromLatin1(sql), "");
    }
    ParametersOnlyCaller noMatrix;
    EXPECT_THROW(matrix.doSQLSubst(noMatrix, QString()), talvora::Error);
    EXPECT_EQ(matrix.table(1)->sql,
              QStringLiteral("select k from Members where KVPARAM(Members.[k])"));
}

TEST_F(ReportTablesTest, ASaveWritesNewChangedAndRemovedExtracts)
{
    twoExtracts();
    cReportTables tables = loaded(QStringLiteral("HQ.r1"));
    // Edits the record directly through the pointer, without queryUpdate, so commit has to notice
    // the change by itself.
    tables.table(1)->sql = QStringLiteral("select k, surname from Members");
    tables.queryDelete(2);
    int index = -1;
    // The quotes and the accented letter would break the statement or come back altered if the
    // values were not passed on intact.
    tables.queryUpdate(index, "", "Kid's list", "select 'it''s' as t", "\u00e9 'q'");
    index = -1;
    tables.queryUpdate(index, "", "Never saved", "select 1", "");
    tables.queryDelete(index);
    // Counted after the edits but before commit, as the baseline for the single new row.
    const int before = db().scalarNative("SELECT count(*) FROM reporttables").toInt();

    tables.commit(false);

    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM reporttables").toInt(), before + 1)
        << "one new row; the record removed before any save leaves none";
    // The save writes the key of the inserted row back into the record in memory, so a later save
    // can recognise it as stored.
    const QString added = tables.table(3)->k;
    EXPECT_TRUE(added.startsWith(QLatin1String("HQ."))) << added.toStdString();
    EXPECT_EQ(tables.table(4)->k, QString());
    EXPECT_EQ(db().scalarNative("SELECT sql FROM reporttables WHERE k = ?", {m_e1}).toString(),
              QStringLiteral("select k, surname from Members"));
    // The stamp is a day number with the time as its fraction: 14.5 / 24 is 14:30 on day 45611.
    // The tolerance of 1e-6 days is a little under a tenth of a second.
    EXPECT_NEAR(
        db().scalarNative("SELECT deleted FROM reporttables WHERE k = ?", {m_e2}).toDouble(),
        45611.0 + 14.5 / 24.0, 1e-6)
        << "removed at the time of the save";
    // The first four cells are db, id, k and reportk. Dropping the three characters "HQ." from the
    // key leaves the id, so key HQ.5 must give "HQ|5|HQ.5|HQ.r1".
    EXPECT_EQ(rows(QStringLiteral("k = '%1'").arg(added)).value(0).section(QLatin1Char('|'), 0, 3),
              QStringLiteral("HQ|%1|%2|HQ.r1").arg(added.mid(3), added));

    // The removed second extract is no longer loaded, so the new one moves up to position 2 in
    // this fresh collection.
    cReportTables again = loaded(QStringLiteral("HQ.r1"));
    ASSERT_EQ(again.numtables(), 2);
    EXPECT_EQ(again.table(1)->k, m_e1);
    EXPECT_EQ(again.table(2)->tablename, QStringLiteral("Kid's list"));
    EXPECT_EQ(again.table(2)->sql, QStringLiteral("select 'it''s' as t"));
    EXPECT_EQ(again.table(2)->querydef, QStringLiteral("\u00e9 'q'"));
    EXPECT_EQ(again.table(1)->querydef, QStringLiteral("{\"q\":1}"));
}

// Another desk changed or removed an extract meanwhile: an extract left alone here is not
// written, one edited or removed here is refused by name unless the change is the same, and
// nothing of the save stands then.
TEST_F(ReportTablesTest, ASaveWritesOnlyTheEditedExtractsOnConditionOfWhatWasRead)
{
    struct Case
    {
        const char* what;
        const char* elsewhere;               // run on the second extract after the load
        void (*edit)(cReportTables& tables); // here, on the second extract
        const char* refused;                 // the refusal's start; none: saved
        const char* second;                  // the second extract's name|sql|deleted after
    };
    // The comparison goes field by field. With a rename there and new SQL here the row ends as
    // "Rooms|select 2", both changes kept. A removal here clashes even with a rename, while a
    // removal on both sides keeps the earlier stamp of 46000.
    const Case cases[] = {
        {"removed there, the first edited here", "deleted = 46000", nullptr, nullptr,
         "Classes|select k from Classes|46000.0"},
        {"renamed there, the first edited here", "tablename = 'Rooms'", nullptr, nullptr,
         "Rooms|select k from Classes|-"},
        {"renamed there, its SQL edited here", "tablename = 'Rooms'",
         [](cReportTables& t) { t.table(2)->sql = QStringLiteral("select 2"); }, nullptr,
         "Rooms|select 2|-"},
        {"SQL changed there and here", "sql = 'select 3'",
         [](cReportTables& t) { t.table(2)->sql = QStringLiteral("select 2"); },
         "The data extract \"Classes\" was changed elsewhere since it was shown here: its SQL ",
         "Classes|select 3|-"},
        {"SQL changed alike there and here", "sql = 'select 2'",
         [](cReportTables& t) { t.table(2)->sql = QStringLiteral("select 2"); }, nullptr,
         "Classes|select 2|-"},
        {"renamed there, removed here", "tablename = 'Rooms'",
         [](cReportTables& t) { t.queryDelete(2); },
         "The data extract \"Classes\" was changed elsewhere since it was shown here: its Name ",
         "Rooms|select k from Classes|-"},
        {"removed there and here", "deleted = 46000", [](cReportTables& t) { t.queryDelete(2); },
         nullptr, "Classes|select k from Classes|46000.0"},
    };
    // Also after a save refused for another cause (a trigger stands in for a full disk): the
    // refused save changes none of what the next one compares with.
    for (const bool refusedFirst : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (refusedFirst ? ", after a refusal" : ""));
            // Each case starts from fresh rows, since the one before has changed them; twoExtracts
            // also renews m_e1 and m_e2.
            db().execNative("DELETE FROM reporttables");
            twoExtracts();
            cReportTables tables = loaded(QStringLiteral("HQ.r1"));
            // The first extract is edited in every case, so there is a pending write that shows
            // whether the save as a whole stood.
            tables.table(1)->sql = QStringLiteral("select 1");
            if (c.edit)
                c.edit(tables);
            if (refusedFirst) {
                // Created only now because twoExtracts itself updates the table to set the keys.
                // It must be dropped again before the change from elsewhere, which is an UPDATE
                // too.
                db().execNative("CREATE TRIGGER refused BEFORE UPDATE ON reporttables BEGIN SELECT "
                                "RAISE(ABORT, 'database or disk is full'); END");
                EXPECT_THROW(tables.commit(false), talvora::Error);
                db().execNative("DROP TRIGGER refused");
            }
            // Runs between the load and the save, so the stored row no longer matches what the
            // collection read.
            db().execNative(QStringLiteral("UPDATE reporttables SET %1 WHERE k = ?")
                                .arg(QLatin1String(c.elsewhere)),
                            {m_e2});
            // Stays empty if the save goes through, which is what the cases without an expected
            // refusal compare with.
            QString refusal;
            try {
                tables.commit(false);
            } catch (const talvora::Error& e) {
                refusal = e.message();
            }
            if (c.refused)
                EXPECT_TRUE(refusal.startsWith(QLatin1String(c.refused))) << refusal.toStdString();
            else
                EXPECT_EQ(refusal, QString());
            // A clash on the second extract must also undo the edit of the first, which then reads
            // as it was seeded.
            EXPECT_EQ(
                db().scalarNative("SELECT sql FROM reporttables WHERE k = ?", {m_e1}).toString(),
                c.refused ? "select k from Members" : "select 1");
            // Joining a Null with || would turn the whole text into Null, so a live extract shows
            // "-" in place of its stamp.
            EXPECT_EQ(db().scalarNative("SELECT tablename || '|' || sql || '|' || ifnull(deleted, "
                                        "'-') FROM reporttables WHERE k = ?",
                                        {m_e2})
                          .toString(),
                      QLatin1String(c.second));
        }
}

TEST_F(ReportTablesTest, SavingAsANewReportCopiesTheExtractsAndLeavesTheSourceRows)
{
    twoExtracts();
    cReportTables tables = loaded(QStringLiteral("HQ.r1"));
    int index = -1;
    // Added and removed without ever being stored, so the copy must not contain it.
    tables.queryUpdate(index, "", "Removed", "select 1", "");
    tables.queryDelete(index);
    const QStringList source = rows(QStringLiteral("reportk = 'HQ.r1'"));

    // Changing the report key redirects the save, and commit(true) inserts the loaded extracts as
    // new rows although none was edited.
    tables.setReportk(QStringLiteral("HQ.copy"));
    tables.commit(true);

    EXPECT_EQ(rows(QStringLiteral("reportk = 'HQ.r1'")), source);
    cReportTables copy = loaded(QStringLiteral("HQ.copy"));
    ASSERT_EQ(copy.numtables(), 2);
    // The records in memory now carry the keys of the copies, so further saves of this collection
    // concern the new report.
    EXPECT_EQ(keys(copy), QStringList({tables.table(1)->k, tables.table(2)->k}));
    EXPECT_FALSE(keys(copy).contains(m_e1) || keys(copy).contains(m_e2));
    EXPECT_EQ(copy.table(1)->tablename, QStringLiteral("Members"));
    EXPECT_EQ(copy.table(1)->querydef, QStringLiteral("{\"q\":1}"));
    EXPECT_EQ(copy.table(2)->sql, QStringLiteral("select k from Classes"));
}

TEST_F(ReportTablesTest, AStatementThatFailsAnywhereRollsTheWholeSaveBack)
{
    twoExtracts();
    const QStringList before = rows();
    // Each step of the save in turn fails: the change of the first extract, the removal of the
    // second, the insert of a new one, its key, its contents.
    for (int failing = 1;; ++failing) {
        // Ends the loop if the save keeps failing, which would otherwise run forever.
        ASSERT_LT(failing, 20) << "the save never got through";
        // Loaded anew in each pass, because the collection of the pass before already carries
        // edits and a failed save.
        cReportTables tables = loaded(QStringLiteral("HQ.r1"));
        tables.table(1)->sql = QStringLiteral("select 1");
        tables.queryDelete(2);
        int index = -1;
        tables.queryUpdate(index, "", "New", "select 2", "");
        const QStringList keysBefore = keys(tables);

        // Armed right before commit, so that the count starts with the statements of the save and
        // not with those of the load.
        db().failStatement(failing);
        try {
            tables.commit(false);
        } catch (const talvora::Error&) {
            EXPECT_EQ(rows(), before) << "statement " << failing;
            // The new record must be without a key again: one left over from the undone insert
            // would point to a row that does not exist.
            EXPECT_EQ(keys(tables), keysBefore) << "statement " << failing;
            EXPECT_FALSE(db().inTransaction());
            continue;
        }
        // In the pass that succeeds the failure is still armed, as its count was not reached. It
        // is cleared before rows() runs, which it could otherwise hit.
        db().clearFailure();
        // Failures 1 to 5 each stop one of the writing statements, so the sixth pass is the
        // earliest that can succeed. Further statements in the save are allowed.
        EXPECT_GE(failing, 6) << "five statements write this save";
        EXPECT_NE(rows(), before);
        break;
    }
}
