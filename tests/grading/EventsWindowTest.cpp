// The grading events window: the event it opens on, stepping across years, the venue filter,
// the caption, cancelling an event, typed keys, and the openers that bring it up.
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "grading/ui/frmEvent.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "tests/grading/GradingSchool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <memory>

// Each test puts its events into the calendar table, opens a frmEvent that reads them, and then
// checks the year combo, the event rows, the title and the step buttons. The helpers split the
// work: event() writes a row and hands back its key, window() shows and fills a form, and listed()
// and current() turn the event grid into text that can be compared whole. The database and the
// recorded dialogs are shared through the base fixture, so a dialog answer has to be queued before
// the click that asks for it. Rows added after a window is filled show up only once that window
// reads again.
class EventsWindowTest : public GradingSchool
{
protected:
    // A window as the Windows menu opens it: shown, then filled.
    frmEvent* window()
    {
        // Nothing here deletes the window; GradingSchool's TearDown closes every window still
        // open.
        auto* w = new frmEvent;
        w->show();
        w->inited();
        return w;
    }
    // Returns the key of the new row, the same value that setevent() takes and that the k column
    // holds. The title is stored as the Description, which some tests use to look the key up
    // later.
    QString event(const char* title, const QDateTime& when)
    {
        return gradingEvent(QString::fromLatin1(title), when, 60);
    }
    static QStringList listed(frmEvent* w)
    {
        // Rows are collected by index from the top, so comparing the result checks the order of
        // the events as well as which ones are present.
        const Grid& g = w->tlstevents()->grid();
        QStringList rows;
        for (int row = 0; row < g.rowCount(); ++row)
            rows << g.rowText(row);
        return rows;
    }
    static QString current(frmEvent* w)
    {
        const Grid& g = w->tlstevents()->grid();
        // A negative current row means nothing is chosen; it gives an empty string rather than
        // asking the grid for the text of a row that does not exist.
        return g.currentRow() < 0 ? QString() : g.rowText(g.currentRow());
    }
    static QPushButton* button(frmEvent* w, const char* name)
    {
        // The name must equal the button's object name in the form. findChild gives null for an
        // unknown name, and callers use the result without checking it.
        return w->findChild<QPushButton*>(QLatin1String(name));
    }
};

TEST_F(EventsWindowTest, ItOpensOnTheNextEventFromTheStartOfYesterday)
{
    event("Summer grading", QDateTime({2024, 6, 1}, {10, 0}));
    event("Friday grading", QDateTime({2024, 11, 14}, {10, 0})); // yesterday
    event("Winter grading", QDateTime({2024, 12, 7}, {10, 0}));
    // Gives the calendar a second year, so the three rows expected below also show that only the
    // chosen year is listed.
    event("Old grading", QDateTime({2023, 3, 4}, {10, 0}));
    frmEvent* w = window();
    EXPECT_EQ(w->cmbyear()->currentText(), "2024");
    EXPECT_EQ(listed(w), QStringList({"Jun 01 - Summer grading @ Main hall",
                                      "Nov 14 - Friday grading @ Main hall",
                                      "Dec 07 - Winter grading @ Main hall"}));
    // June lies before the start of yesterday and is passed over; 14 November is the first event
    // on or after it, so it wins over 7 December.
    EXPECT_EQ(current(w), "Nov 14 - Friday grading @ Main hall");
    EXPECT_EQ(w->windowTitle(), "2024:Nov 14 - Friday grading @ Main hall");
    EXPECT_FALSE(w->currentevent().isEmpty());
}

TEST_F(EventsWindowTest, WithNothingUpcomingItOpensOnTheLatestYearsFirstEvent)
{
    // June is inserted before February, so opening on February shows that the first event is found
    // by date and not by the order of insertion.
    event("Spring grading", QDateTime({2006, 6, 5}, {10, 0}));
    event("Early grading", QDateTime({2006, 2, 1}, {10, 0}));
    event("Old grading", QDateTime({2005, 3, 4}, {10, 0}));
    frmEvent* w = window();
    QStringList years;
    for (int i = 0; i < w->cmbyear()->count(); ++i)
        years << w->cmbyear()->itemText(i);
    EXPECT_EQ(years, QStringList({"2006", "2005"}));
    EXPECT_EQ(current(w), "Feb 01 - Early grading @ Main hall");
    // Choosing an event by key must also rewrite the title, which is the year, a colon and the
    // text of the row.
    w->setevent(db().scalarNative("SELECT k FROM [grading calendar] WHERE Description = "
                                  "'Spring grading'")
                    .toString());
    EXPECT_EQ(w->windowTitle(), "2006:Jun 05 - Spring grading @ Main hall");
}

TEST_F(EventsWindowTest, AnEmptyCalendarLeavesBothListsEmpty)
{
    frmEvent* w = window();
    EXPECT_EQ(w->cmbyear()->count(), 0);
    EXPECT_TRUE(listed(w).isEmpty());
    // As an art or venue change sets it: not the separator alone.
    w->settitle();
    EXPECT_EQ(w->windowTitle(), "Events");
    // A disabled button ignores click(), so it is enabled by force to let the step run with no
    // event to start from. The step finds nothing and must switch the button off again.
    button(w, "cmdnext")->setEnabled(true);
    button(w, "cmdnext")->click();
    EXPECT_FALSE(button(w, "cmdnext")->isEnabled());
    button(w, "cmdCancel")->click();
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].title, "Unable to delete event");
    EXPECT_EQ(dialogs().messages()[0].text, "No event selected.");
}

TEST_F(EventsWindowTest, StepsCrossYearsAndNeverReachAnEventAtTheSameTime)
{
    event("A", QDateTime({2005, 3, 1}, {10, 0}));
    event("B", QDateTime({2005, 12, 1}, {10, 0}));
    event("C", QDateTime({2006, 1, 5}, {10, 0}));
    event("D", QDateTime({2006, 6, 5}, {10, 0}));
    const QString e = event("E", QDateTime({2006, 6, 5}, {10, 0}));
    event("Cancelled", QDateTime({2006, 3, 1}, {10, 0}));
    // The cancelled event falls between C and D, so a step that failed to skip it would stop there
    // on the way back from E. It is marked before the window opens, so the first reading already
    // leaves it out.
    db().execNative("UPDATE [grading calendar] SET cancelled = 45000 WHERE Description = "
                    "'Cancelled'");
    frmEvent* w = window();
    ASSERT_EQ(w->cmbyear()->currentText(), "2006");
    // The first three fields set the starting event and the direction; the rest are the year, the
    // row and the button states expected after one step. Where no event lies that way, the step
    // stays put and its button goes off: A backward stays on A, and D forward stays on D because E
    // is at the same time, not later.
    const struct
    {
        const char* from;
        int fromYear;
        bool forward;
        const char* year;
        const char* to;
        bool prev, next;
    } steps[] = {
        {"C", 2006, false, "2005", "Dec 01 - B @ Main hall", true, true},
        {"B", 2005, true, "2006", "Jan 05 - C @ Main hall", true, true},
        {"A", 2005, false, "2005", "Mar 01 - A @ Main hall", false, true},
        {"D", 2006, true, "2006", "Jun 05 - D @ Main hall", true, false},
        {"E", 2006, false, "2006", "Jan 05 - C @ Main hall", true, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.from) + (s.forward ? " forward" : " backward"));
        const QString key =
            db().scalarNative("SELECT k FROM [grading calendar] WHERE Description = ?",
                              {QString::fromLatin1(s.from)})
                .toString();
        // The year is set first because the list holds the events of one year only, and the event
        // has to be among them to be chosen.
        w->setyear(s.fromYear);
        w->setevent(key);
        w->stepevent(s.forward);
        EXPECT_EQ(w->cmbyear()->currentText(), s.year);
        EXPECT_EQ(current(w), s.to);
        EXPECT_EQ(button(w, "cmdprev")->isEnabled(), s.prev);
        EXPECT_EQ(button(w, "cmdnext")->isEnabled(), s.next);
    }
    // The buttons by place alone: the newest year's last event and the oldest year's first.
    w->setyear(2006);
    w->setevent(e);
    EXPECT_FALSE(button(w, "cmdnext")->isEnabled());
    EXPECT_TRUE(button(w, "cmdprev")->isEnabled());
    w->setyear(2005);
    EXPECT_FALSE(button(w, "cmdprev")->isEnabled());
    EXPECT_TRUE(button(w, "cmdnext")->isEnabled());
}

TEST_F(EventsWindowTest, CancellingNeedsAnEventWithNobodyEntered)
{
    const QString spring = event("Spring grading", QDateTime({2024, 12, 7}, {10, 0}));
    event("Summer grading", QDateTime({2024, 12, 14}, {10, 0}));
    // An entrant belongs to an event through the grading column, which holds the event's key; this
    // one row is enough to block the cancellation.
    db().execNative(
        "INSERT INTO gradings (db, k, [membership number], grading) VALUES ('HQ', 'HQ.g1', "
        "'HQ.m1', ?)",
        {spring});
    frmEvent* w = window();
    // The second window is never told to reload, so whatever changes in it comes from the
    // cancellation made in the first.
    frmEvent* other = window();
    ASSERT_EQ(current(w), "Dec 07 - Spring grading @ Main hall");

    button(w, "cmdCancel")->click();
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].title, "Cannot Cancel Event");
    // The refusal must come before any write, so the cancelled column is still null.
    EXPECT_TRUE(db().scalarNative("SELECT cancelled FROM [grading calendar] WHERE k = ?", {spring})
                    .isNull());

    // A removed entrant does not count; Cancel in the question changes nothing.
    db().execNative("UPDATE gradings SET deleted = 45000");
    // Drops the refusal recorded above, so that the count of one below is the question alone.
    dialogs().clear();
    dialogs().answer(Dialogs::Cancel);
    button(w, "cmdCancel")->click();
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].title, "Event Cancellation");
    EXPECT_EQ(listed(w).size(), 2);

    dialogs().answer(Dialogs::Ok);
    button(w, "cmdCancel")->click();
    // The cancellation stamps cancelled and updated with the same moment. The stamp is a fraction
    // compared with a rounded constant, hence the tolerance instead of equality.
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM [grading calendar] WHERE k = ? AND "
                                "abs(cancelled - 45611.6041667) < 0.0001 AND "
                                "abs(updated - 45611.6041667) < 0.0001",
                                {spring})
                  .toInt(),
              1);
    EXPECT_EQ(listed(w), QStringList({"Dec 14 - Summer grading @ Main hall"}));
    EXPECT_EQ(listed(other), QStringList({"Dec 14 - Summer grading @ Main hall"}));

    // The year's last event cancelled: the year stays here until the years are read again.
    event("Old grading", QDateTime({2023, 5, 6}, {10, 0}));
    // Makes the first window read the years again, so 2023 is already known to it when the last
    // event of 2024 is cancelled.
    w->reload_for({});
    dialogs().answer(Dialogs::Ok);
    button(w, "cmdCancel")->click();
    EXPECT_TRUE(listed(w).isEmpty());
    EXPECT_EQ(w->cmbyear()->currentText(), "2024");
    // The other window has read its years again, found no live event left in 2024 and moved to
    // 2023, while the window that cancelled stays on its emptied year.
    EXPECT_EQ(listed(other), QStringList({"May 06 - Old grading @ Main hall"}));
    w->reload_for({});
    EXPECT_EQ(w->cmbyear()->currentText(), "2023");
    EXPECT_EQ(listed(w), QStringList({"May 06 - Old grading @ Main hall"}));
}

TEST_F(EventsWindowTest, TheVenueFilterMatchesKeysExactly)
{
    db().execNative("INSERT INTO [Instructor Display] (instructor, dojang) VALUES "
                    "('HQ.ivan', 'HQ.north'), ('HQ.una', 'HQ.south')");
    frmEvent* w = window();
    Grid& members = w->listView()->grid();
    // The last venue differs from the first only in case, and the third is null. With the filter
    // |a|b| only the first row may show: A is another key, and null matches no list.
    const QVariant venues[] = {QStringLiteral("a"), QStringLiteral("c"), QVariant(),
                               QStringLiteral("A")};
    for (const QVariant& venue : venues)
        members.addRow(venue.isNull() ? QStringLiteral("none") : venue.toString());
    const struct
    {
        const char* filter;
        QList<bool> shown;
    } cases[] = {
        {"ALL", {true, true, true, true}},
        {"|a|b|", {true, false, false, false}},
        {"|", {false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        QList<bool> shown;
        for (int row = 0; row < 4; ++row) {
            // The venue is handed in with the row, so the text put in the grid above is only a
            // label and plays no part in the match.
            w->filtermemberrow(row, venues[row], QString::fromLatin1(c.filter));
            shown << members.isRowShown(row);
        }
        EXPECT_EQ(shown, c.shown);
    }

    // The filter text follows Show All and the venues selected.
    EXPECT_EQ(w->venuefilter(), "ALL");
    w->findChild<QCheckBox*>("chkShowAll")->setChecked(false);
    EXPECT_EQ(w->venuefilter(), "|");
    // Choosing a venue adds to the selection and does not replace it. Each key is closed by a bar,
    // so | grows to |HQ.north| and then to |HQ.north|HQ.south|.
    w->setdojang("HQ.north");
    EXPECT_EQ(w->venuefilter(), "|HQ.north|");
    w->setdojang("HQ.south");
    EXPECT_EQ(w->venuefilter(), "|HQ.north|HQ.south|");
}

TEST_F(EventsWindowTest, TypedCharactersAreSwallowedWhileArrowsMove)
{
    event("A", QDateTime({2024, 12, 1}, {10, 0}));
    event("B", QDateTime({2024, 12, 8}, {10, 0}));
    frmEvent* w = window();
    GridView* events = w->tlstevents();
    events->setFocus();
    ASSERT_EQ(current(w), "Dec 01 - A @ Main hall");
    // A letter, a digit and a space are all tried, since none of them may move the current row;
    // the arrow key below still must, and the title has to follow it.
    QTest::keyClicks(events, "b2 ");
    QTest::keyClick(w->cmbyear(), Qt::Key_1);
    EXPECT_EQ(current(w), "Dec 01 - A @ Main hall");
    EXPECT_EQ(w->cmbyear()->currentText(), "2024");
    QTest::keyClick(events, Qt::Key_Down);
    EXPECT_EQ(current(w), "Dec 08 - B @ Main hall");
    EXPECT_EQ(w->windowTitle(), "2024:Dec 08 - B @ Main hall");
}

TEST_F(EventsWindowTest, TheOpenerShowsTheEventAndBringsItForwardAgain)
{
    event("Spring grading", QDateTime({2006, 6, 5}, {10, 0}));
    const QString autumn = event("Autumn grading", QDateTime({2006, 10, 1}, {10, 0}));
    // Left to itself a window would open on this upcoming event, so landing on the 2006 one shows
    // that the opener's arguments were used.
    event("Next grading", QDateTime({2024, 12, 7}, {10, 0}));
    Routines::openevent(autumn, 2006, QStringLiteral("HQ.m1"));
    // The opener creates the window itself, so the test finds it through the factory's list of
    // loaded windows.
    QList<QWidget*> open = WindowFactory::loadedOfKind(EventKind);
    ASSERT_EQ(open.size(), 1);
    auto* w = qobject_cast<frmEvent*>(open.first());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->currentevent(), autumn);
    EXPECT_EQ(w->windowTitle(), "2006:Oct 01 - Autumn grading @ Main hall");
    // The same request again must reuse the loaded window, so the count stays at one.
    Routines::openevent(autumn, 2006, QStringLiteral("HQ.m1"));
    EXPECT_EQ(WindowFactory::loadedOfKind(EventKind).size(), 1);
}
