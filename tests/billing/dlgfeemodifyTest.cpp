// The coverage and schedule editor, shown for real on the contract school (today Friday
// 15 November 2024, weeks from Sunday): its calendar, its three lists, OK with a clash, a
// failure and an unchanged schedule, and the question on closing.
#include "billing/ui/dlgfeemodify.h"

#include "lists/mLocale.h"
#include "platform/calendar/ui/CoverageCalendar.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/billing/CoverageEditorFixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {
// The colour expected on a day that the contract's periods cover.
const QColor kGreen(0, 255, 0);
// The colour expected on a day when a member trained and no contract covered it.
const QColor kRed(255, 0, 0);
} // namespace

// Reads the editor through the data behind its widgets: the calendar's day records for colours,
// marks and captions, and the grids' row texts for the three lists. Tests either change stored
// rows before open() or change editor->schedule() in memory afterwards. In the second case they
// call markChanged() and, where the display is checked, repaintSchedule(), because the schedule
// itself does neither.
class dlgfeemodifyTest : public CoverageEditorFixture
{
protected:
    const CalendarDays& days() const { return editor->calendar()->days(); }
    Grid& list(const char* name) const { return control<GridView>(*editor, name)->grid(); }
    QStringList texts(const char* name) const
    {
        QStringList out;
        Grid& grid = list(name);
        for (int row = 0; row < grid.rowCount(); ++row)
            out << grid.rowText(row);
        return out;
    }
    static QString shortDate(const QDate& day)
    {
        // Expected dates go through the same Short Date format as the lists, so the tests do not
        // depend on how that format spells a day.
        return Db::jetFormat(day, QStringLiteral("Short Date")).toString();
    }
    void clickRow(const char* name, int row)
    {
        GridView* view = control<GridView>(*editor, name);
        // Done first because the point to click is taken from the view's own row positions.
        view->grid().flushView();
        const QRect rect = view->visualRect(view->grid().itemModel()->indexOfRow(row, 0));
        // The click goes to the viewport, which is where an item view takes its mouse events and
        // what visualRect() measures from.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

TEST_F(dlgfeemodifyTest, ShowsTheContractOnItsCalendarAndInItsLists)
{
    open(s->monthly);
    EXPECT_EQ(editor->windowTitle(), "Adult program (Monthly)");
    const CoverageCalendar& calendar = *editor->calendar();
    // 1 to 30 November: from Sunday 27 October less a day, to 4 December.
    EXPECT_EQ(calendar.firstDisplayedDay(), QDate(2024, 10, 26));
    // Four days after the last day of cover, 30 November.
    EXPECT_EQ(calendar.lastDisplayedDay(), QDate(2024, 12, 4));
    EXPECT_EQ(calendar.currentDay(), QDate(2024, 11, 15)) << "today";
    EXPECT_EQ(days().coverColour(QDate(2024, 11, 1)), kGreen);
    EXPECT_EQ(days().coverColour(QDate(2024, 11, 30)), kGreen);
    // Cover includes its last day and stops there: the 30th is green and the 1st has no colour at
    // all.
    EXPECT_FALSE(days().coverColour(QDate(2024, 12, 1)).isValid());
    EXPECT_EQ(days().mark(QDate(2024, 11, 20)), DayMark::PaymentDue);
    EXPECT_EQ(days().caption(QDate(2024, 11, 20)), "$45.00 instalment");
    EXPECT_EQ(days().tip(QDate(2024, 11, 20)), "1st Instalment");
    EXPECT_EQ(days().mark(QDate(2024, 10, 26)), DayMark::Past);
    EXPECT_EQ(days().mark(QDate(2024, 11, 14)), DayMark::Past);
    EXPECT_EQ(days().mark(QDate(2024, 11, 15)), DayMark::None) << "today is not past";
    // A session already attended on the 13th turns the plain past mark into the attended one.
    EXPECT_EQ(days().mark(QDate(2024, 11, 13)), DayMark::AttendedOnPastDay);

    EXPECT_EQ(texts("tlstPeriods"), QStringList{"Nov 1 2024 - Nov 30 2024"});
    EXPECT_EQ(texts("tlstpayments"), QStringList{shortDate(QDate(2024, 11, 20)) + " : $45.00"});
    EXPECT_TRUE(texts("tlstUncoveredDates").isEmpty());
    EXPECT_FALSE(control<GridView>(*editor, "tlstUncoveredDates")->isEnabled());
    EXPECT_EQ(control<QLabel>(*editor, "lbluncovered")->text(), "Uncovered Sessions:");
    // Loading and painting the schedule must not count as a change, or closing an untouched editor
    // would ask about saving.
    EXPECT_FALSE(editor->changed());
}

TEST_F(dlgfeemodifyTest, TheDisplayedRangeOfAnOldContractEndsOnItsLastDay)
{
    const QString old = contract(s->adults, {s->anna}, QStringLiteral("Old"), QDate(2005, 3, 1),
                                 QDate(2005, 3, 31));
    charge(old, QDate(2005, 5, 15), QStringLiteral("1st Instalment"), money("50"), false);
    open(old);
    // 1 March 2005 is a Tuesday. The display begins on Saturday 19 February, the day before a
    // Sunday and more than a week ahead of the cover.
    EXPECT_EQ(editor->calendar()->firstDisplayedDay(), QDate(2005, 2, 19));
    // The payment of 15 May falls after the cover ends on 31 March, so the range runs to four days
    // after the payment.
    EXPECT_EQ(editor->calendar()->lastDisplayedDay(), QDate(2005, 5, 19));
    // Today lies years beyond this range, so the calendar settles on its last day instead.
    EXPECT_EQ(editor->calendar()->currentDay(), QDate(2005, 5, 19));
    EXPECT_EQ(days().mark(QDate(2005, 5, 15)), DayMark::Past) << "a past payment day";
    EXPECT_EQ(days().caption(QDate(2005, 5, 15)), "$50.00 instalment") << "keeps its caption";
    EXPECT_EQ(days().tip(QDate(2005, 5, 15)), "1st Instalment");
}

// Anna's monthly contract is cut to start on 5 November; her yearly one to start on
// 10 September. She trains on a payment day, on future days, twice on 4 November and on the
// 2nd of September, which no contract covers now.
TEST_F(dlgfeemodifyTest, AttendedDaysAreMarkedAndTheUncoveredOnesListedOnce)
{
    // Loaded only to learn the key of the stored period, which changeCover() needs. The editor
    // opened later reads the rows for itself.
    const CoverageSchedule yearly = [&] {
        CoverageSchedule loaded;
        loaded.load(s->yearly);
        return loaded;
    }();
    changeCover(yearly.periods[0].coveragek, QDate(2024, 9, 10), QDate(2024, 10, 31));
    CoverageSchedule monthly;
    monthly.load(s->monthly);
    changeCover(monthly.periods[0].coveragek, QDate(2024, 11, 5), QDate(2024, 11, 30));
    attend(s->anna, s->monday, QDate(2024, 11, 4));
    attend(s->anna, s->wednesday, QDate(2024, 11, 4));
    attend(s->anna, s->wednesday, QDate(2024, 11, 20));
    attend(s->anna, s->wednesday, QDate(2024, 11, 27));
    attend(s->anna, s->wednesday, QDate(2024, 9, 11)); // the yearly contract covers it
    attend(s->ben, s->wednesday, QDate(2024, 11, 6));  // not a member of this contract

    // Opened after all the changes above, so the editor loads the shortened periods and the new
    // sessions.
    open(s->monthly);
    // A session adds to what the day already was: the 20th is a payment day, the 27th a plain
    // future day and the 13th a past one, and each has its own attended mark.
    EXPECT_EQ(days().mark(QDate(2024, 11, 20)), DayMark::AttendedOnPaymentDay);
    EXPECT_EQ(days().mark(QDate(2024, 11, 27)), DayMark::Attended);
    EXPECT_EQ(days().mark(QDate(2024, 11, 13)), DayMark::AttendedOnPastDay);
    EXPECT_EQ(days().mark(QDate(2024, 11, 4)), DayMark::AttendedOnPastDay);
    // Ben trained on the 6th but is not in this contract, so the day stays an ordinary past one.
    EXPECT_EQ(days().mark(QDate(2024, 11, 6)), DayMark::Past);
    EXPECT_EQ(days().alertColour(QDate(2024, 11, 4)), kRed);
    EXPECT_FALSE(days().alertColour(QDate(2024, 11, 13)).isValid());
    // 11 September is left out because the yearly contract covers it from the 10th. 4 November
    // comes one day before the monthly cover starts and is listed once, although Anna trained
    // twice that day.
    EXPECT_EQ(texts("tlstUncoveredDates"),
              (QStringList{shortDate(QDate(2024, 9, 2)), shortDate(QDate(2024, 11, 4))}));
    EXPECT_TRUE(control<GridView>(*editor, "tlstUncoveredDates")->isEnabled());

    // A period removed since loading covers nothing.
    editor->schedule().periods[0].deleted = true;
    // The flag was set in memory only, so the lists and day colours are worked out again here. The
    // 13th loses its green and turns red, since no other contract covers it.
    editor->repaintSchedule();
    EXPECT_TRUE(texts("tlstPeriods").isEmpty());
    EXPECT_FALSE(days().coverColour(QDate(2024, 11, 13)).isValid());
    EXPECT_EQ(days().alertColour(QDate(2024, 11, 13)), kRed);
}

TEST_F(dlgfeemodifyTest, AListClickMovesTheCalendarToTheDayWhenItIsShown)
{
    attend(s->anna, s->wednesday, QDate(2024, 8, 28)); // before the requirement: not listed
    CoverageSchedule yearly;
    yearly.load(s->yearly);
    changeCover(yearly.periods[0].coveragek, QDate(2024, 9, 10), QDate(2024, 10, 31));
    open(s->monthly);
    // 2 September is uncovered because the yearly contract now starts on the 10th.
    ASSERT_EQ(texts("tlstUncoveredDates"), QStringList{shortDate(QDate(2024, 9, 2))});
    clickRow("tlstpayments", 0);
    EXPECT_EQ(editor->calendar()->currentDay(), QDate(2024, 11, 20));
    clickRow("tlstPeriods", 0);
    EXPECT_EQ(editor->calendar()->currentDay(), QDate(2024, 11, 1));
    // The calendar begins on 26 October, so a day in September cannot be moved to and the current
    // day stays where the previous click put it.
    clickRow("tlstUncoveredDates", 0);
    EXPECT_EQ(editor->calendar()->currentDay(), QDate(2024, 11, 1)) << "2 September is not shown";
}

TEST_F(dlgfeemodifyTest, OkWithAClashSaysWithWhatAndKeepsTheEditorOpenWithItsChanges)
{
    open(s->monthly);
    // 31 October is the last day of Anna's yearly contract, so a single shared day is enough for a
    // clash. The message names that contract by its start, 1 September.
    editor->schedule().periods[0].startdate = QDate(2024, 10, 31);
    editor->markChanged();
    editor->repaintSchedule();
    // Taken after the edit in memory and before OK, so the comparison at the end shows that the
    // refused save wrote nothing.
    const QStringList before = stored();
    click(*editor, "OKButton");
    EXPECT_TRUE(dialogs().wasAsked("Clash with another contract"));
    EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("Clashes with ") + shortDate(QDate(2024, 9, 1))));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->changed());
    EXPECT_EQ(editor->schedule().periods[0].startdate, QDate(2024, 10, 31));
    EXPECT_EQ(stored(), before);
}

TEST_F(dlgfeemodifyTest, LoadThenOkStoresEachUnchargedRowOnce)
{
    // Unpaid rows for yesterday, today and tomorrow, beside the one already due on the 20th. The
    // save must bring back every one of them, past or not, without dropping or doubling any.
    charge(s->monthly, QDate(2024, 11, 14), QStringLiteral("Down Payment"), money("10"), false);
    charge(s->monthly, QDate(2024, 11, 15), QStringLiteral("2nd Instalment"), money("20"), false);
    charge(s->monthly, QDate(2024, 11, 16), QStringLiteral("3rd Instalment"), money("30"), false);
    // Read from the database before the editor opens, so it does not depend on what the editor
    // loads.
    const QStringList pending = pendingOf(s->monthly);
    open(s->monthly);
    click(*editor, "OKButton");
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_EQ(pendingOf(s->monthly), pending);
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

TEST_F(dlgfeemodifyTest, AFailureMidSaveIsReportedAndChangesNothing)
{
    open(s->monthly);
    // The empty key marks a period that is not stored yet. Together with the cleared payments, the
    // save has both something to add and something to remove.
    editor->schedule().periods.append({QString(), QDate(2024, 12, 10), QDate(2024, 12, 20)});
    editor->schedule().payments.clear();
    editor->markChanged();
    const QStringList before = stored();
    // The failure strikes once the writing is under way, so the rows can match the earlier
    // snapshot only if the save is undone as a whole.
    db().failStatement(4); // two clash queries, then the writing
    click(*editor, "OKButton");
    db().clearFailure();
    EXPECT_TRUE(dialogs().wasAsked("Changes Not Saved"));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->changed());
    EXPECT_EQ(stored(), before);
    // The second OK succeeds without any new edit, which shows that the failed save kept the
    // changes in the editor.
    click(*editor, "OKButton");
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(pendingOf(s->monthly).isEmpty());
}

TEST_F(dlgfeemodifyTest, ClosingWithChangesAsksFirst)
{
    struct Case
    {
        const char* name;
        bool changed;
        Dialogs::Button answer;
        bool asked;
        bool open;
        bool saved;
    };
    // Yes comes last because it empties the stored payments, and the cases before it expect them
    // to be there still.
    const Case cases[] = {
        {"nothing changed", false, Dialogs::NoButton, false, false, false},
        {"Cancel keeps it open", true, Dialogs::Cancel, true, true, false},
        {"No closes without saving", true, Dialogs::No, true, false, false},
        {"Yes saves and closes", true, Dialogs::Yes, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs().clear();
        open(s->monthly);
        // Cleared in every case, even the unchanged one, so a save that should not happen would
        // show as missing payments. Without markChanged() the editor does not see the edit and
        // asks nothing.
        editor->schedule().payments.clear();
        if (c.changed)
            editor->markChanged();
        // An answer is supplied only where the question is expected, and before close(), which
        // asks it.
        if (c.asked)
            dialogs().answer(c.answer);
        editor->close();
        EXPECT_EQ(dialogs().wasAsked("Save Changes?"), c.asked);
        EXPECT_EQ(editor->isVisible(), c.open);
        EXPECT_EQ(pendingOf(s->monthly).isEmpty(), c.saved);
        if (c.saved) {
            EXPECT_FALSE(editor->changed()) << "a save clears the flag";
        }
    }
}

TEST_F(dlgfeemodifyTest, CancelClosesWithoutAskingOrSaving)
{
    open(s->monthly);
    editor->schedule().payments.clear();
    editor->markChanged();
    click(*editor, "CancelButton");
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(dialogs().messages().isEmpty());
    // Cancel drops the flag along with the changes, so closing has nothing left to ask about.
    EXPECT_FALSE(editor->changed());
    EXPECT_EQ(pendingOf(s->monthly).size(), 1);
}

TEST_F(dlgfeemodifyTest, TheSharedEditorOpensOnlyAContractItFinds)
{
    dlgfeemodify& shared = dlgfeemodify::shared();
    EXPECT_EQ(&dlgfeemodify::shared(), &shared);
    QWidget owner;
    // The call returns straight after the message without showing the editor, so nothing has to be
    // queued to close it.
    dlgfeemodify::editContract(QStringLiteral("HQ.999"), &owner);
    EXPECT_TRUE(dialogs().wasAsked("Contract Not Found"));
    EXPECT_FALSE(shared.isVisible());
    EXPECT_FALSE(control<QPushButton>(shared, "OKButton")->isEnabled());

    bool shown = false;
    // Queued before the call because editContract() holds the test until the editor is closed.
    // Cancelling from the timer is what lets it return.
    QTimer::singleShot(0, [&] {
        shown = QApplication::activeModalWidget() == &shared;
        shared.CancelButton_Click();
    });
    dlgfeemodify::editContract(s->monthly, &owner);
    EXPECT_TRUE(shown);
    // The one shared editor is given the owner passed to this call as its parent.
    EXPECT_EQ(shared.parentWidget(), &owner);
    EXPECT_EQ(shared.windowTitle(), "Adult program (Monthly)");
}
