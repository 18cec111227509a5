// The signing dialog shown for real: loading a requirement, the period, the preview, the days
// out it covers, conflicts with the requirement's other contracts, what enables OK, and the save
// with its backdated question, its one transaction and the charges raised at once.
#include "billing/ui/dlgContract.h"

#include "billing/DueCharges.h"
#include "billing/Financials.h"
#include "core/DBCalls.h"
#include "core/ui/CoverageEditorOpener.h"
#include "lists/DragSource.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/db/Connection.h"
#include "platform/grid/ui/GridView.h"
#include "tests/billing/EditorDialogs.h"
#include "tests/billing/ShownWhole.h"
#include "tests/billing/SigningSchool.h"
#include "tests/support/CloseQuestionCases.h"
#include "tests/support/CountBoxCases.h"
#include "tests/support/KindStandIns.h"
#include "tests/support/StandInWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <memory>

// Drives the signing dialog through its real widgets on the data of SigningSchool, then checks
// both what the dialog shows and the rows it writes. A test first adds its payment option and days
// out; open() then loads one requirement and shows the dialog, and the helpers read its grids,
// boxes and buttons by control name. All tests share the one dialog member, so a second open()
// replaces the dialog of the step before. The database carries over between openings within a
// test, which is why the loops clear or mark the contracts of the previous round: a leftover
// contract would conflict with the next one.
class dlgContractTest : public SigningSchool
{
protected:
    // Each call makes a new dialog and then deletes the previous one through the assignment, so
    // control pointers taken from the earlier dialog must not be used after it. The requirement is
    // loaded before the dialog is shown.
    dlgContract& open(const QString& requirement)
    {
        dialog = std::make_unique<dlgContract>();
        dialog->newcontract(requirement);
        dialog->show();
        return *dialog;
    }

    Grid& list(const char* name) { return control<GridView>(*dialog, name)->grid(); }
    // Without a key the result holds each row's own text, with a key the text of that column.
    // Hidden rows are included, since the loop runs over the row count and not over what is
    // visible.
    QStringList texts(const char* name, const QString& key = {})
    {
        Grid& grid = list(name);
        QStringList out;
        for (int row = 0; row < grid.rowCount(); ++row)
            out << (key.isEmpty() ? grid.rowText(row) : grid.text(row, key));
        return out;
    }
    // Builds one line per row, such as "2024-11-15 Down Payment 100.00". The date and the amount
    // are read as typed values and formatted here, so the expectations do not depend on how the
    // grid displays them.
    QStringList preview()
    {
        Grid& grid = list("tlstDates");
        QStringList out;
        for (int row = 0; row < grid.rowCount(); ++row)
            out << grid.value(row, QStringLiteral("dbdate")).toDate().toString(Qt::ISODate) +
                       QLatin1Char(' ') + grid.text(row, QStringLiteral("description")) +
                       QLatin1Char(' ') +
                       grid.value(row, QStringLiteral("dbamount"))
                           .value<Db::Currency>()
                           .toString(2);
        return out;
    }
    void setStart(const QDate& day) { control<DateBox>(*dialog, "vfrom")->setDate(day); }
    QDate end() { return control<DateBox>(*dialog, "vto")->date(); }
    bool okEnabled() { return control<QPushButton>(*dialog, "OKButton")->isEnabled(); }
    QString okTip() { return control<QPushButton>(*dialog, "OKButton")->toolTip(); }
    QTabWidget* tabs() { return control<QTabWidget>(*dialog, "tabs"); }
    QString status() { return control<QLabel>(*dialog, "sb")->text(); }
    // The class time key is the same for each row, so the rows of a test differ only in
    // requirement, member and day.
    void daysOut(const QString& requirement, const QString& member, const QDate& day)
    {
        db().execNative("INSERT INTO [days out of contract] (contractconfigk, memberk, "
                        "classtimek, [training date]) VALUES (?, ?, 'HQ.x', ?)",
                        {requirement, member, day});
    }
    // What a signing writes, table by table.
    QStringList written()
    {
        // Each entry is a table name with its row count, such as "[order] 0". The days out belong
        // here as well because signing removes the ones it covers; equal lists before and after
        // mean that no row was added or taken away on balance.
        QStringList out;
        for (const char* table : {"[Contract]", "[Contract Members]", "[contract schedule]",
                                  "[Contract Coverage]", "[days out of contract]", "[order]"})
            out << QStringLiteral("%1 %2").arg(QLatin1String(table)).arg(count(table));
        return out;
    }

    std::unique_ptr<dlgContract> dialog;
};

TEST_F(dlgContractTest, OpensWithTheCheapestOptionTheAlignedPeriodAndThePreview)
{
    // The dearer option is added first, so finding $300.00 at index 0 shows that the choice does
    // not follow the order of insertion.
    option({"600", "100", true, 5, "100"});
    option({"300", "100", true, 2, "100"});
    open(family);
    EXPECT_EQ(dialog->windowTitle(), "Sign new Lee's family plan");
    EXPECT_EQ(texts("tlstcontractpeople"),
              QStringList({"Anna Lee (AL)", "Ben Okafor (BO)", "Chloe Park (CP)"}));
    EXPECT_EQ(cutColumns(*control<GridView>(*dialog, "tlstcontractpeople")), QStringList())
        << "the covered members are shown whole";
    EXPECT_EQ(control<QLabel>(*dialog, "lblPayer")->text(), "Anna Lee (AL)");
    EXPECT_EQ(control<QComboBox>(*dialog, "cmbpayoptions")->currentIndex(), 0);
    EXPECT_TRUE(control<QComboBox>(*dialog, "cmbpayoptions")->currentText().startsWith("$300.00"));
    // The period offered is one month with both ends counted: 15 November to 14 December, the day
    // before the same day of the next month.
    EXPECT_EQ(control<DateBox>(*dialog, "vfrom")->date(), QDate(2024, 11, 15));
    EXPECT_EQ(end(), QDate(2024, 12, 14));
    // The down payment falls on the start day and the instalments on the first of the next two
    // months. Together they make up the price: 100 + 2 x 100 = 300.
    EXPECT_EQ(preview(),
              QStringList({"2024-11-15 Down Payment 100.00", "2024-12-01 1st Instalment 100.00",
                           "2025-01-01 2nd Instalment 100.00"}));
    // Two tabs mean that nothing conflicts; a third one appears only while there are overlapping
    // contracts to list.
    EXPECT_EQ(tabs()->count(), 2);
    EXPECT_TRUE(okEnabled());

    // The month is kept when the start moves: from 10 January the period runs to 9 February.
    setStart(QDate(2025, 1, 10));
    EXPECT_EQ(end(), QDate(2025, 2, 9)) << "moving the start moves the end";
}

TEST_F(dlgContractTest, OkNeedsATypeAnOptionMembersAndAStartNoLaterThanTheEnd)
{
    option({"300", "100", true, 2, "100"});
    open(family);
    ASSERT_TRUE(okEnabled());
    // The default start is 15 November, so this end is the nearest one that makes the period
    // invalid. The same day for both ends, tried next, is the shortest period allowed.
    control<DateBox>(*dialog, "vto")->setDate(QDate(2024, 11, 14));
    EXPECT_FALSE(okEnabled()) << "end before start";
    EXPECT_TRUE(okTip().contains(QStringLiteral("Contract Period"))) << okTip().toStdString();
    control<DateBox>(*dialog, "vto")->setDate(QDate(2024, 11, 15));
    EXPECT_TRUE(okEnabled()) << "a one-day period";

    // A value in the deleted column takes the type out of use. The dialog is opened again so that
    // it loads the requirement with its type gone.
    db().execNative("UPDATE [Contract Type] SET deleted = 45000");
    open(family);
    EXPECT_FALSE(okEnabled()) << "the requirement's type was deleted";
    EXPECT_TRUE(okTip().contains(QStringLiteral("Contract Type"))) << okTip().toStdString();

    // The type is restored before the options are deleted, so that the missing payment option
    // alone keeps OK disabled and is what the tip names.
    db().execNative("UPDATE [Contract Type] SET deleted = NULL");
    db().execNative("UPDATE [contract type bill options] SET deleted = 45000");
    open(family);
    // The instalments are worked out from the chosen option, so without one the preview has no
    // rows.
    EXPECT_EQ(texts("tlstDates"), QStringList());
    EXPECT_FALSE(okEnabled()) << "no payment option";
    EXPECT_TRUE(okTip().contains(QStringLiteral("Payment Option"))) << okTip().toStdString();
}

TEST_F(dlgContractTest, DaysOutInThePeriodAreMarkedCoveredAndHiddenUnlessAllAreShown)
{
    option({"300", "100", true, 2, "100"});
    const School& s = school();
    // The default period ends on 14 December, so these two days lie on either side of its last
    // day: the first is covered, the second is not.
    daysOut(family, s.ben, QDate(2024, 12, 14));
    daysOut(family, s.ben, QDate(2024, 12, 15));
    open(family);
    Grid& days = list("tlstUncoveredDates");
    ASSERT_EQ(days.rowCount(), 2);
    EXPECT_EQ(texts("tlstUncoveredDates", QStringLiteral("covered")), QStringList({"Yes", ""}));
    EXPECT_TRUE(days.cell(0, QStringLiteral("date")).style().bold.value_or(false));
    EXPECT_FALSE(days.isRowShown(0)) << "a covered day hides";
    EXPECT_TRUE(days.isRowShown(1));
    // The label is red while at least one listed day lies outside the period, and black once the
    // period takes in all of them.
    EXPECT_EQ(control<QLabel>(*dialog, "lbluncovered")->palette().color(QPalette::WindowText),
              QColor(255, 0, 0));
    click(*dialog, "chkShowAll");
    EXPECT_TRUE(days.isRowShown(0));

    // A double click starts the period on the day of that row, here 15 December. The day before
    // then falls outside the period, so the two marks change places.
    emit control<GridView>(*dialog, "tlstUncoveredDates")->rowDoubleClicked(1, 0);
    EXPECT_EQ(control<DateBox>(*dialog, "vfrom")->date(), QDate(2024, 12, 15));
    EXPECT_EQ(texts("tlstUncoveredDates", QStringLiteral("covered")), QStringList({"", "Yes"}));
    // From 1 December the period runs to the end of that month and takes in both the 14th and the
    // 15th.
    control<DateBox>(*dialog, "vfrom")->setDate(QDate(2024, 12, 1));
    EXPECT_EQ(control<QLabel>(*dialog, "lbluncovered")->palette().color(QPalette::WindowText),
              QColor(0, 0, 0))
        << "every day is covered";
}

TEST_F(dlgContractTest, CoverageMeetingThePeriodOnEitherEndConflictsUntilItIsMovedAway)
{
    option({"300", "100", true, 2, "100"});
    const School& s = school();
    open(s.adults); // the monthly contract covers 1 to 30 November
    // The default period from 15 November to 14 December shares the second half of November with
    // the monthly contract.
    EXPECT_EQ(texts("tlstConflicting"),
              QStringList({"Starting on 01-Nov-24, ending on 30-Nov-24"}));
    EXPECT_EQ(tabs()->count(), 3);
    EXPECT_EQ(tabs()->tabText(2), "&Conflicting Contracts");
    // The dialog turns to the conflicts by itself, since the test has not touched the tabs. When
    // the conflict goes, the tab is removed and the first one becomes current again.
    EXPECT_EQ(tabs()->currentIndex(), 2) << "the conflicts are shown";
    EXPECT_EQ(status(), "Overlaps an existing contract");
    EXPECT_TRUE(control<QLabel>(*dialog, "sb")->font().bold());
    EXPECT_FALSE(okEnabled());

    // The monthly coverage ends on 30 November, so a start on the next day leaves no shared day.
    setStart(QDate(2024, 12, 1));
    EXPECT_EQ(tabs()->count(), 2) << "coverage ending the day before";
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(okEnabled());
    // One shared day is enough for a conflict, because both the coverage and the period include
    // their last and first days.
    setStart(QDate(2024, 11, 30));
    EXPECT_EQ(texts("tlstConflicting", QStringLiteral("contractk")), QStringList{s.monthly})
        << "coverage ending on the start day";
    setStart(QDate(2024, 8, 1)); // ends 31 August, the day before the yearly contract starts
    EXPECT_EQ(tabs()->count(), 2);
    // The end alone is moved here, onto the first day of the yearly coverage, to test the other
    // edge: 1 September is then in both.
    control<DateBox>(*dialog, "vto")->setDate(QDate(2024, 9, 1));
    EXPECT_EQ(texts("tlstConflicting", QStringLiteral("contractk")), QStringList{s.yearly})
        << "coverage starting on the end day";

    // The user moves the yearly coverage out of the way in the coverage editor.
    QStringList opened;
    // The opener takes the place of the real coverage editor and gets the contract's key and the
    // dialog as owner. It captures the local list by reference, so it may only be called while
    // this test runs.
    Routines::setCoverageEditorOpener([&](const QString& contract, QWidget* owner) {
        opened << contract;
        EXPECT_EQ(owner, dialog.get());
        // The period ends on 1 September, so coverage that starts on the 2nd no longer shares a
        // day with it.
        db().execNative("UPDATE [Contract Coverage] SET StartDate = ? WHERE contractk = ?",
                        {QDate(2024, 9, 2), contract});
    });
    emit control<GridView>(*dialog, "tlstConflicting")->rowDoubleClicked(0, 0);
    EXPECT_EQ(opened, QStringList{s.yearly});
    // No control of the dialog is touched after the double click, so the cleared conflict shows
    // that the dialog looks for conflicts again when the editor returns.
    EXPECT_EQ(tabs()->count(), 2);
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(okEnabled());
}

TEST_F(dlgContractTest, OkWritesTheContractItsMembersChargesAndCoverageAndChargesTheDownPayment)
{
    const QString bill = option({"300", "100", true, 2, "100"});
    const School& s = school();
    daysOut(family, s.ben, QDate(2024, 11, 15));   // the start day
    daysOut(family, s.chloe, QDate(2024, 12, 14)); // the end day
    daysOut(family, s.ben, QDate(2024, 12, 15));   // the day after
    daysOut(s.adults, s.ben, QDate(2024, 11, 20)); // another requirement
    open(family);
    click(*dialog, "OKButton");

    EXPECT_FALSE(dialog->isVisible());
    // The first payment is due on the day of signing and not before it, so there is no backdated
    // question and no message at all.
    EXPECT_EQ(dialogs().messages().size(), 0);
    const QString key = dialog->newContractKey();
    ASSERT_FALSE(key.isEmpty());
    // Days are stored as day numbers: 45611 is 15 November 2024 and 45640, 29 days later, is 14
    // December. The contract keeps its own copy of the requirement's and the type's descriptions
    // beside their keys.
    EXPECT_EQ(rows("SELECT db, billtok, contractconfigk, contractconfigdesc, contracttypek, "
                   "contracttypedesc, billitemk, price, startdate, enddate, active, downpayment, "
                   "StartFrom, bynuminstallments, installments, perinstallment, "
                   "paymentstartfrom, paymentday, warnbeforeend, rollover, datelock "
                   "FROM [Contract] WHERE k = ?",
                   {key}),
              QStringList{(QStringList() << "HQ" << s.anna << family << "Lee's family plan"
                                         << "HQ.type1"
                                         << "Adult training"
                                         << "HQ.fee1"
                                         << "300"
                                         << "45611"
                                         << "45640"
                                         << "1"
                                         << "100"
                                         << "0|1|1|1"
                                         << "1"
                                         << "2"
                                         << "100"
                                         << "0.0.0.0"
                                         << "1|2|-1|2|1|1"
                                         << ""
                                         << "0"
                                         << "")
                              .join('|')});
    EXPECT_EQ(
        rows("SELECT memberk FROM [Contract Members] WHERE contractk = ? ORDER BY memberk", {key}),
        QStringList({s.anna, s.ben, s.chloe}));
    // Only the row due on the day of signing, 45611, is marked as charged. The instalments of 1
    // December (45627) and 1 January (45658) are written but wait for their day.
    EXPECT_EQ(rows("SELECT ChargeOn, Description, recordAs, Amount, Charged IS NOT NULL FROM "
                   "[contract schedule] WHERE contractk = ? ORDER BY id",
                   {key}),
              QStringList({"45611|Down Payment|HQ.fee1|100|1", "45627|1st Instalment|HQ.fee1|100|0",
                           "45658|2nd Instalment|HQ.fee1|100|0"}));
    EXPECT_EQ(rows("SELECT db, StartDate, EndDate, coveragek IS NOT NULL FROM [Contract Coverage] "
                   "WHERE contractk = ?",
                   {key}),
              QStringList{"HQ|45611|45640|1"});
    // Days out are removed for the signed requirement only, from the first to the last day of the
    // period inclusive. The rows on 45611 and 45640 are gone; 45641 is one day too late, and 45616
    // lies inside the period but belongs to the other requirement.
    EXPECT_EQ(rows("SELECT memberk, [training date] FROM [days out of contract] ORDER BY 2"),
              QStringList({s.ben + "|45616", s.ben + "|45641"}));
    EXPECT_EQ(rows("SELECT [membership number], [order date] FROM [order]"),
              QStringList{s.anna + "|45611"})
        << "the down payment is an order of the payer at once";
    (void)bill;
}

TEST_F(dlgContractTest, ADayThatDoesNotExistIsRefusedAtOkAndNothingIsWritten)
{
    option({"300", "100", true, 2, "100"});
    const QStringList before = written();
    // Both boxes go through the same steps. The messages are cleared in each round, so the count
    // of one below belongs to that round's click.
    for (const char* box : {"vfrom", "vto"}) {
        SCOPED_TRACE(box);
        dialogs().clear();
        open(family);
        auto* date = control<DateBox>(*dialog, box);
        const QDate shown = date->date();
        // The 31st of November, in the box's own form.
        const QString day = QDate(2024, 11, 30).toString(date->displayFormat());
        // Neither 11 nor 2024 contains 30, so the replacement changes only the day, whatever order
        // the display format uses.
        const QString typed = QString(day).replace(QStringLiteral("30"), QStringLiteral("31"));
        date->lineEdit()->selectAll();
        // Only the digits are typed, as the box puts in its own separators. The check that follows
        // makes sure the impossible day really stands in the box before OK is tried.
        QTest::keyClicks(date->lineEdit(), QString(typed).remove(QRegularExpression("\\D")));
        ASSERT_EQ(date->text(), typed);
        // The text and the date differ at this point: the box shows the 31st while its date is
        // still the last valid one. OK therefore has to look at the text, or it would sign for a
        // day the user did not type.
        EXPECT_EQ(date->date(), shown) << "never turned into another day";
        click(*dialog, "OKButton");
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Not a date"));
        EXPECT_TRUE(dialogs().messages().first().text.contains(typed))
            << dialogs().messages().first().text.toStdString();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(written(), before);
    }
}

TEST_F(dlgContractTest, PastInstalmentsAreWrittenAndChargedOrLeftOutAsAnswered)
{
    // Instalments count from the contract start: signed from 1 September, two fall due already.
    option({"300", "0", true, 3, "100", "1.0.0.0"});
    struct Case
    {
        Dialogs::Button answer;
        QStringList charges; // the written rows: due day and whether charged
        QStringList orders;
        bool saved;
    };
    // The instalments fall on 1 October (45566), 1 November (45597) and 1 December (45627), and
    // the day of signing is 45611. Yes writes all three and charges the first two, No writes only
    // the one still to come, and Cancel gives up the save.
    const Case cases[] = {
        {Dialogs::Yes, {"45566|1", "45597|1", "45627|0"}, {"45566", "45597"}, true},
        {Dialogs::No, {"45627|0"}, {}, true},
        {Dialogs::Cancel, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        // The contract of the case before would conflict.
        db().execNative("UPDATE [Contract] SET deleted = 45000 WHERE contractconfigk = ?",
                        {family});
        // The orders raised in the Yes round would otherwise still be counted in the No round,
        // which expects none.
        db().execNative("DELETE FROM [order]");
        open(family);
        setStart(QDate(2024, 9, 1));
        dialogs().clear();
        // The answer is set before the click because the question comes up, and has to be
        // answered, while the click is still being handled.
        dialogs().answer(c.answer);
        const QStringList before = written();
        click(*dialog, "OKButton");
        ASSERT_TRUE(dialogs().wasAsked("Insert backdated payments?"));
        EXPECT_EQ(dialog->isVisible(), !c.saved);
        // After Cancel the dialog still counts as changed, so the start that was set is kept and
        // can still be signed.
        EXPECT_EQ(dialog->changed(), !c.saved);
        if (!c.saved) {
            EXPECT_EQ(written(), before) << "nothing written";
            continue;
        }
        EXPECT_EQ(rows("SELECT ChargeOn, Charged IS NOT NULL FROM [contract schedule] WHERE "
                       "contractk = ? ORDER BY ChargeOn",
                       {dialog->newContractKey()}),
                  c.charges);
        EXPECT_EQ(rows("SELECT [order date] FROM [order] ORDER BY [order date]"), c.orders)
            << "each order dated its own charge day";
        // The contract records the number of instalments agreed, not the number of rows written:
        // it is 3 after No as well, when the schedule has a single row.
        EXPECT_EQ(
            rows("SELECT installments FROM [Contract] WHERE k = ?", {dialog->newContractKey()}),
            QStringList{"3"});
    }
}

TEST_F(dlgContractTest, AFailingStatementLeavesTheDatabaseAsItWasAndTheDialogOpen)
{
    option({"300", "100", true, 2, "100"});
    // This day lies inside the period, so the save also has a day out to remove, and that removal
    // has to be undone with the rest.
    daysOut(family, school().ben, QDate(2024, 11, 20));
    // Each round lets one later statement of the save fail, from the first to the tenth. Every
    // round expects the error, so the save has to run at least ten statements; one that ran fewer
    // would succeed and fail the test.
    for (int failing = 1; failing <= 10; ++failing) {
        SCOPED_TRACE(failing);
        open(family);
        dialogs().clear();
        const QStringList before = written();
        db().failStatement(failing);
        click(*dialog, "OKButton");
        // The failure is lifted before the tables are counted, so that the test's own queries
        // cannot run into it.
        db().clearFailure();
        EXPECT_TRUE(dialogs().wasAsked("Database error"));
        EXPECT_EQ(written(), before);
        EXPECT_TRUE(dialog->isVisible());
        // The key stays empty until a contract is really stored, so a caller cannot take up one
        // that was rolled back.
        EXPECT_TRUE(dialog->newContractKey().isEmpty());
        EXPECT_FALSE(DBCalls::gConn().inTransaction());
    }
}

TEST_F(dlgContractTest, ASaveDuringAChargeRunLeavesItsChargesToThatRunsRepeat)
{
    option({"300", "100", true, 2, "100"});
    open(family);
    int reloads = 0;
    // The run in progress reloads the windows; the user signs meanwhile.
    Financials::setWindowsReloader([&] {
        // Only the first reload signs. The run may reload again when it repeats, and the counter
        // keeps that from clicking OK a second time.
        if (++reloads == 1)
            click(*dialog, "OKButton");
    });
    // The calls are nested: the run calls the reloader, which clicks OK, and the save finishes
    // inside the run. Its request for charges cannot start a second run there, so it is noted as
    // owed and the run in progress goes round once more.
    EXPECT_TRUE(Financials::postduecharges());
    EXPECT_FALSE(dialog->isVisible()) << "the save did not wait for the run";
    EXPECT_EQ(rows("SELECT Description FROM [contract schedule] WHERE contractk = ? AND Charged "
                   "IS NOT NULL",
                   {dialog->newContractKey()}),
              QStringList{"Down Payment"})
        << "charged by the run's one repeat";
    // The repeat has settled the request, so nothing is left for a later run.
    EXPECT_FALSE(Financials::chargesOwed());
}

TEST_F(dlgContractTest, MembersCannotBeRemovedHereAndTheWarningFollowsItsBox)
{
    option({"300", "100", true, 2, "100"});
    open(family);
    auto* members = control<GridView>(*dialog, "tlstcontractpeople");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // The key goes straight to the member list. The dialog answers with a message and all three
    // rows stay.
    QApplication::sendEvent(members, &press);
    EXPECT_TRUE(dialogs().wasAsked("Cannot Remove Member"));
    EXPECT_EQ(members->grid().rowCount(), 3);

    auto* warn = control<QCheckBox>(*dialog, "chkWarn");
    auto* days = control<QLineEdit>(*dialog, "Text8");
    EXPECT_FALSE(warn->isChecked());
    // The number and the check box follow each other: typing days ticks the box, and emptying the
    // field clears it again.
    days->setFocus();
    days->insert(QStringLiteral("12"));
    EXPECT_TRUE(warn->isChecked());
    days->selectAll();
    days->del();
    EXPECT_FALSE(warn->isChecked());
    // Ticking the box by hand needs a number to go with it, so the empty field gets a 0.
    warn->click();
    EXPECT_EQ(days->text(), "0");
    // The 0 is selected first so that the typed 30 replaces it.
    days->selectAll();
    days->insert(QStringLiteral("30"));
    click(*dialog, "OKButton");
    EXPECT_EQ(rows("SELECT warnbeforeend FROM [Contract] WHERE k = ?", {dialog->newContractKey()}),
              QStringList{"30"});
}

TEST_F(dlgContractTest, TheWarningDaysAreTheWholeNumberTypedFirstAndAnythingElseIsNamed)
{
    option({"300", "100", true, 2, "100"});
    // An empty box is stored as NULL, which the query below reads back as "none". "12 days" is
    // stored as 12 because the whole number stands at the beginning of the text.
    expectCountBox(
        {.caption = QStringLiteral("days before this agreement ends"),
         .open =
             [this] {
                 dialog.reset();
                 // Each opening starts without a dialog and without contracts, so a contract
                 // signed for an earlier text cannot conflict and the query below needs no key.
                 db().execNative("DELETE FROM [Contract]");
                 return control<QLineEdit>(open(family), "Text8");
             },
         .ok = [this] { click(*dialog, "OKButton"); },
         .stored =
             [this] {
                 // NULL is turned into a word so that a contract without a warning can be told
                 // from no contract at all, which gives an empty text.
                 return rows("SELECT ifnull(warnbeforeend, 'none') FROM [Contract]").join(u',');
             }},
        {{"", "none"},
         {"-1", nullptr},
         {"7.5", nullptr},
         {"1e3", nullptr},
         {"12 days", "12", "12"},
         {"3651", nullptr}},
        dialogs());
}

TEST_F(dlgContractTest, BillToTakesAMemberOnlyFromTheMemberWindows)
{
    option({"300", "100", true, 2, "100"});
    open(family);
    auto* payer = control<QLabel>(*dialog, "lblPayer");
    // Puts one member row into a list on the given window and drags it onto the payer label. The
    // drop is sent only when the label accepted the drag, as it would be with a real mouse, and
    // the result says whether it did.
    const auto dropFrom = [&](QWidget& window) {
        // The window is the list's parent and deletes it. The row is the same for both windows, so
        // the parent is the only thing by which the dialog can tell them apart.
        auto* rows = new GridView(&window);
        const int row = rows->grid().addRow(QStringLiteral("Ben"));
        rows->grid().setValue(row, QStringLiteral("is"), QStringLiteral("Student"));
        rows->grid().setValue(row, QStringLiteral("k"), school().ben);
        rows->grid().setValue(row, QStringLiteral("Firstname"), QStringLiteral("Ben"));
        rows->grid().setValue(row, QStringLiteral("lastname"), QStringLiteral("Okafor"));
        rows->grid().setCurrentRow(row);
        DragSource::set(rows);
        QMimeData data;
        // The drag data carries only the first name. The key and the full name have to come from
        // the list registered with DragSource.
        data.setText(QStringLiteral("Ben"));
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(payer, &enter);
        const bool accepted = enter.isAccepted();
        if (accepted) {
            QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(payer, &drop);
        }
        // Cleared at once, because the list belongs to a window that is gone at the end of the
        // test.
        DragSource::clear();
        return accepted;
    };

    StandInStockLibrary stock;
    EXPECT_FALSE(dropFrom(stock));
    EXPECT_EQ(dialog->payerKey(), school().anna);
    StandInMemberBrowser members;
    EXPECT_TRUE(dropFrom(members));
    EXPECT_EQ(dialog->payerKey(), school().ben);
    // The row was given no member number, so the label shows the bare name, without the initials
    // in brackets that it has for Anna.
    EXPECT_EQ(payer->text(), "Ben Okafor");
    click(*dialog, "OKButton");
    EXPECT_EQ(rows("SELECT billtok FROM [Contract] WHERE k = ?", {dialog->newContractKey()}),
              QStringList{school().ben});
}

// Cancel, Escape or the close box after the user changed something asks first: Yes signs as OK
// does, No closes writing nothing, Cancel keeps the dialog as it was. Without a change nothing
// is asked.
TEST_F(dlgContractTest, ClosingAfterAChangeAsksToSign)
{
    using namespace CloseQuestionCases;
    // The shared function has to be called by its qualified name, because the lambda has the same
    // name and hides it.
    const auto closeBy = [this](How how) {
        CloseQuestionCases::closeBy(*dialog, *control<QPushButton>(*dialog, "CancelButton"), how);
    };
    option({"300", "100", true, 2, "100"});
    for (const Case& c : everyWayAndAnswer()) {
        SCOPED_TRACE(testing::Message() << c.how << ", answer " << int(c.answer));
        // Contracts signed in earlier rounds are removed, so that they neither conflict with this
        // one nor show up in the query without a key below.
        db().execNative("DELETE FROM [Contract]");
        dialogs().clear();
        open(family);
        auto* days = control<QLineEdit>(*dialog, "Text8");
        days->setFocus();
        // This edit is the change that makes closing ask. The same number then shows whether the
        // contract was signed or, if the dialog stays, whether the edit was kept.
        days->insert(QStringLiteral("30"));
        dialogs().answer(c.answer);
        closeBy(c.how);
        EXPECT_TRUE(dialogs().wasAsked("Save changes to 'Lee's family plan'?"));
        EXPECT_EQ(dialog->isVisible(), !c.closes);
        EXPECT_EQ(rows("SELECT warnbeforeend FROM [Contract]"),
                  c.saves ? QStringList{"30"} : QStringList());
        // A dialog that closes reports Accepted only if it has signed, so its caller can tell the
        // answer Yes from No.
        if (c.closes)
            EXPECT_EQ(dialog->result(), c.saves ? QDialog::Accepted : QDialog::Rejected);
        else
            EXPECT_EQ(days->text(), "30");
    }

    // The same ways of closing are tried without a change: the dialog goes without a message and
    // no contract is written.
    db().execNative("DELETE FROM [Contract]");
    for (How how : kHows) {
        SCOPED_TRACE(testing::Message() << "unchanged, " << how);
        dialogs().clear();
        open(family);
        closeBy(how);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(dialogs().messages().isEmpty());
        EXPECT_EQ(count("[Contract]"), 0);
    }
}

// Yes on a contract OK would refuse names what is wrong and keeps the dialog.
TEST_F(dlgContractTest, YesToTheQuestionOnAPeriodEndingBeforeItStartsSaysSo)
{
    option({"300", "100", true, 2, "100"});
    const QStringList before = written();
    open(family);
    // The period now ends one day before its start on 15 November, so OK is disabled, but the
    // question on closing can still be answered with Yes.
    control<DateBox>(*dialog, "vto")->setDate(QDate(2024, 11, 14));
    dialogs().answer(Dialogs::Yes);
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialogs().wasAsked("The Contract Period must start before it ends."));
    EXPECT_EQ(written(), before);

    // The refused Yes has left the dialog open and changed, so closing asks again, and No lets it
    // go without writing.
    dialogs().answer(Dialogs::No);
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(written(), before);
}
