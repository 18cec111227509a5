// The pending payments of a coverage save against another computer working on the same
// contract: only the payments that change are written, so a change made elsewhere to another
// payment stays, and a payment charged, changed or deleted elsewhere that this save would
// rewrite or remove refuses the whole save by name, writing nothing.
#include "billing/CoverageCommands.h"
#include "billing/CoverageSave.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "tests/billing/CoverageEditorFixture.h"

#include <QAbstractButton>

namespace {

class CoveragePaymentsSaveTest : public CoverageEditorFixture
{
protected:
    void SetUp() override
    {
        CoverageEditorFixture::SetUp();
        // Besides the 1st instalment on 20 November: the 2nd and 3rd.
        charge(s->monthly, QDate(2024, 12, 20), QStringLiteral("2nd Instalment"), money("45"),
               false);
        charge(s->monthly, QDate(2025, 1, 20), QStringLiteral("3rd Instalment"), money("45"),
               false);
    }

    qint64 idOf(const char* description)
    {
        return db()
            .scalarNative("SELECT id FROM [contract schedule] WHERE contractk = ? AND "
                          "Description = ?",
                          {s->monthly, QString::fromLatin1(description)})
            .toLongLong();
    }

    // Runs the statement on the payment's row through a second connection, as another copy of
    // the program would.
    void elsewhere(const QString& sql, qint64 id)
    {
        Db::Connection other;
        other.open(db().connectionString());
        other.execNative(sql, {id});
    }

    // The contract's schedule rows: id|day serial|description|recordAs|amount|charged.
    QStringList scheduleRows()
    {
        return rows(QStringLiteral("SELECT id, CAST(ChargeOn AS INTEGER), Description, recordAs, "
                                   "Amount, Charged FROM [contract schedule] WHERE contractk = ? "
                                   "ORDER BY id"),
                    {s->monthly});
    }

    QString ledgerSum()
    {
        return db()
            .scalarNative("SELECT printf('%.2f', coalesce(sum(amt), 0)) FROM ledger WHERE "
                          "deleted IS NULL")
            .toString();
    }

    // The schedule re-planned from the 2nd instalment on: the 2nd as it was, the 3rd at 50,
    // and a 4th.
    static void replanFromTheSecond(CoverageSchedule& schedule)
    {
        CoverageCommands::findFirstPayment(schedule, QDate(2024, 12, 20));
        CoverageCommands::replacePayments(
            schedule,
            {{QDate(2024, 12, 20), money("45"), QStringLiteral("2nd Instalment"), "HQ.fee1"},
             {QDate(2025, 1, 20), money("50"), QStringLiteral("3rd Instalment"), "HQ.fee1"},
             {QDate(2025, 2, 20), money("50"), QStringLiteral("4th Instalment"), "HQ.fee1"}});
    }

    static QString shortDate(const QDate& day)
    {
        return Db::jetFormat(day, QStringLiteral("Short Date")).toString();
    }
    static QString named(const char* description, const QDate& due)
    {
        return QStringLiteral("\"%1 due %2\"").arg(QLatin1String(description), shortDate(due));
    }
};

TEST_F(CoveragePaymentsSaveTest, OnlyThePaymentsThatChangeAreWrittenAndChangesElsewhereStay)
{
    CoverageSchedule schedule;
    ASSERT_TRUE(schedule.load(s->monthly));
    replanFromTheSecond(schedule);
    const qint64 first = idOf("1st Instalment");
    const qint64 second = idOf("2nd Instalment");
    const qint64 third = idOf("3rd Instalment");
    // Meanwhile elsewhere: the 1st is charged, the 2nd is given another fee; this save leaves
    // both as they are.
    elsewhere(QStringLiteral("UPDATE [contract schedule] SET Charged = 45616 WHERE id = ?"), first);
    elsewhere(QStringLiteral("UPDATE [contract schedule] SET recordAs = 'HQ.fee2' WHERE id = ?"),
              second);
    const QStringList before = scheduleRows();

    ASSERT_EQ(CoverageSave::trySave(schedule), CoverageSave::Outcome::Saved);
    EXPECT_TRUE(dialogs().messages().isEmpty());
    QStringList expected = before;
    expected[3] = QStringLiteral("%1|%2|3rd Instalment|HQ.fee1|50|")
                      .arg(third)
                      .arg(serial(QDate(2025, 1, 20)));
    const QStringList after = scheduleRows();
    ASSERT_EQ(after.size(), 5) << after.join(u'\n').toStdString();
    expected << after[4];
    EXPECT_EQ(after, expected) << "the 3rd updated by its key, the 4th new";
    EXPECT_TRUE(after[4].endsWith(
        QStringLiteral("|%1|4th Instalment|HQ.fee1|50|").arg(serial(QDate(2025, 2, 20)))))
        << after[4].toStdString();
    EXPECT_EQ(ledgerSum(), "0.00");

    // Saved again: what is stored is what the next save finds, so nothing is written twice;
    // a payment no longer due goes by its key.
    const qint64 fourth = after[4].section(u'|', 0, 0).toLongLong();
    ASSERT_EQ(schedule.payments.size(), 4);
    EXPECT_EQ(schedule.payments[3].id.toLongLong(), fourth);
    schedule.payments.removeAt(2);
    ASSERT_EQ(CoverageSave::trySave(schedule), CoverageSave::Outcome::Saved);
    expected.removeAt(3);
    EXPECT_EQ(scheduleRows(), expected);
}

TEST_F(CoveragePaymentsSaveTest, APaymentChargedChangedOrDeletedElsewhereRefusesTheSaveByName)
{
    const QString charged = QStringLiteral("UPDATE [contract schedule] SET Charged = 45616 "
                                           "WHERE id = ?");
    const QString deleted = QStringLiteral("DELETE FROM [contract schedule] WHERE id = ?");
    struct Case
    {
        const char* what;
        QString meanwhile; // run on the 3rd instalment elsewhere
        bool dropped;      // the 3rd no longer due here, else its amount changed here
        const char* title;
        const char* said;
    };
    const Case cases[] = {
        {"charged, then changed here", charged, false, "Changes Not Saved", "was charged"},
        {"charged, then dropped here", charged, true, "Changes Not Saved", "was charged"},
        {"deleted, then changed here", deleted, false, "Changes Not Saved", "was deleted"},
        {"deleted, then dropped here", deleted, true, "Changes Not Saved", "was deleted"},
        {"its amount changed, then changed here",
         QStringLiteral("UPDATE [contract schedule] SET Amount = 40 WHERE id = ?"), false,
         "Changed Elsewhere", "its amount is no longer"},
        {"its description changed, then dropped here",
         QStringLiteral("UPDATE [contract schedule] SET Description = '3rd (agreed)' WHERE "
                        "id = ?"),
         true, "Changed Elsewhere", "its description is no longer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoverageSchedule schedule;
        ASSERT_TRUE(schedule.load(s->monthly));
        if (c.dropped) {
            schedule.payments.removeAt(2);
        } else {
            replanFromTheSecond(schedule);
        }
        schedule.periods[0].enddate = QDate(2024, 12, 31);
        const qint64 third = idOf("3rd Instalment");
        db().execNative("CREATE TEMP TABLE kept AS SELECT * FROM [contract schedule]");
        elsewhere(c.meanwhile, third);
        const QStringList before = stored();
        dialogs().clear();

        EXPECT_EQ(CoverageSave::trySave(schedule), CoverageSave::Outcome::Stale);
        ASSERT_EQ(dialogs().messages().size(), 1);
        const Dialogs::Message told = dialogs().messages().first();
        EXPECT_EQ(told.title, c.title);
        EXPECT_EQ(told.icon, Dialogs::Icon::Warning);
        EXPECT_TRUE(told.text.contains(named("3rd Instalment", QDate(2025, 1, 20))))
            << told.text.toStdString();
        EXPECT_TRUE(told.text.contains(QLatin1String(c.said))) << told.text.toStdString();
        EXPECT_EQ(stored(), before) << "nothing is written, the period's new end neither";
        EXPECT_EQ(db().transactionLevel(), 0);
        EXPECT_EQ(ledgerSum(), "0.00");

        db().execNative("DELETE FROM [contract schedule]");
        db().execNative("INSERT INTO [contract schedule] SELECT * FROM kept");
        db().execNative("DROP TABLE kept");
    }
}

// The editor open on the contract while the due-charge run charges its 1st instalment
// elsewhere: a re-plan from that instalment is refused by name, and the editor then lists the
// payments as they are stored.
TEST_F(CoveragePaymentsSaveTest,
       TheEditorRefusesAReplanOfAPaymentChargedMeanwhileAndShowsWhatIsStored)
{
    open(s->monthly);
    elsewhere(QStringLiteral("UPDATE [contract schedule] SET Charged = 45616 WHERE id = ?"),
              idOf("1st Instalment"));
    CoverageCommands::findFirstPayment(editor->schedule(), QDate(2024, 11, 20));
    editor->refillPayments(
        {{QDate(2024, 11, 25), money("30"), QStringLiteral("1st Instalment"), QString()},
         {QDate(2024, 12, 25), money("60"), QStringLiteral("2nd Instalment"), QString()}});
    const QStringList before = stored();
    control<QAbstractButton>(*editor, "OKButton")->click();

    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Warning);
    EXPECT_TRUE(dialogs().messages().first().text.contains(
        named("1st Instalment", QDate(2024, 11, 20)) + QStringLiteral(" was charged")))
        << dialogs().messages().first().text.toStdString();
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(editor->isVisible());
    Grid& payments = control<GridView>(*editor, "tlstpayments")->grid();
    QStringList shown;
    for (int row = 0; row < payments.rowCount(); ++row)
        shown << payments.rowText(row);
    EXPECT_EQ(shown, (QStringList{shortDate(QDate(2024, 12, 20)) + " : $45.00",
                                  shortDate(QDate(2025, 1, 20)) + " : $45.00"}));
    EXPECT_EQ(ledgerSum(), "0.00");
}

} // namespace
