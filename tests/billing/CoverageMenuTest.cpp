// The coverage editor's period commands, shown for real: the calendar's context menu on a
// right click, each command with the change dialog answered, deleting a period from the list,
// printing, and nothing stored before the editor's OK.
#include "billing/ui/CoverageMenu.h"

#include "platform/popupmenu/PopupMenu.h"
#include "tests/billing/CoverageEditorFixture.h"
#include "tests/support/TestValues.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

namespace {} // namespace

// Drives the editor's period commands through its real window, menu, list and dialog, and checks
// that they change the schedule in memory while the tables stay as they were until OK. A test
// starts with one contract covering 1 to 31 May 2005 and its three pending payments, already open
// in the editor. The menu and the change dialog hold up the caller while they are open, so a test
// queues its answer first and runs the command afterwards. Results are read from the period list,
// the calendar and the schedule, and compared with a snapshot of the tables where storage matters.
class CoverageMenuTest : public CoverageEditorFixture
{
protected:
    void SetUp() override
    {
        CoverageEditorFixture::SetUp();
        // The contract must be stored before the editor can load it, and the snapshot must come
        // after that, or the contract's own rows would look like a change.
        contractk = may2005();
        open(contractk);
        before = stored();
    }

    // Looked up through the editor on every call because open() replaces the editor; a reference
    // kept across open() would dangle.
    CoverageCalendar& calendar() const { return *editor->calendar(); }
    CoverageMenu& commands() const { return editor->commands(); }

    // Runs the command on the day with the dialog answered by picking `to` (and OK).
    void runTo(const char* key, const QDate& day, const QDate& to)
    {
        // Queued before run(), which does not return until the dialog closes; queued afterwards,
        // the answer would come too late.
        whenAsked([to](dlgdelayto& dialog) {
            pickDay(dialog, to);
            click(dialog, "OKButton");
        });
        commands().run(QString::fromLatin1(key), day);
        EXPECT_TRUE(wasAsked());
    }

    // The contract's periods as stored: "first..last".
    QStringList storedPeriods() const
    {
        // Loads a fresh schedule from the database instead of reading the editor's, so it tells
        // what was really written.
        CoverageSchedule loaded;
        EXPECT_TRUE(loaded.load(contractk));
        QStringList out;
        for (const CoveragePeriod& p : loaded.periods)
            out << p.startdate.toString(Qt::ISODate) + ".." + p.enddate.toString(Qt::ISODate);
        return out;
    }

    QString contractk;
    QStringList before;
};

TEST_F(CoverageMenuTest, ARightClickOnACoveredDayOffersItsCommandsAndRunsTheChosenOne)
{
    // The day is scrolled into view first, so that its rectangle lies inside the viewport that
    // receives the click.
    calendar().bringIntoView(may(10), CalendarLayout::Placement::AtTop);
    const QPoint point = calendar().layout().dayRect(may(10)).center();
    QStringList shown;
    // The menu runs its own event loop inside the mouse click below, so the code that reads it and
    // picks an entry has to be waiting as a timer beforehand.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            ADD_FAILURE() << "no menu";
            return;
        }
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                shown << action->text() + (action->isEnabled() ? "" : " (off)");
            if (action->text() == "Delay coverage from 10th May 05 to...")
                menu->setActiveAction(action);
        }
        // The Return key starts the command and with it the dialog, so the answer is queued before
        // the key press; it keeps looking on later turns until the menu has closed and the dialog
        // is active.
        whenAsked([](dlgdelayto& dialog) {
            pickDay(dialog, may(20));
            click(dialog, "OKButton");
        });
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(calendar().viewport(), Qt::RightButton, {}, point);
    EXPECT_EQ(shown, (QStringList{"Delay coverage from 10th May 05 to...",
                                  "Delay coverage and Alter Payments from 10th May 05 to...",
                                  "Change coverage start date to...", "Stretch this coverage to...",
                                  "Cut cover to start on the 10th May 05",
                                  "Cut cover to end on the 10th May 05",
                                  "Alter Payments from 10th May 05 to...",
                                  "Delete this coverage (off)", "Print..."}));
    EXPECT_TRUE(wasAsked());
    // The 22 days from 10 to 31 May move as a block to 20 May and so end on 10 June; the nine days
    // before the clicked one stay.
    EXPECT_EQ(periodTexts(), (QStringList{"May 1 2005 - May 9 2005", "May 20 2005 - Jun 10 2005"}));
    EXPECT_EQ(calendar().currentDay(), may(20));
    EXPECT_TRUE(editor->changed());
    EXPECT_EQ(stored(), before) << "nothing is written before OK";

    click(*editor, "OKButton");
    EXPECT_EQ(storedPeriods(), (QStringList{"2005-05-01..2005-05-09", "2005-05-20..2005-06-10"}));
}

TEST_F(CoverageMenuTest, TheClickedDaysFirstPaymentIsFoundOnEachRightClickAndDateChange)
{
    // On 15 April the payment of 1 April is past, so the first one is that of 1 May at index 1,
    // and 100 + 100.50 remain.
    commands().prepare(QDate(2005, 4, 15));
    EXPECT_EQ(editor->schedule().firstpayindex, 1);
    EXPECT_EQ(editor->schedule().remaining, money("200.50"));
    // The last payment is due on 1 June, so from 2 June there is none: the index is -1 and the
    // remainder zero.
    calendar().setCurrentDay(QDate(2005, 6, 2));
    EXPECT_EQ(editor->schedule().firstpayindex, -1);
    EXPECT_EQ(editor->schedule().remaining, Db::Currency());
}

TEST_F(CoverageMenuTest, EachCommandChangesThePeriodsInMemoryAndMarksTheEditorChanged)
{
    struct Case
    {
        const char* key;
        QDate day;
        QDate to; // invalid: no dialog
        QStringList periods;
        QDate current;
    };
    // Besides the plain moves, the table holds the edges: a split to an earlier day and a stretch
    // to a day inside the period change nothing, a new period from 5 June stays separate because
    // of the gap, and one from 1 June joins the period that ends on 31 May.
    const Case cases[] = {
        {"splitmovecover", may(10), may(5), {"May 1 2005 - May 31 2005"}, may(10)},
        {"movecover", may(1), QDate(2005, 7, 1), {"Jul 1 2005 - Jul 31 2005"}, QDate(2005, 7, 1)},
        {"stretchcover", may(10), may(24), {"May 1 2005 - May 31 2005"}, may(10)},
        {"stretchcover",
         may(10),
         QDate(2005, 4, 20),
         {"Apr 20 2005 - May 31 2005"},
         QDate(2005, 4, 20)},
        {"newcover",
         QDate(2005, 6, 5),
         QDate(2005, 6, 10),
         {"May 1 2005 - May 31 2005", "Jun 5 2005 - Jun 10 2005"},
         QDate(2005, 6, 5)},
        {"newcover",
         QDate(2005, 6, 1),
         QDate(2005, 6, 10),
         {"May 1 2005 - Jun 10 2005"},
         QDate(2005, 6, 1)},
        {"truncstart", may(10), {}, {"May 10 2005 - May 31 2005"}, may(10)},
        {"truncend", may(10), {}, {"May 1 2005 - May 10 2005"}, may(10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.to.toString(Qt::ISODate).toStdString());
        // A new editor loads the stored contract again, which drops the previous case's edits;
        // this works because no case clicks OK.
        open(contractk);
        // The two cut commands show no dialog, so they are run directly; runTo() would report that
        // none was shown.
        if (c.to.isValid())
            runTo(c.key, c.day, c.to);
        else
            commands().run(QString::fromLatin1(c.key), c.day);
        EXPECT_EQ(periodTexts(), c.periods);
        EXPECT_EQ(calendar().currentDay(), c.current);
        // The editor counts as changed exactly when the periods differ from the loaded ones, not
        // whenever a command has run.
        EXPECT_EQ(editor->changed(), c.periods != QStringList{"May 1 2005 - May 31 2005"});
    }
    EXPECT_EQ(stored(), before);
}

TEST_F(CoverageMenuTest, MovingFromALaterDayWithTheProposedStartChangesNothing)
{
    QDate proposed;
    whenAsked([&](dlgdelayto& dialog) {
        proposed = control<QCalendarWidget>(dialog, "vstart")->selectedDate();
        click(dialog, "OKButton");
    });
    // Run from 10 May, yet the dialog proposes 1 May, the start of the whole period; accepting
    // that is a move by no days.
    commands().run(QStringLiteral("movecover"), may(10));
    EXPECT_EQ(proposed, may(1));
    EXPECT_EQ(periodTexts(), QStringList{"May 1 2005 - May 31 2005"});
    EXPECT_FALSE(editor->changed());
}

TEST_F(CoverageMenuTest, ACancelledCommandOrAStretchInsideChangesNothingAndDoesNotRepaint)
{
    // A repaint clears the days' looks, this mark included.
    calendar().editDays().setCaption(may(3), QStringLiteral("marked"));
    whenAsked([](dlgdelayto& dialog) { click(dialog, "CancelButton"); });
    commands().run(QStringLiteral("delaycoverpay"), may(10));
    // 20 May lies within 1 to 31 May, so the stretch has nothing to add even though the dialog is
    // confirmed with OK.
    runTo("stretchcover", may(10), may(20));
    EXPECT_EQ(calendar().days().caption(may(3)), "marked");
    EXPECT_EQ(periodTexts(), QStringList{"May 1 2005 - May 31 2005"});
    EXPECT_EQ(editor->schedule().payments.size(), 3);
    EXPECT_FALSE(editor->changed());
}

TEST_F(CoverageMenuTest, CuttingTheEndKeepsTheCalendarScrolledWhereItWas)
{
    calendar().bringIntoView(may(8), CalendarLayout::Placement::AtTop);
    // Read back from the calendar instead of assuming 8 May, so the check does not depend on how
    // the calendar aligns its top row.
    const QDate visible = calendar().firstVisibleDay();
    commands().run(QStringLiteral("truncend"), may(20));
    EXPECT_EQ(calendar().firstVisibleDay(), visible);
}

TEST_F(CoverageMenuTest, AlteringCoverAndPaymentsRePlansFromTheChosenDay)
{
    // Stored before the command runs, so that the dialog has an option with this price; its fee,
    // HQ.fee2, later marks the re-planned rows.
    option("50", "HQ.fee2");
    whenAsked([](dlgdelayto& dialog) {
        pickDay(dialog, may(20));
        type(dialog, "txtinstallment", QStringLiteral("50"));
        click(dialog, "OKButton");
    });
    commands().run(QStringLiteral("delaycoverpay"), may(10));
    EXPECT_EQ(periodTexts(), (QStringList{"May 1 2005 - May 9 2005", "May 20 2005 - Jun 10 2005"}));
    EXPECT_EQ(stored(), before);
    click(*editor, "OKButton");
    // The payments before 10 May keep their date, amount and fee. The 100.50 still due from 1 June
    // is cut into 50, 50 and a last 0.5, on the 1st of each month after 20 May, and the numbering
    // goes on from the 4th.
    EXPECT_EQ(pendingOf(contractk),
              (QStringList{
                  QStringLiteral("%1|2nd Instalment|HQ.fee1|100").arg(serial(QDate(2005, 4, 1))),
                  QStringLiteral("%1|3rd Instalment|HQ.fee1|100").arg(serial(QDate(2005, 5, 1))),
                  QStringLiteral("%1|4th Instalment|HQ.fee2|50").arg(serial(QDate(2005, 6, 1))),
                  QStringLiteral("%1|5th Instalment|HQ.fee2|50").arg(serial(QDate(2005, 7, 1))),
                  QStringLiteral("%1|6th Instalment|HQ.fee2|0.5").arg(serial(QDate(2005, 8, 1)))}));
}

TEST_F(CoverageMenuTest, APaymentPlanAfterTheLastPaymentIsAppended)
{
    option("50", "HQ.fee2");
    whenAsked([](dlgdelayto& dialog) {
        // Nothing is pending after 20 June, so the amount to plan has to be typed: 60 in
        // instalments of 30 gives two payments, numbered on from the 4th.
        type(dialog, "txtnewremain", QStringLiteral("60"));
        type(dialog, "txtinstallment", QStringLiteral("30"));
        click(dialog, "OKButton");
    });
    commands().run(QStringLiteral("delaypayments"), QDate(2005, 6, 20));
    QStringList payments;
    for (const PendingPayment& p : editor->schedule().payments)
        payments << p.chargeon.toString(Qt::ISODate) + " " + p.description;
    EXPECT_EQ(payments, (QStringList{"2005-04-01 2nd Instalment", "2005-05-01 3rd Instalment",
                                     "2005-06-01 4th Instalment", "2005-07-01 5th Instalment",
                                     "2005-08-01 6th Instalment"}));
    EXPECT_TRUE(editor->changed());
}

TEST_F(CoverageMenuTest, DeletingKeepsTheLastPeriod)
{
    GridView* list = control<GridView>(*editor, "tlstPeriods");
    list->grid().setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_TRUE(dialogs().wasAsked("There must be at least one period covered by this fee"));
    EXPECT_TRUE(dialogs().wasAsked("Cannot delete"));
    EXPECT_EQ(periodTexts().size(), 1);

    // A second period is needed before the first can go; the minus key then deletes the selected
    // row just as Delete would.
    runTo("newcover", QDate(2005, 6, 5), QDate(2005, 6, 10));
    list->grid().setCurrentRow(0);
    QTest::keyClick(list, '-');
    EXPECT_EQ(periodTexts(), QStringList{"Jun 5 2005 - Jun 10 2005"});
    commands().run(QStringLiteral("deletecover"), QDate(2005, 6, 6));
    EXPECT_EQ(periodTexts(), QStringList{"Jun 5 2005 - Jun 10 2005"}) << "the last one stays";

    click(*editor, "OKButton");
    EXPECT_EQ(storedPeriods(), QStringList{"2005-06-05..2005-06-10"});
}

TEST_F(CoverageMenuTest, PrintPrintsTheDisplayedRangeUnderTheWindowsTitle)
{
    QTemporaryDir folder;
    QString docName;
    // Stands in for the printer choice, so that no dialog waits and the output goes to a PDF in a
    // folder that is removed with the test.
    commands().setPrinterChooser([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(QStringLiteral("calendar.pdf")));
        return true;
    });
    commands().run(QStringLiteral("print"), may(10));
    EXPECT_EQ(calendar().printFirst(), calendar().firstDisplayedDay());
    EXPECT_EQ(calendar().printLast(), calendar().lastDisplayedDay());
    EXPECT_EQ(calendar().printTitle(), "Adult program (Old)");
    // The range reaches beyond the cover because of the payments: four days before 1 April is 28
    // March, its week starts on Sunday the 27th, and one day earlier is the 26th; 1 June plus four
    // days is the 5th.
    EXPECT_EQ(calendar().printSubtitle(), "Mar 26 2005 - Jun 5 2005");
    EXPECT_GT(QFileInfo(folder.filePath(QStringLiteral("calendar.pdf"))).size(), 0);
    EXPECT_TRUE(dialogs().messages().isEmpty());
}
