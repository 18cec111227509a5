// The due contract charges: each due, uncharged schedule row becomes one order of the payer with
// its sale booked, exactly once; rows not yet due wait; a failure leaves nothing behind; a call
// during a run is answered False and served by the run repeating. The same, run here and on a
// thread and connection of its own (the day's run).
#include "billing/DueCharges.h"

#include "billing/Financials.h"
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/RoutinesUser.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "tests/billing/LedgerTest.h"

#include <QCoreApplication>
#include <functional>

namespace {

// One schedule row to insert, filled by position, so the order of the members matters to the
// tests' tables. The defaults describe a row that can be charged; a test spoils it by passing
// QVariant(), which is bound as Null, or another contract. 110.0 includes the 0.1 tax rate from
// SetUp(): 110 / 1.1 = 100.00 for the sale and 10.00 of GST.
struct Due
{
    QDateTime on;
    const char* description;
    QVariant recordAs = QStringLiteral("HQ.fee");
    QVariant amount = 110.0;
    const char* contract = "HQ.c1";
};

const QDateTime kNov1(QDate(2024, 11, 1), QTime());
const QDateTime kNov10(QDate(2024, 11, 10), QTime());
const QDateTime kToday(QDate(2024, 11, 15), QTime());           // due from midnight
const QDateTime kLaterToday(QDate(2024, 11, 15), QTime(15, 0)); // the clock says 14:30
const QDateTime kDec1(QDate(2024, 12, 1), QTime());

// Answers as the recorder does and notes, for each message, whether a transaction was open.
class TransactionWatch final : public Dialogs::Provider
{
public:
    // install() hands back the provider it replaces, and message() passes on to that one, so the
    // recorder still lists the message and gives the answer. openDuring is declared before
    // m_previous and so already exists when this object is installed.
    TransactionWatch() : m_previous(Dialogs::install(this)) {}
    ~TransactionWatch() override { Dialogs::install(m_previous); }
    Dialogs::Button message(const Dialogs::Message& message) override
    {
        openDuring << DBCalls::gConn().inTransaction();
        return m_previous->message(message);
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString openFile(const Dialogs::FileRequest&) override { return {}; }
    QString chooseSaveFile(const Dialogs::FileRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }

    QList<bool> openDuring;

private:
    Dialogs::Provider* m_previous;
};

} // namespace

enum class Way
{
    Here,
    Apart
};

const char* nameOf(Way way)
{
    return way == Way::Here ? "here" : "apart";
}

// The event loop until `ended` turns true, or a thousand turns.
void runLoopUntil(const bool& ended)
{
    for (int turn = 0; turn < 1000 && !ended; ++turn)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

class DueChargesTest : public LedgerTest
{
protected:
    // A run to its end: postduecharges, or the run apart with the event loop until it has ended.
    static void run(Way way)
    {
        if (way == Way::Here) {
            EXPECT_TRUE(Financials::postduecharges());
            return;
        }
        // `ended` is declared before the run so that it outlives it, as the callback keeps a
        // reference to it. running() has to be true before the event loop turns and false once the
        // callback has come.
        bool ended = false;
        Financials::DueChargesApart apart([&ended] { ended = true; });
        EXPECT_TRUE(apart.running());
        runLoopUntil(ended);
        EXPECT_TRUE(ended);
        EXPECT_FALSE(apart.running());
    }

    void SetUp() override
    {
        LedgerTest::SetUp();
        addRate("HQ.r1", "G1", "GST", 0.1);
        addItem("HQ.fee", "G1", false, 4.0);
        // This user is the staff that bills() expects on each order. The early day 45000 below
        // lets a test see that a run moved the stored value on.
        Routines::setUser(QStringLiteral("HQ.staff"));
        contract("HQ.c1", "HQ.anna");
        DBCalls::setsysvar(QStringLiteral("Last Sched Pay"), QStringLiteral("45000"));
    }

    void contract(const QString& key, const QVariant& payer)
    {
        db().execNative(QStringLiteral("INSERT INTO [Contract] (db, k, billtok) VALUES ('HQ',?,?)"),
                        {key, payer});
    }

    void schedule(const Due& due)
    {
        db().execNative(QStringLiteral("INSERT INTO [contract schedule] (contractk, ChargeOn, "
                                       "Description, recordAs, Amount) VALUES (?,?,?,?,?)"),
                        {QString::fromLatin1(due.contract), due.on,
                         QString::fromUtf8(due.description), due.recordAs, due.amount});
    }

    // Each order item with its order: "order day|payer|staff|fee|price|supplied day|location|
    // supplier code|description", in the order raised.
    QStringList bills()
    {
        QStringList out;
        // The inner join leaves out an order that has no items, and an order with two items would
        // give two lines, so orderCount() is checked beside this list. Sorting by the item's id
        // gives the order of insertion.
        const auto rs = db().openNative(QStringLiteral(
            "SELECT o.[order date] AS day, o.[membership number] AS payer, o.[ordered from] AS "
            "staff, i.[item type] AS fee, i.buy, i.[supply date] AS supplied, i.locationk, "
            "i.suppliercode, i.description FROM [order items] i JOIN [order] o ON i.[order] = o.k "
            "ORDER BY i.id"));
        for (; !rs->eof(); rs->moveNext()) {
            out << QStringList{rs->dateValue("day").date().toString(Qt::ISODate),
                               rs->text("payer"),
                               rs->text("staff"),
                               rs->text("fee"),
                               rs->currencyValue("buy").toString(2),
                               rs->dateValue("supplied").date().toString(Qt::ISODate),
                               rs->text("locationk"),
                               rs->text("suppliercode"),
                               rs->textOr("description", {})}
                       .join(QLatin1Char('|'));
        }
        return out;
    }

    int orderCount()
    {
        return int(db().scalarNative(QStringLiteral("SELECT COUNT(*) FROM [order]")).toLongLong());
    }

    // "description charged-at" for every schedule row, Null as "-".
    QStringList marks()
    {
        QStringList out;
        const auto rs = db().openNative(
            QStringLiteral("SELECT Description, Charged FROM [contract schedule] ORDER BY id"));
        for (; !rs->eof(); rs->moveNext()) {
            out << rs->textOr("Description", {}) + QLatin1Char(' ') +
                       (rs->isNull("Charged") ? QStringLiteral("-")
                                              : rs->dateValue("Charged").toString(Qt::ISODate));
        }
        return out;
    }

    QString lastSchedPay()
    {
        return DBCalls::getsysvar(QStringLiteral("Last Sched Pay"), QString());
    }

    // Empties what a run reads and writes so that one test can go through many cases. Contracts,
    // items and the user stay, and gLastSchedPay in the settings is not touched, so a test that
    // checks it resets it itself.
    void clearRun()
    {
        for (const char* table : {"[contract schedule]", "[order]", "[order items]", "ledger"})
            db().execNative(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        DBCalls::setsysvar(QStringLiteral("Last Sched Pay"), QStringLiteral("45000"));
        dialogs().clear();
    }

    const QString m_now = QStringLiteral("2024-11-15T14:30:00");
};

TEST_F(DueChargesTest, EachDueRowBecomesOneBookedOrderOfThePayer)
{
    // One sale of 110.00 in the ledger: 100.00 net and 10.00 GST, each with its counter entry, and
    // the item's cost of 4.00 moved between #2 and #4. The six lines add up to zero.
    const QStringList sale = {"#3 -100.00 Member Order", "#1 100.00 Member Order",
                              "HQ.gst -10.00 GST",       "#10 10.00 GST",
                              "#2 -4.00 Member Order",   "#4 4.00 Member Order"};
    // Two sales are expected as the same six lines with doubled amounts, so postedRows() has to
    // sum by account and text rather than list single entries.
    const QStringList twoSales = {"#3 -200.00 Member Order", "#1 200.00 Member Order",
                                  "HQ.gst -20.00 GST",       "#10 20.00 GST",
                                  "#2 -8.00 Member Order",   "#4 8.00 Member Order"};
    const QString bill = "|HQ.anna|HQ.staff|HQ.fee|110.00|2024-11-15|HQ.c1|contract|";
    struct Case
    {
        const char* name;
        std::vector<Due> due;
        QStringList bills;
        QStringList ledger;
        QStringList marks;
    };
    // Each expected mark is either m_now, the moment of the run, or "-". An amount of 0 or below
    // is marked too, though no order is raised for it. The last case puts a quote and semicolons
    // into the description: the text has to come back whole and the ledger rows have to be there,
    // which shows that it is handled as a value and not as SQL.
    const Case cases[] = {
        {"nothing due", {{kDec1, "1st Instalment"}}, {}, {}, {"1st Instalment -"}},
        {"amounts of 0 and below are marked without a bill",
         {{kNov1, "Free month", "HQ.fee", 0.0}, {kNov10, "Credit", "HQ.fee", -5.0}},
         {},
         {},
         {"Free month " + m_now, "Credit " + m_now}},
        {"due from midnight of the day, not before the time it carries",
         {{kToday, "Today"}, {kLaterToday, "Later today"}},
         {"2024-11-15" + bill + "Today"},
         sale,
         {"Today " + m_now, "Later today -"}},
        {"two rows of one contract are two orders, each of its own day",
         {{kNov1, "2nd Instalment"}, {kNov10, "3rd Instalment"}},
         {"2024-11-01" + bill + "2nd Instalment", "2024-11-10" + bill + "3rd Instalment"},
         twoSales,
         {"2nd Instalment " + m_now, "3rd Instalment " + m_now}},
        {"an apostrophe in the description",
         {{kNov1, "Kim's 1st Instalment'); delete from ledger; --"}},
         {"2024-11-01" + bill + "Kim's 1st Instalment'); delete from ledger; --"},
         sale,
         {"Kim's 1st Instalment'); delete from ledger; -- " + m_now}},
    };
    for (const Way way : {Way::Here, Way::Apart})
        for (const Case& c : cases) {
            SCOPED_TRACE(nameOf(way));
            SCOPED_TRACE(c.name);
            clearRun();
            // Set back by hand so that the 45611 below can only come from this run and not from
            // the case before.
            DBCalls::settings().gLastSchedPay = 0;
            for (const Due& due : c.due)
                schedule(due);

            run(way);
            EXPECT_EQ(bills(), c.bills);
            EXPECT_EQ(orderCount(), c.bills.size()) << "one order per charged row";
            EXPECT_EQ(postedRows(), c.ledger);
            EXPECT_EQ(postedTotal(), Db::Currency());
            EXPECT_EQ(marks(), c.marks);
            // 45611 is 2024-11-15, the day of the run, as a count of days from 1899-12-30. It is
            // expected even where nothing was due, both in the stored variable and in the loaded
            // settings.
            EXPECT_EQ(lastSchedPay(), "45611");
            EXPECT_EQ(DBCalls::settings().gLastSchedPay, 45611);
            EXPECT_TRUE(dialogs().messages().isEmpty());

            run(way);
            EXPECT_EQ(bills(), c.bills) << "a second run charges nothing again";
            EXPECT_EQ(postedRows(), c.ledger);
        }
}

TEST_F(DueChargesTest, RowsLackingAFeeAPayerOrAnAmountWaitAndAreReportedOnce)
{
    contract("HQ.c2", QVariant());
    for (const Way way : {Way::Here, Way::Apart}) {
        SCOPED_TRACE(nameOf(way));
        // A login of its own: each row is reported once a session.
        clearRun();
        newSession(QStringLiteral("HQ.staff"));
        ASSERT_TRUE(Financials::loadsysaccounts().isEmpty());
        schedule({kNov1, "No fee", QVariant()});
        schedule({kNov1, "No payer", "HQ.fee", 110.0, "HQ.c2"});
        schedule({kNov1, "No amount", "HQ.fee", QVariant()});
        schedule({kNov10, "Good"});

        // The incomplete rows hold nothing back: the good row is charged and the day moves on,
        // while the others keep a Null Charged and so stay open for a later run.
        run(way);
        EXPECT_EQ(marks(), QStringList({"No fee -", "No payer -", "No amount -", "Good " + m_now}));
        EXPECT_EQ(orderCount(), 1);
        EXPECT_EQ(postedTotal(), Db::Currency());
        EXPECT_EQ(lastSchedPay(), "45611");
        const auto messages = dialogs().messages();
        ASSERT_EQ(messages.size(), 1) << "one report for the run";
        EXPECT_EQ(messages[0].title, "Contract Charges");
        EXPECT_EQ(messages[0].icon, Dialogs::Icon::Warning);
        for (const char* line : {"No fee, due 2024-11-01 on contract HQ.c1: it has no fee",
                                 "No payer, due 2024-11-01 on contract HQ.c2: its contract has no "
                                 "paying member",
                                 "No amount, due 2024-11-01 on contract HQ.c1: it has no amount"})
            EXPECT_TRUE(messages[0].text.contains(QString::fromLatin1(line))) << line;
        EXPECT_FALSE(messages[0].text.contains("Good"));

        dialogs().clear();
        // The three rows still lack the same things; the silence comes from the session
        // remembering them, which is why each pass of the loop starts a new one.
        run(way);
        EXPECT_TRUE(dialogs().messages().isEmpty()) << "reported once";
        EXPECT_EQ(orderCount(), 1);
    }
}

TEST_F(DueChargesTest, AFailureMidRunLeavesNothingAndTheNextRunWorks)
{
    struct Case
    {
        const char* name;
        const char* trigger;
        const char* told;
    };
    // Each trigger lets the first row through and stops the second, so the failure comes after an
    // order was already raised. RAISE(ABORT) makes the insert fail with an error; RAISE(IGNORE)
    // skips the row without one, so the run has to notice by itself that nothing was added. 45606
    // is 2024-11-10, the day of the second order, in the same day count as 45611.
    const Case cases[] = {
        {"the second item's insert fails",
         "CREATE TRIGGER fail BEFORE INSERT ON [order items] WHEN NEW.description = 'Second' "
         "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END",
         "database or disk is full"},
        {"the second order adds no row",
         "CREATE TRIGGER fail BEFORE INSERT ON [order] WHEN NEW.[order date] = 45606 "
         "BEGIN SELECT RAISE(IGNORE); END",
         "Unable to raise a new order, please quit and check your disk space"},
        {"the second item adds no row",
         "CREATE TRIGGER fail BEFORE INSERT ON [order items] WHEN NEW.description = 'Second' "
         "BEGIN SELECT RAISE(IGNORE); END",
         "Unable to save new order items, please quit and check your disk space"},
    };
    for (const Way way : {Way::Here, Way::Apart})
        for (const Case& c : cases) {
            SCOPED_TRACE(nameOf(way));
            SCOPED_TRACE(c.name);
            clearRun();
            schedule({kNov1, "First"});
            schedule({kNov10, "Second"});
            db().execNative(QString::fromLatin1(c.trigger));
            {
                TransactionWatch watch;
                // run() expects postduecharges() to answer True here too: False means that a run
                // is already going, not that one failed.
                run(way);
                EXPECT_EQ(watch.openDuring, QList<bool>{false}) << "rolled back before telling";
            }
            // The first row had been ordered before the second failed, so these checks show that
            // one transaction covers the whole run, marks and day included.
            EXPECT_EQ(orderCount(), 0);
            EXPECT_TRUE(bills().isEmpty());
            EXPECT_EQ(ledgerRowCount(), 0);
            EXPECT_EQ(marks(), QStringList({"First -", "Second -"}));
            EXPECT_EQ(lastSchedPay(), "45000");
            const auto messages = dialogs().messages();
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages[0].title, "Critical Error");
            EXPECT_EQ(messages[0].icon, Dialogs::Icon::Critical);
            EXPECT_TRUE(messages[0].text.contains(QString::fromLatin1(c.told)))
                << messages[0].text.toStdString();

            // The trigger must go before the next run, which would fail again, and before the next
            // case, which creates one of the same name.
            db().execNative(QStringLiteral("DROP TRIGGER fail"));
            run(way); // the busy mark was cleared
            EXPECT_EQ(marks(), QStringList({"First " + m_now, "Second " + m_now}));
            EXPECT_EQ(orderCount(), 2);
            EXPECT_EQ(postedTotal(), Db::Currency());
            EXPECT_EQ(lastSchedPay(), "45611");
        }
}

TEST_F(DueChargesTest, ACallDuringARunIsAnsweredFalseAndServedByOneRepeat)
{
    schedule({kNov1, "1st Instalment"});
    int reloads = 0;
    bool answered = true;
    Financials::setWindowsReloader([&] {
        ++reloads;
        EXPECT_FALSE(db().inTransaction()) << "windows are told after the commit";
        // Only the first reload adds a row and asks again; doing so each time would make each
        // repeat ask for another. The nested call is just refused: it is the caller who notes the
        // request with setChargesOwed(), and the run in progress then repeats.
        if (reloads == 1) {
            // A contract signed meanwhile, with a down payment due today.
            schedule({kToday, "Down Payment"});
            answered = Financials::postduecharges();
            if (!answered)
                Financials::setChargesOwed();
        }
    });

    EXPECT_TRUE(Financials::postduecharges());
    EXPECT_FALSE(answered);
    EXPECT_EQ(reloads, 2) << "the run and its one repeat";
    EXPECT_FALSE(Financials::chargesOwed());
    EXPECT_EQ(marks(), QStringList({"1st Instalment " + m_now, "Down Payment " + m_now}));
    EXPECT_EQ(orderCount(), 2);
    EXPECT_EQ(postedTotal(), Db::Currency());

    // Nothing is due any more, yet the reloader is still called once: a run reloads the windows
    // whether or not it charged.
    EXPECT_TRUE(Financials::postduecharges());
    EXPECT_EQ(reloads, 3) << "no repeat without a request";
    EXPECT_EQ(orderCount(), 2);
}

TEST_F(DueChargesTest, ARunApartWaitsForASaveHoldingTheFileAndChargesWhatItSaved)
{
    schedule({kNov1, "1st Instalment"});
    DBCalls::settings().gLastSchedPay = 0;
    bool ended = false;
    // Held in an optional outside the block so that the run can start while the save is open and
    // live on after it. `ended` is declared earlier and so outlives the run that refers to it.
    std::optional<Financials::DueChargesApart> apart;
    {
        // A window's save holds the file while the run starts; the run's thread waits for it.
        Db::Transaction save(db());
        schedule({kNov10, "Signed meanwhile"});
        apart.emplace([&ended] { ended = true; });
        // The refusal comes while the save still holds the file, so the busy mark is set from the
        // start of the run and not when its charging begins.
        EXPECT_FALSE(Financials::postduecharges()) << "a run is in progress";
        save.commit();
    }
    EXPECT_FALSE(Db::inTransaction()) << "the run's transaction is not the windows'";
    runLoopUntil(ended);
    ASSERT_TRUE(ended);
    // The second row became visible to the run's own connection only with the commit, so its mark
    // shows that the schedule was read after the wait.
    EXPECT_EQ(marks(), QStringList({"1st Instalment " + m_now, "Signed meanwhile " + m_now}));
    EXPECT_EQ(orderCount(), 2);
    EXPECT_EQ(postedTotal(), Db::Currency());
    EXPECT_EQ(lastSchedPay(), "45611");
    EXPECT_EQ(DBCalls::settings().gLastSchedPay, 45611) << "the login's own settings";
    EXPECT_TRUE(dialogs().messages().isEmpty());
    EXPECT_TRUE(Financials::postduecharges()) << "the busy mark was cleared";
    EXPECT_EQ(orderCount(), 2);
}

TEST_F(DueChargesTest, ACallDuringARunApartIsServedByOneRepeat)
{
    schedule({kNov1, "1st Instalment"});
    int reloads = 0;
    Financials::setWindowsReloader([&reloads] { ++reloads; });
    bool ended = false;
    Financials::DueChargesApart apart([&ended] { ended = true; });
    // A contract signed while the run goes, with a down payment due today.
    schedule({kToday, "Down Payment"});
    EXPECT_FALSE(Financials::postduecharges());
    Financials::setChargesOwed();
    runLoopUntil(ended);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(Financials::chargesOwed());
    EXPECT_EQ(marks(), QStringList({"1st Instalment " + m_now, "Down Payment " + m_now}));
    EXPECT_EQ(orderCount(), 2);
    EXPECT_EQ(postedTotal(), Db::Currency());
    EXPECT_EQ(reloads, 0) << "the day's run reloads the windows itself";
}
