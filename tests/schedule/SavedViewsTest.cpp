// Saved views of the schedule window: the display list saved under a name for the user, listed
// under the Views menu, applied, renamed and deleted.
#include "core/DataLinks.h"
#include "core/RoutinesUser.h"
#include "core/ui/WindowFactory.h"
#include "lists/mLocale.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/MenuCaption.h"
#include "platform/popupmenu/PopupMenu.h"
#include "platform/timetable/ui/WeekTimetable.h"
#include "schedule/ui/dlgManageViews.h"
#include "schedule/ui/dlgsaveview.h"
#include "schedule/ui/frmSched.h"
#include "tests/lists/GridPoints.h"
#include "tests/schedule/ScheduleSchool.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Drives the schedule window's saved views from the menu down to the database. A view is a row in
// the views table: the member it belongs to, a name and a spec such as "s07.12|d07.3". Tests put
// rows there with view(), which the window learns of through reloadviewmenu(), or save the display
// list through the real dialog. Commands go through the Views menu with choose(); modal dialogs
// are worked by a zero timer queued before the command that opens them. Results are read back from
// the store with rows(), from the menu with listed() and from the display list with shown().
class SavedViewsTest : public ScheduleSchool
{
protected:
    void SetUp() override
    {
        ScheduleSchool::SetUp();
        // The same key is the default owner in view(), so rows planted without an owner belong to
        // this user and show up in the menu.
        Routines::setUser(QStringLiteral("07.1"));
        mLocale::initLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // Specs in the tests refer to these keys. The key 07.99 is deliberately not among them: it
        // serves as a member who is gone and as another user.
        db().execNative("INSERT INTO Members (db, k, [Given Names], Surname, dojang) VALUES "
                        "('07', '07.12', 'Ivan', 'Petrov', 'HQ.north'), "
                        "('07', '07.14', 'Una', 'Moss', 'HQ.north')");
        db().execNative("INSERT INTO dojangs (db, k, Dojang, active) VALUES "
                        "('07', '07.3', 'Eastside', 1)");
        // Comes after the inserts, so that the reloaded lists can hold the new members and the new
        // location.
        DataLinks::reloadlists();
    }

    void TearDown() override
    {
        // The window goes first, while the database, the locale and the window registry it was
        // built on still stand; the base class takes its part down last, the reverse of SetUp.
        m_window.reset();
        closeOpenWindows();
        WindowFactory::reset();
        mLocale::reset();
        ScheduleSchool::TearDown();
    }

    frmSched& window()
    {
        // Made on first use, so a test can plant rows before the window exists. Later calls return
        // the same window, and its display list and menu carry on through the test.
        if (!m_window) {
            m_window = std::make_unique<frmSched>();
            m_window->show();
        }
        return *m_window;
    }

    void view(const char* name, const char* spec, const char* user = "07.1")
    {
        db().execNative("INSERT INTO views (db, type, memberk, name, spec) VALUES "
                        "('07', 1, ?, ?, ?)",
                        {QLatin1String(user), QLatin1String(name), QLatin1String(spec)});
        // The key contains the row's id, which exists only after the insert: id 3 gives "07.3".
        // The condition leaves the keys of earlier rows alone.
        db().execNative("UPDATE views SET k = db || '.' || id WHERE k IS NULL");
    }

    // The captions under the Views menu after "Saved Views".
    QStringList listed()
    {
        PopupMenu& bar = window().menubar();
        QStringList out;
        // Entries for saved views carry keys that start with "view."; fixed entries such as "save"
        // and "rendel" are passed over. The order is the menu's own.
        for (int i : bar.children(bar.indexOfKey(QStringLiteral("mnuViewTOP")))) {
            if (bar.keyOfIndex(i).startsWith(QLatin1String("view.")))
                out << bar.caption(i);
        }
        return out;
    }

    void choose(const QString& key)
    {
        PopupMenu& bar = window().menubar();
        // The opening is announced before the choice, as it would be for a user. The index of the
        // entry is looked up afterwards, so it is not a number from before the menu was brought up
        // to date.
        bar.aboutToOpen(bar.indexOfKey(QStringLiteral("mnuViewTOP")));
        bar.choose(bar.indexOfKey(key));
    }

    // Saves through the dialog under the typed name; true when the dialog closed.
    bool saveAs(const QString& name)
    {
        bool closed = false;
        // Queued before the command because choose() does not return while the modal dialog is
        // open; the timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* ask = qobject_cast<dlgsaveview*>(QApplication::activeModalWidget());
            // With no save dialog on screen the result stays false, the same answer as for a save
            // that was declined.
            if (!ask)
                return;
            ask->cmbname()->setEditText(name);
            ask->OKButton()->click();
            // Read before Cancel is clicked, otherwise a declined save would look like a finished
            // one. Cancel then ends the modal loop, without which choose() would not return.
            closed = !ask->isVisible();
            if (!closed)
                ask->CancelButton()->click();
        });
        choose(QStringLiteral("save"));
        return closed;
    }

    QStringList rows(const char* sql)
    {
        QStringList out;
        auto rs = db().openNative(QLatin1String(sql));
        // Takes the first column of each row as text, so a query that needs several values joins
        // them into one string, and a comparison comes back as "1" or "0".
        for (; !rs->eof(); rs->moveNext())
            out << rs->value(0).toString();
        return out;
    }

    QStringList shown()
    {
        QStringList out;
        const Grid& g = window().grid();
        for (int row = 0; row < g.rowCount(); ++row)
            out << g.rowText(row);
        return out;
    }

    std::unique_ptr<frmSched> m_window;
};

TEST_F(SavedViewsTest, TheDisplayListIsSavedInOrderUnderANameAsTyped)
{
    PopupMenu& bar = window().menubar();
    // The menu must be told it is opening before a state is read, since the state depends on what
    // is listed and saved at that moment.
    const auto enabled = [&](const char* key) {
        bar.aboutToOpen(bar.indexOfKey(QStringLiteral("mnuViewTOP")));
        return bar.isEnabled(bar.indexOfKey(QLatin1String(key)));
    };
    EXPECT_FALSE(enabled("save")) << "nothing listed to save";
    EXPECT_FALSE(enabled("rendel")) << "no saved view";
    // Index 0 means the menu has no entry of that key: with no views there is nothing for the
    // separator to set apart.
    EXPECT_EQ(bar.indexOfKey(QStringLiteral("viewsep1")), 0);
    window().add_display(QStringLiteral("07.12"), QStringLiteral("Ivan Petrov"),
                         QStringLiteral("student"));
    window().add_display(QStringLiteral("07.14"), QStringLiteral("Una Moss"),
                         QStringLiteral("student"));
    window().add_display(QStringLiteral("07.3"), QStringLiteral("Eastside"),
                         QStringLiteral("dojang"));
    // One part for each row in the order added, joined by "|": "s" for a student or "d" for a
    // location, then the key.
    EXPECT_EQ(window().displaySpec(), QStringLiteral("s07.12|s07.14|d07.3"));
    // Two views may share a name and both are listed, while the view of member 07.99 must stay out
    // of this user's menu.
    view("Mornings", "d07.3");
    view("Mornings", "s07.12");
    view("Theirs", "d07.3", "07.99");
    // The rows were written straight to the store, so the window has to be told to read them
    // again.
    window().reloadviewmenu();
    EXPECT_EQ(listed(), QStringList({"Mornings", "Mornings"}));
    EXPECT_TRUE(enabled("save"));
    EXPECT_TRUE(enabled("rendel"));

    // The apostrophe would end a quoted SQL string if the name were pasted into a statement as it
    // stands.
    EXPECT_TRUE(saveAs(QStringLiteral("Kids' classes")));
    // Packs name, spec, owner and a key check into one string; the closing "=1" says that the key
    // equals db, a dot and the id, just as view() builds it.
    EXPECT_EQ(rows("SELECT name || '=' || spec || '=' || memberk || '=' || (k = db || '.' || id) "
                   "FROM views WHERE name LIKE 'Kids%'"),
              QStringList({"Kids' classes=s07.12|s07.14|d07.3=07.1=1"}));
    // No reloadviewmenu() here: saving has to refresh the menu by itself. The new view comes first
    // because the entries are in name order.
    EXPECT_EQ(listed(), QStringList({"Kids' classes", "Mornings", "Mornings"}));
}

// Names that menus read as a separator, a heading, an access key or a shortcut are listed as they
// stand in the Views menu the window shows, and each applies its own view.
TEST_F(SavedViewsTest, ViewNamesAreListedInTheMenuAsTheyStand)
{
    // The third name holds a real tab, and the fourth two real ampersands, not one ampersand
    // already escaped for a menu.
    const char* names[] = {"-", "-Heading", "&Foo\tBar", "Tom && Jerry"};
    for (const char* name : names)
        view(name, "d07.3");
    window().reloadviewmenu();
    PopupMenu& bar = window().menubar();
    // The Qt menu can be found only by its text, so the text is compared with the label the bar
    // itself derives from the caption.
    const QString label = bar.shownCaption(bar.indexOfKey(QStringLiteral("mnuViewTOP"))).label;
    QMenu* views = nullptr;
    for (QAction* action : window().findChild<QMenuBar*>()->actions()) {
        if (action->text() == label)
            views = action->menu();
    }
    ASSERT_NE(views, nullptr);
    // Showing a QMenu announces that it is about to open, which lets the window fill it; popup()
    // does not block, and the actions can still be read once the menu is hidden.
    views->popup(QPoint(0, 0));
    views->hide();
    // What each entry after the "Saved Views" heading shows: Qt reads a single "&" as the mark
    // of an access key and a tab as the start of the shortcut column.
    QStringList shown;
    bool after = false;
    for (const QAction* action : views->actions()) {
        if (action->isSeparator()) {
            // Any separator with another text switches collecting off again. A view name taken for
            // a separator would therefore be missing from the result, along with the names after
            // it.
            after = action->text() == QLatin1String("Saved Views");
            if (after)
                continue;
        }
        if (!after)
            continue;
        QString text = action->isSeparator() ? QStringLiteral("heading: ") : QString();
        const QString whole = action->text();
        for (qsizetype i = 0; i < whole.size(); ++i) {
            // Undoes the menu's escaping as Qt would draw it: "&&Foo" gives "&Foo", "&Foo" gives
            // "Foo", and a lone "&" at the very end gives nothing. The increment inside the
            // condition steps over the mark, so the character after it is the one added.
            if (whole.at(i) == QLatin1Char('\t'))
                text += QStringLiteral(" | ");
            else if (whole.at(i) != QLatin1Char('&') || ++i < whole.size())
                text += whole.at(i);
        }
        shown << text;
    }
    // In the store's order, a tab shown as a space.
    EXPECT_EQ(shown, QStringList({"&Foo Bar", "-", "-Heading", "Tom && Jerry"}));
}

TEST_F(SavedViewsTest, OverwritingAsksFirstAndNoKeepsTheDialogOpen)
{
    view("Evenings", "d07.3");
    window().add_display(QStringLiteral("07.12"), QStringLiteral("Ivan Petrov"),
                         QStringLiteral("student"));
    struct Case
    {
        Dialogs::Button answer;
        bool closed;
        const char* spec;
    };
    // The cases share one stored row, so their order matters: No and Cancel must leave "d07.3" in
    // place, and Yes comes last because it replaces the spec with the display list, "s07.12".
    const Case cases[] = {
        {Dialogs::No, false, "d07.3"},
        {Dialogs::Cancel, true, "d07.3"},
        {Dialogs::Yes, true, "s07.12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        // Drops the questions of the previous round, so that wasAsked() below can be met only by
        // this one. The new answer has to be set before the dialog asks.
        dialogs().clear();
        dialogs().answer(c.answer);
        EXPECT_EQ(saveAs(QStringLiteral("Evenings")), c.closed);
        EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("The view 'Evenings' already exists, "
                                                      "overwrite?")));
        // A single row after each round also shows that overwriting changes the existing view and
        // adds no second one of the same name.
        EXPECT_EQ(rows("SELECT spec FROM views"), QStringList({QLatin1String(c.spec)}));
    }
    // view() writes no value to this column, so the stamp comes from the overwrite.
    EXPECT_EQ(rows("SELECT updated IS NOT NULL FROM views"), QStringList({"1"}));
    EXPECT_EQ(listed(), QStringList({"Evenings"}));
}

TEST_F(SavedViewsTest, AViewReplacesTheDisplayListAndAnEmptyOneClearsTheTimetable)
{
    // Gives the timetable a lesson at Northside, so that there is something for the empty view to
    // clear.
    classTime({.classKey = QStringLiteral("HQ.junior"), .day = 1});
    // The missing member stands in the middle of the spec, which shows that the parts after it are
    // still read.
    view("Both", "d07.3|s07.99|dHQ.north|s07.12");
    view("Nothing", "");
    window().reloadviewmenu();
    window().chooseWeek(QDate(2024, 10, 14));
    // The menu key of a view is "view." followed by its database key, which depends on the id
    // given at insertion and so is looked up by name.
    const auto key = [&](const char* name) {
        return QStringLiteral("view.") +
               db().scalarNative("SELECT k FROM views WHERE name = ?", {QLatin1String(name)})
                   .toString();
    };
    choose(key("Both"));
    // Traced through the spec: d07.3 is Eastside, s07.99 yields no row, dHQ.north is Northside and
    // s07.12 is Ivan Petrov, in that order.
    EXPECT_EQ(shown(), QStringList({"Eastside", "Northside", "Ivan Petrov"}))
        << "a member who is gone is left out";
    // Needed for the check that follows: a count of 0 after the empty view proves nothing unless
    // there were items before it.
    EXPECT_GT(window().ctMD()->itemCount(), 0);

    choose(key("Nothing"));
    EXPECT_EQ(shown(), QStringList());
    EXPECT_EQ(window().ctMD()->itemCount(), 0);
}

TEST_F(SavedViewsTest, ManagingViewsWritesRenamesAndDeletionsOnlyOnSaving)
{
    // Delta is added last, so the expected order by name differs from the order of insertion.
    view("Alpha", "d07.3");
    view("Beta", "d07.3");
    view("Gamma", "d07.3");
    view("Delta", "d07.3");
    // Runs the given steps inside the dialog's modal loop. They must close the dialog themselves,
    // or the menu command below does not return.
    const auto manage = [&](const std::function<void(dlgManageViews&)>& work) {
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<dlgManageViews*>(QApplication::activeModalWidget()))
                work(*dialog);
        });
        choose(QStringLiteral("rendel"));
    };
    // Picks the rows by name because their positions are up to the dialog, and selects two at once
    // to cover deleting several views with one key press.
    const auto deleteBetaAndGamma = [](dlgManageViews& dialog) {
        Grid& g = dialog.tlstviews()->grid();
        g.clearSelection();
        for (int row = 0; row < g.rowCount(); ++row) {
            const QString name = g.text(row, QStringLiteral("name"));
            g.setRowSelected(row, name == QLatin1String("Gamma") || name == QLatin1String("Beta"));
        }
        // The key goes straight to the list, so the test does not depend on keyboard focus;
        // sendEvent() returns after the key has been handled, and the rows can be checked right
        // away.
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(dialog.tlstviews(), &del);
    };
    const QStringList all{"Alpha", "Beta", "Delta", "Gamma"};

    // Answers the question that Cancel raises about unsaved changes; No means that the deletions
    // are dropped.
    dialogs().answer(Dialogs::No);
    manage([&](dlgManageViews& dialog) {
        deleteBetaAndGamma(dialog);
        EXPECT_EQ(rows("SELECT name FROM views ORDER BY name"), all) << "nothing before OK";
        dialog.CancelButton()->click();
    });
    EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("Do you wish to save your changes?")));
    EXPECT_EQ(rows("SELECT name FROM views ORDER BY name"), all);

    manage([&](dlgManageViews& dialog) {
        deleteBetaAndGamma(dialog);
        Grid& g = dialog.tlstviews()->grid();
        ASSERT_EQ(g.rowCount(), 2);
        // Setting the value from code stands for the typing, and the signal emitted by hand for
        // the end of the edit, at which the dialog checks the names again. Row 0 is Alpha, since
        // Alpha and Delta are left.
        g.setValue(0, QStringLiteral("name"), QStringLiteral("  "));
        emit g.cellEdited(0, 0);
        EXPECT_FALSE(dialog.OKButton()->isEnabled()) << "a blank name";
        // The spaces around the name are there to be trimmed: the store must hold "Al's". The
        // apostrophe again tests the quoting.
        g.setValue(0, QStringLiteral("name"), QStringLiteral(" Al's "));
        emit g.cellEdited(0, 0);
        ASSERT_TRUE(dialog.OKButton()->isEnabled());
        dialog.OKButton()->click();
    });
    // Deleted views keep their rows and get a stamp, so live and deleted names are told apart by
    // the deleted column.
    EXPECT_EQ(rows("SELECT name FROM views WHERE deleted IS NULL ORDER BY name"),
              QStringList({"Al's", "Delta"}));
    EXPECT_EQ(rows("SELECT name FROM views WHERE deleted IS NOT NULL ORDER BY name"),
              QStringList({"Beta", "Gamma"}))
        << "a deleted view is stamped, as every view is";
    EXPECT_EQ(listed(), QStringList({"Al's", "Delta"}));
}

// The list of views is one column as wide as the list: a name the list has room for shows
// whole, a longer one is cut at the list's edge, whole in its tip.
TEST_F(SavedViewsTest, TheViewsListShowsANameWholeWhereItHasRoom)
{
    const QString roomy = QStringLiteral("Northside Saturday Juniors");
    // Ten copies without a gap make 260 characters that still begin with the short name, so the
    // tip can be recognised by its start.
    const QString longer = roomy.repeated(10);
    view(roomy.toLatin1().constData(), "d07.3");
    view(longer.toLatin1().constData(), "d07.3");
    // A failed ASSERT inside the timer leaves the lambda only, and a timer that finds no dialog
    // checks nothing; this flag lets the test itself confirm that the dialog was reached.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<dlgManageViews*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        GridView& list = *dialog->tlstviews();
        Grid& g = list.grid();
        g.flushView();
        for (int row = 0; row < g.rowCount(); ++row) {
            const QString name = g.text(row, QStringLiteral("name"));
            SCOPED_TRACE(name.toStdString());
            // Guards the test's own premise: with a wide font or a narrow list the short name
            // would be cut as well, and the check for an empty tip would fail for the wrong
            // reason.
            ASSERT_LT(list.fontMetrics().horizontalAdvance(roomy) + 12, list.viewport()->width());
            const QString tip = GridPoints::tipOver(list, row, 0);
            if (name == roomy)
                EXPECT_EQ(tip, QString()) << "shown whole";
            else
                EXPECT_TRUE(tip.startsWith(roomy)) << "cut, whole in its tip";
        }
        dialog->CancelButton()->click();
    });
    choose(QStringLiteral("rendel"));
    EXPECT_TRUE(seen);
}

TEST_F(SavedViewsTest, AViewDeletedElsewhereRefusesOnlyTheSaveThatTouchesItAndTheListShowsTheStore)
{
    view("Alpha", "d07.3");
    view("Beta", "d07.3");
    view("Gamma", "d07.3");
    // Used three times, each time on what the round before left behind: Alpha is gone after the
    // first, Beta after the second, and the third works with Gamma and a new Delta.
    const auto manage = [&](const std::function<void(dlgManageViews&)>& work) {
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<dlgManageViews*>(QApplication::activeModalWidget()))
                work(*dialog);
        });
        choose(QStringLiteral("rendel"));
    };
    const auto names = [](dlgManageViews& dialog) {
        QStringList out;
        const Grid& g = dialog.tlstviews()->grid();
        for (int row = 0; row < g.rowCount(); ++row)
            out << g.text(row, QStringLiteral("name"));
        return out;
    };
    const auto rowOf = [](dlgManageViews& dialog, const QString& name) {
        const Grid& g = dialog.tlstviews()->grid();
        for (int row = 0; row < g.rowCount(); ++row) {
            if (g.text(row, QStringLiteral("name")) == name)
                return row;
        }
        return -1;
    };
    // Does what a user's edit does: writes the cell, then reports the edit to the dialog. A name
    // that is not listed stops the rename before any cell is touched.
    const auto rename = [&](dlgManageViews& dialog, const QString& from, const QString& to) {
        Grid& g = dialog.tlstviews()->grid();
        const int row = rowOf(dialog, from);
        ASSERT_GE(row, 0);
        g.setValue(row, QStringLiteral("name"), to);
        emit g.cellEdited(row, 0);
    };
    const auto remove = [&](dlgManageViews& dialog, const QString& name) {
        Grid& g = dialog.tlstviews()->grid();
        g.clearSelection();
        g.setRowSelected(rowOf(dialog, name), true);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(dialog.tlstviews(), &del);
    };
    // Called while the dialog is open, so the row changes after the dialog has read it. The fixed
    // value 46000 lets a later check tell this stamp from one written by the dialog.
    const auto deleteElsewhere = [&](const char* name) {
        db().execNative("UPDATE views SET deleted = 46000 WHERE name = ?", {QLatin1String(name)});
    };
    // Gives "live" for a view without a stamp, otherwise the stamp as text. The temporary byte
    // array lasts until rows() has returned, so the pointer passed to it stays valid.
    const auto stamp = [&](const char* name) {
        return rows(QStringLiteral("SELECT ifnull(deleted, 'live') FROM views WHERE name = '%1'")
                        .arg(QLatin1String(name))
                        .toLatin1()
                        .constData());
    };

    // Renamed here, deleted there: refused by the name typed, nothing written, the list as
    // stored.
    manage([&](dlgManageViews& dialog) {
        rename(dialog, QStringLiteral("Alpha"), QStringLiteral("Dawn"));
        remove(dialog, QStringLiteral("Gamma"));
        deleteElsewhere("Alpha");
        dialog.OKButton()->click();
        EXPECT_TRUE(dialog.isVisible()) << "a refused save keeps the dialog open";
        // The list was read again from the store: Alpha has gone, and Gamma is back because its
        // removal was dropped together with the refused save.
        EXPECT_EQ(names(dialog), QStringList({"Beta", "Gamma"}));
        EXPECT_FALSE(dialog.changed());
        if (dialog.changed())
            dialogs().answer(Dialogs::No); // so that Cancel closes it all the same
        dialog.CancelButton()->click();
    });
    EXPECT_EQ(dialogs().messages().last().text,
              QStringLiteral("The view \"Dawn\" was deleted elsewhere since it was shown here, "
                             "so nothing was saved."));
    EXPECT_EQ(dialogs().messages().last().icon, Dialogs::Icon::Warning);
    // Gamma itself was not in conflict, yet its deletion must not be written: a save goes through
    // whole or not at all.
    EXPECT_EQ(stamp("Gamma"), QStringList({"live"}));
    EXPECT_EQ(rows("SELECT name FROM views WHERE name = 'Dawn'"), QStringList());

    // Deleted here and there: refused the same way.
    manage([&](dlgManageViews& dialog) {
        remove(dialog, QStringLiteral("Beta"));
        deleteElsewhere("Beta");
        dialog.OKButton()->click();
        EXPECT_EQ(names(dialog), QStringList({"Gamma"}));
        if (dialog.changed())
            dialogs().answer(Dialogs::No);
        dialog.CancelButton()->click();
    });
    EXPECT_EQ(dialogs().messages().last().text,
              QStringLiteral("The view \"Beta\" was deleted elsewhere since it was shown here, "
                             "so nothing was saved."));
    EXPECT_EQ(stamp("Beta"), QStringList({"46000"})) << "the first stamp stays";

    // Left alone here, deleted there: the rest is saved.
    view("Delta", "d07.3");
    manage([&](dlgManageViews& dialog) {
        rename(dialog, QStringLiteral("Gamma"), QStringLiteral("Dusk"));
        deleteElsewhere("Delta");
        dialog.OKButton()->click();
    });
    // Delta was neither renamed nor deleted in the dialog, so its stamp from elsewhere does not
    // hold up the renaming of Gamma to Dusk.
    EXPECT_EQ(rows("SELECT name FROM views WHERE deleted IS NULL"), QStringList({"Dusk"}));
}
