// The pointer on the month grid: the lesson and member menus, the notes over cancelled lessons,
// double clicks, header clicks and column widths, a member's order rows, and rows dropped from
// other lists.
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "lists/cformdefault.h"
#include "lists/ui/BalloonTip.h"
#include "lists/ui/CTooltipclass.h"
#include "lists/ui/cToolTip.h"
#include "platform/base/Twips.h"
#include "platform/calendar/ui/DateCalendar.h"
#include "platform/db/Recordset.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "schedule/ui/dlgattendselect.h"
#include "schedule/ui/dlgcancelclass.h"
#include "schedule/ui/frmSched.h"
#include "tests/lists/GridPoints.h"
#include "tests/schedule/MonthPointerStandIns.h"
#include "tests/schedule/MonthSchool.h"
#include "tests/support/FailingStatements.h"

#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Equality is defaulted, so a list comparison checks wording and enabled state together; a menu
// item with the right text but the wrong state fails the test.
struct Offered
{
    QString text;
    bool enabled;
    bool operator==(const Offered&) const = default;
};

// Lets a failed comparison print readable items. Only the disabled state is marked, as in "&Run
// this Class (disabled)".
std::ostream& operator<<(std::ostream& out, const Offered& o)
{
    return out << o.text.toStdString() << (o.enabled ? "" : " (disabled)");
}

} // namespace

class MonthPointerTest : public MonthSchool
{
protected:
    void SetUp() override
    {
        MonthSchool::SetUp();
        WindowFactory::registerKind(CancelClassKind, [] { return new dlgcancelclass; });
        WindowFactory::registerKind(StudentKind, [] { return new MemberOpened; });
        WindowFactory::registerKind(PaymentKind, [] { return new TransactionOpened; });
        // These records are static and outlive a single test, so they are emptied here; otherwise
        // the size checks would count windows opened by an earlier test.
        MemberOpened::opened.clear();
        TransactionOpened::setups.clear();
        TransactionOpened::billLines.clear();
        classOf(QStringLiteral("HQ.kids"), QStringLiteral("Kids"));
        // The time is in minutes after midnight: 18 * 60 + 30 = 1110, which the grid's headers
        // show as 6:30. In October 2024 the class falls on the 7th, 14th, 21st and 28th.
        monday = weekly(QStringLiteral("HQ.kids"), 1, 18 * 60 + 30);
        anna = pupil(QStringLiteral("Anna"), QStringLiteral("Lee"));
        ben = pupil(QStringLiteral("Ben"), QStringLiteral("Okafor"));
        chloe = pupil(QStringLiteral("Chloe"), QStringLiteral("Park"));
    }

    void TearDown() override
    {
        // Windows opened through the factory are not held by the tests, so they are added to
        // m_windows before the base tear-down runs. The list's type is spelled out so that the
        // addresses of the different kinds all convert to the base pointer.
        for (const WindowKindBase* kind : std::initializer_list<const WindowKindBase*>{
                 &StudentKind, &PaymentKind, &ScheduleKind}) {
            for (QWidget* opened : WindowFactory::loadedOfKind(*kind))
                m_windows << opened;
        }
        MonthSchool::TearDown();
    }

    // October 2024, shown wide enough for every lesson's header.
    frmMonth* show()
    {
        // The 20th is a Sunday without a lesson, so a test that later finds the calendar on the
        // 14th, 21st or 28th knows that its own action moved it.
        frmMonth* w = open(QDate(2024, 10, 20));
        w->resize(2400, 600);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }

    // Writes the cancellation straight to the database, so call it before the window is shown. An
    // empty reason is allowed and has its own wording in the hover note.
    void cancelled(const QDate& day, const QString& reason)
    {
        // Counts on across calls and tests, so two cancellations never share a key within a run.
        static int next = 0;
        db().execNative("INSERT INTO [Cancelled Classes] (db, k, classtime, [when], reason) "
                        "VALUES ('HQ', ?, ?, ?, ?)",
                        {QStringLiteral("HQ.cx%1").arg(++next), monday, day, reason});
    }

    // Marks a day as a tag day of the given type. The type always uses the key HQ.tt, so one test
    // should keep to a single type name; the day's key comes from its date, for example HQ.td1014
    // for 14 October.
    void tagDay(const QDate& day, const QString& name, const QString& type)
    {
        db().execNative("INSERT OR IGNORE INTO tagtypes (db, k, name) VALUES ('HQ', 'HQ.tt', ?)",
                        {type});
        db().execNative(
            "INSERT INTO tagdays (db, k, [when], name, [type]) VALUES "
            "('HQ', ?, ?, ?, 'HQ.tt')",
            {QStringLiteral("HQ.td") + day.toString(QStringLiteral("MMdd")), day, name});
    }

    // The centre of a column's header, in the header's viewport.
    static QPoint headerPoint(frmMonth& w, int column)
    {
        // The section's viewport position already allows for horizontal scrolling, so the point
        // stays right when the grid is scrolled, provided the column is in view.
        QHeaderView* header = w.tlstMonth()->header();
        return {header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                header->viewport()->height() / 2};
    }

    // Sends one mouse event to the header and returns once it has been handled. `button` is the
    // one that caused the event and `buttons` those held down, so a plain move passes NoButton for
    // both. No matching release is sent.
    static void onHeader(frmMonth& w, QEvent::Type type, int column, Qt::MouseButton button,
                         Qt::MouseButtons buttons = Qt::NoButton)
    {
        QWidget* port = w.tlstMonth()->header()->viewport();
        const QPoint at = headerPoint(w, column);
        QMouseEvent event(type, at, port->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(port, &event);
    }

    // Runs `press` and reads the context menu it shows, choosing the item whose text starts
    // with `choose` (none: closing it).
    static QList<Offered> menuOf(const std::function<void()>& press, const QString& choose = {},
                                 const std::function<void()>& afterChoosing = {})
    {
        QList<Offered> offered;
        // Queued before the press because a context menu can hold the caller in its own event
        // loop; the timer then fires inside that loop. The lambda uses this function's locals by
        // reference, so `press` must run an event loop before it returns.
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                QAction* chosen = nullptr;
                for (QAction* action : menu->actions()) {
                    if (action->isSeparator())
                        continue;
                    // Menu texts may carry a shortcut after a tab; only the part before it is
                    // kept, so "Edit\tCtrl+E" would be compared as "Edit".
                    const QString text = action->text().section(QLatin1Char('\t'), 0, 0);
                    offered << Offered{text, action->isEnabled()};
                    if (!choose.isEmpty() && text.startsWith(choose))
                        chosen = action;
                }
                if (chosen) {
                    // Queued before the Return key is sent, since the chosen action may open a
                    // modal dialog and not come back until it closes. The callback then runs
                    // inside the dialog's loop and can answer it.
                    if (afterChoosing)
                        QTimer::singleShot(0, afterChoosing);
                    menu->setActiveAction(chosen);
                    QTest::keyClick(menu, Qt::Key_Return);
                }
            }
            // A loop rather than one close, because closing one popup can leave another active
            // beneath it.
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close(); // never leave the test waiting
        });
        press();
        return offered;
    }

    // Member keys recorded for the Monday class on that day, read from the database rather than
    // the grid. They are sorted so that two readings can be compared as text.
    QStringList attended(const QDate& day)
    {
        QStringList out;
        auto rs = db().openNative("SELECT member FROM Attendance WHERE class = ? AND [when] = ? "
                                  "ORDER BY member",
                                  {monday, day});
        for (; !rs->eof(); rs->moveNext())
            out << rs->text(QStringLiteral("member"));
        return out;
    }

    QString monday, anna, ben, chloe;
};

// --- Menus --------------------------------------------------------------------------------------

TEST_F(MonthPointerTest, ARightClickOnALessonHeaderChoosesItAndOffersWhatTheLessonAllows)
{
    struct Case
    {
        const char* state;
        std::function<void()> arrange;
        Offered offered;
    };
    // The cases run in order on one database and their rows add up: by the third case the 14th is
    // both cancelled and a tag day, and running it must still be offered as disabled.
    const Case cases[] = {
        {"running", [] {}, {QStringLiteral("&Cancel this Class..."), true}},
        {"cancelled",
         [&] { cancelled(QDate(2024, 10, 14), {}); },
         {QStringLiteral("&Run this Class"), true}},
        {"tag day",
         [&] { tagDay(QDate(2024, 10, 14), QStringLiteral("Diwali"), QStringLiteral("Festival")); },
         {QStringLiteral("&Run this Class"), false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        c.arrange();
        frmMonth* w = show();
        const int on14 = columnOf(*w, QStringLiteral("14 Mo 6:30"));
        ASSERT_GT(on14, 0);
        // Another lesson is chosen first, so finding the 14th selected afterwards shows that the
        // right click itself moved the choice.
        ListCode::selectMonthCol(w->grid(), columnOf(*w, QStringLiteral("28 Mo 6:30")));
        const QList<Offered> offered =
            menuOf([&] { onHeader(*w, QEvent::MouseButtonPress, on14, Qt::RightButton); });
        // The whole list is compared, so an extra item on the menu fails as well as a wrong one.
        EXPECT_EQ(offered, QList<Offered>({c.offered}));
        EXPECT_EQ(w->vmonth()->date(), QDate(2024, 10, 14));
        EXPECT_EQ(w->selectedLessonColumn(), on14);
    }
}

TEST_F(MonthPointerTest, CancellingFromTheHeaderCancelsThatLessonAndRunningItRestoresIt)
{
    frmMonth* w = show();
    const int on14 = columnOf(*w, QStringLiteral("14 Mo 6:30"));
    QString asked;
    menuOf([&] { onHeader(*w, QEvent::MouseButtonPress, on14, Qt::RightButton); },
           QStringLiteral("&Cancel"),
           [&] {
               // Runs while the cancel dialog is open. If no dialog came up, `asked` stays empty
               // and the title check below reports it, instead of the test crashing on a null
               // pointer.
               auto* dialog = qobject_cast<dlgcancelclass*>(QApplication::activeModalWidget());
               if (!dialog)
                   return;
               asked = dialog->windowTitle();
               dialog->OKButton()->click();
           });
    EXPECT_EQ(asked, QStringLiteral("Cancel 14 Mo 6:30?"));
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM [Cancelled Classes] WHERE classtime = ? "
                                "AND [when] = ?",
                                {monday, QDate(2024, 10, 14)})
                  .toInt(),
              1);

    // The same column number is used again, so this also relies on the cancelled lesson keeping
    // its column in the grid.
    menuOf([&] { onHeader(*w, QEvent::MouseButtonPress, on14, Qt::RightButton); },
           QStringLiteral("&Run"));
    // Counts the whole table: running the lesson again removes its cancellation row rather than
    // marking it.
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM [Cancelled Classes]").toInt(), 0);
}

TEST_F(MonthPointerTest, TheMemberMenuFollowsTheRowsSelected)
{
    frmMonth* w = show();
    GridView* view = w->tlstMonth();
    const int annaRow = rowOf(*w, QStringLiteral("Anna"));
    // Finds an item by its exact text, ampersand included. A missing item is reported as a failure
    // of its own, so it cannot pass for a disabled one.
    const auto enabled = [](const QList<Offered>& offered, const char* text) {
        for (const Offered& o : offered) {
            if (o.text == QLatin1String(text))
                return o.enabled;
        }
        ADD_FAILURE() << text << " not offered";
        return false;
    };
    struct Case
    {
        const char* where;
        QPoint at;
        bool inFamily, edit;
    };
    // The first point lies four pixels above the bottom of the viewport, which is below the rows
    // only while the window is taller than its few members need.
    const Case cases[] = {
        {"below the rows", QPoint(40, view->viewport()->height() - 4), false, false},
        {"on Anna", GridPoints::viewportPoint(*view, annaRow, 2), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // With nothing selected beforehand, the items enabled on Anna's row show that the right
        // press selects the row before the menu is built.
        w->grid().clearSelection();
        const QList<Offered> offered = menuOf([&] {
            GridPoints::mouse(*view, QEvent::MouseButtonPress, c.at, Qt::RightButton,
                              Qt::RightButton);
        });
        EXPECT_EQ(enabled(offered, "New Student in this &Family..."), c.inFamily);
        EXPECT_EQ(enabled(offered, "&Edit Student..."), c.edit);
        // The menu took over after the press, so the release is sent by hand to end it before the
        // next case presses again.
        GridPoints::mouse(*view, QEvent::MouseButtonRelease, c.at, Qt::RightButton, Qt::NoButton);
    }
}

// --- Hover --------------------------------------------------------------------------------------

TEST_F(MonthPointerTest, HoveringALessonHeaderSaysWhyItDoesNotRun)
{
    cancelled(QDate(2024, 10, 7), {});
    cancelled(QDate(2024, 10, 14), QStringLiteral("Flooded"));
    tagDay(QDate(2024, 10, 21), QStringLiteral("Diwali"), QStringLiteral("Festival"));
    frmMonth* w = show();
    struct Case
    {
        const char* header;
        bool shown;
        const char* title;
        const char* text;
    };
    // The order matters, as one note serves all headers. Moving to the 28th must hide it, going
    // back to the 7th must bring it up again, and a second move on the same header must leave it
    // showing.
    const Case cases[] = {
        {"7 Mo 6:30", true, "Cancelled Class", "(No Reason Given)"},
        {"14 Mo 6:30", true, "Cancelled Class", "Flooded"},
        {"21 Mo 6:30", true, "Festival", "Diwali"},
        {"28 Mo 6:30", false, "", ""},
        {"7 Mo 6:30", true, "Cancelled Class", "(No Reason Given)"},
        {"7 Mo 6:30", true, "Cancelled Class", "(No Reason Given)"}, // staying on it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const int column = columnOf(*w, QLatin1String(c.header));
        ASSERT_GT(column, 0);
        onHeader(*w, QEvent::MouseMove, column, Qt::NoButton);
        cToolTip& note = w->hoverNote();
        // The note remembers the column it was shown for; -1 means it is not showing, which is
        // what a running lesson must leave behind.
        EXPECT_EQ(note.lastcol(), c.shown ? column : -1);
        EXPECT_EQ(note.tooltip().window() != nullptr, c.shown);
        if (c.shown) {
            EXPECT_EQ(note.title(), QLatin1String(c.title));
            EXPECT_EQ(note.TipText(), QLatin1String(c.text));
        }
    }
}

// --- Header clicks and widths -------------------------------------------------------------------

TEST_F(MonthPointerTest, LessonColumnsShareOneWidthAndSeparatorsKeepTheirs)
{
    frmMonth* w = show();
    GridLevel& level = w->grid().headerLevel();
    const int on14 = columnOf(*w, QStringLiteral("14 Mo 6:30"));
    const double wide = Twips::fromPixels(60);
    // The signal is emitted directly in place of a drag, with the width in pixels, while the
    // columns hold twips; hence the conversion for `wide`.
    emit w->tlstMonth()->columnResized(&level, on14, 60);
    int lessons = 0, separators = 0;
    for (int c = w->fixedcols; c < level.columnCount(); ++c) {
        if (level.column(c).style().tag == ListCode::kSeparatorTag) {
            ++separators;
            // The width is first set wrong on purpose, so that finding kSeparatorWidth afterwards
            // proves it was put back. Lessons further along are checked after this, so a
            // separator's resize must not change their width either.
            level.column(c).setWidth(200);
            emit w->tlstMonth()->columnResized(&level, c, 40);
            EXPECT_EQ(level.column(c).width(), ListCode::kSeparatorWidth) << c;
        } else {
            ++lessons;
            EXPECT_EQ(level.column(c).width(), wide) << c;
        }
    }
    // One column for each Monday of the month: the 7th, 14th, 21st and 28th.
    EXPECT_EQ(lessons, 4);
    EXPECT_GT(separators, 0);
    // The shared width is kept in one slot of its own. Lesson columns differ from month to month,
    // so a width stored under a lesson's column number would not belong to a lasting column.
    EXPECT_EQ(w->defaults()->colwidth(ListCode::kLessonWidthSlot), qint32(wide));
    EXPECT_NE(w->defaults()->colwidth(on14), qint32(wide)) << "not kept as a member column";
}

TEST_F(MonthPointerTest, AHeaderClickChoosesALessonOrSortsButNotRightAfterAResize)
{
    frmMonth* w = show();
    GridLevel& level = w->grid().headerLevel();
    // The first key the user sorts by; the end-of-list row keeps its place before it.
    const auto firstSort = [&] {
        // Looks at the first four sort keys and skips the end-of-list one; an empty name means
        // that no other key was found among them.
        QString name;
        int order = 0;
        for (int i = 0; i < 4; ++i) {
            w->defaults()->getsort(i, name, order);
            if (name != QLatin1String("endoflisttag"))
                return name;
        }
        return QString();
    };
    const QString before = firstSort();
    // Picks whichever name column is not the first key now, so a sort by it is sure to show: with
    // lastname first the click goes to firstname, otherwise to lastname.
    const QString other = before == QLatin1String("lastname") ? QStringLiteral("firstname")
                                                              : QStringLiteral("lastname");
    const int byName = level.columnIndex(other);
    ASSERT_GE(byName, 0);
    ASSERT_LT(byName, w->fixedcols);
    const int on21 = columnOf(*w, QStringLiteral("21 Mo 6:30"));

    // A resize makes the window ignore the next header click, and only that one: the first click
    // leaves the order alone and the second sorts.
    emit w->tlstMonth()->columnResized(&level, byName, 90);
    emit w->tlstMonth()->headerClicked(&level, byName, GridHeaderClick::Plain);
    EXPECT_EQ(firstSort(), before) << "the click that ends the resize";
    emit w->tlstMonth()->headerClicked(&level, byName, GridHeaderClick::Plain);
    EXPECT_EQ(firstSort(), other);

    // The same rule for a lesson column: after a resize the first click must not choose the
    // lesson, and the second must.
    emit w->tlstMonth()->columnResized(&level, on21, 50);
    emit w->tlstMonth()->headerClicked(&level, on21, GridHeaderClick::Plain);
    EXPECT_NE(w->selectedLessonColumn(), on21) << "the click that ends the resize";
    emit w->tlstMonth()->headerClicked(&level, on21, GridHeaderClick::Plain);
    EXPECT_EQ(w->selectedLessonColumn(), on21);
    EXPECT_EQ(w->vmonth()->date(), QDate(2024, 10, 21));
    EXPECT_EQ(firstSort(), other) << "a lesson does not sort";
}

// --- Double clicks ------------------------------------------------------------------------------

TEST_F(MonthPointerTest, DoubleClicksOpenTheMemberOrTheirTransactions)
{
    frmMonth* w = show();
    Grid& g = w->grid();
    GridView* view = w->tlstMonth();
    const int annaRow = rowOf(*w, QStringLiteral("Anna"));
    const QPoint onAnna = GridPoints::viewportPoint(*view, annaRow, 2);
    GridPoints::mouse(*view, QEvent::MouseButtonDblClick, onAnna, Qt::LeftButton, Qt::LeftButton);
    // The part after the slash shows that the window hands over the art being shown along with the
    // member.
    EXPECT_EQ(MemberOpened::opened, QStringList({anna + QStringLiteral("/HQ.karate")}));

    // An order row is added by hand under Anna; its "is" value alone makes it an order. The double
    // click must then be traced to the parent row, whose member is the payer.
    const int order = g.addChildRow(annaRow, QStringLiteral("Uniform"));
    g.setValue(order, QStringLiteral("is"), QStringLiteral("Order"));
    emit view->rowDoubleClicked(order, 0);
    ASSERT_EQ(TransactionOpened::setups.size(), 1);
    EXPECT_EQ(TransactionOpened::setups.at(0).payer, anna);
    EXPECT_EQ(TransactionOpened::setups.at(0).source, &g);
    // Still the one opening from the first double click: an order row opens the transaction and
    // not the member as well.
    EXPECT_EQ(MemberOpened::opened.size(), 1);
}

TEST_F(MonthPointerTest, DoubleClickingALessonHeaderShowsItOnTheSchedule)
{
    WindowFactory::registerKind(ScheduleKind, [] { return new frmSched; });
    frmMonth* w = show();
    // Column 2 belongs to the member columns before the lessons, so a double click there must not
    // open the schedule.
    onHeader(*w, QEvent::MouseButtonDblClick, 2, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(WindowFactory::loadedOfKind(ScheduleKind).isEmpty()) << "a member column";

    onHeader(*w, QEvent::MouseButtonDblClick, columnOf(*w, QStringLiteral("14 Mo 6:30")),
             Qt::LeftButton, Qt::LeftButton);
    const QList<QWidget*> open = WindowFactory::loadedOfKind(ScheduleKind);
    ASSERT_EQ(open.size(), 1);
    auto* schedule = qobject_cast<frmSched*>(open.first());
    ASSERT_TRUE(schedule);
    EXPECT_TRUE(schedule->isVisible());
    QString classTime;
    QDate day;
    // The class time and day are filled in by this call, so its result is asserted before either
    // is compared.
    ASSERT_TRUE(schedule->extractClassDetails(classTime, day));
    EXPECT_EQ(classTime, monday);
    EXPECT_EQ(day, QDate(2024, 10, 14));
    EXPECT_EQ(schedule->ctd()->date(), QDate(2024, 10, 14));
}

// --- Order rows ---------------------------------------------------------------------------------

TEST_F(MonthPointerTest, AnExpandedMemberShowsThePaymentsOfTheShownMonthOnly)
{
    db().execNative("INSERT INTO [member grade] (k, MaxOfResult, Level, artk) VALUES "
                    "(?, 'White', 1, 'HQ.karate')",
                    {anna});
    payment(anna, QStringLiteral("25.00"), QDate(2024, 10, 9));
    // Falls outside the month shown; if the rows were not limited by date, Anna would have two
    // children instead of one.
    payment(anna, QStringLiteral("30.00"), QDate(2024, 11, 4));
    frmMonth* w = show();
    Grid& g = w->grid();
    const int annaRow = rowOf(*w, QStringLiteral("Anna"));
    ASSERT_EQ(g.childState(annaRow), Grid::ChildrenToLoad);
    // Members' rows are read only on expansion. The signal is sent twice because a second
    // expansion must not add the same payment again.
    emit w->tlstMonth()->rowExpanded(annaRow);
    emit w->tlstMonth()->rowExpanded(annaRow);
    ASSERT_EQ(g.childCount(annaRow), 1) << "filled once, with October's payment";
    EXPECT_EQ(g.text(g.childRow(annaRow, 0), QStringLiteral("is")), QStringLiteral("Payment"));
}

// --- Drops --------------------------------------------------------------------------------------

class MonthDropTest : public MonthPointerTest
{
protected:
    void SetUp() override
    {
        MonthPointerTest::SetUp();
        // Hears the members-changed broadcast and keeps the key list of each one, so a test can
        // count broadcasts as well as the members in them.
        listener = new MemberListHearing;
        m_windows << listener;
        // Top-level lists of their own, gone with the test's windows.
        source = new GridView;
        stock = new GridView;
        m_windows << source << stock;
        source->setObjectName(QStringLiteral("tlstStudents"));
        stock->setObjectName(QStringLiteral("tlstIcons"));
        // Both lists get the same two columns, since rows are written by column key. They differ
        // only in object name and in the kind of rows a test adds.
        for (GridView* list : {source, stock}) {
            list->grid().topLevel().setColumnCount(2);
            list->grid().topLevel().column(0).setKey(QStringLiteral("is"));
            list->grid().topLevel().column(1).setKey(QStringLiteral("k"));
        }
    }

    void TearDown() override
    {
        // Forgets the drag source before the base tear-down disposes of the lists, so it cannot be
        // left pointing at a list that is gone.
        DragSource::clear();
        MonthPointerTest::TearDown();
    }

    static void rowOfKind(GridView& list, const char* kind, const QString& key)
    {
        Grid& g = list.grid();
        const int row = g.addRow(key);
        g.setValue(row, QStringLiteral("is"), QLatin1String(kind));
        g.setValue(row, QStringLiteral("k"), key);
        // A drop carries the selected rows, so each added row is selected at once, on top of those
        // selected before it.
        g.setRowSelected(row, true);
    }

    // The three members and an order row, all selected in the source list.
    void members()
    {
        for (const QString& key : {anna, ben, chloe})
            rowOfKind(*source, "Student", key);
        // Mixed in on purpose: four rows are dropped but only the three members may be recorded.
        rowOfKind(*source, "Order", QStringLiteral("HQ.order"));
    }

    // Plays a whole drop in one call. The rows travel through DragSource, which must be set before
    // the signal; the text is only there so that the mime data is not empty. `at` is in twips and
    // defaults to the grid's top left corner.
    static void drop(GridView& from, frmMonth& onto, QPointF at = {})
    {
        QMimeData data;
        data.setText(QStringLiteral("rows"));
        DragSource::set(&from);
        emit onto.tlstMonth()->dropped(&data, Qt::CopyAction, Qt::LeftButton, Qt::NoModifier,
                                       at.x(), at.y());
        DragSource::clear();
    }

    GridView* source = nullptr;
    GridView* stock = nullptr;
    MemberListHearing* listener = nullptr;
};

TEST_F(MonthDropTest, DroppedMembersAttendTheChosenLessonInOneBroadcast)
{
    members();
    frmMonth* w = show();
    const int on14 = columnOf(*w, QStringLiteral("14 Mo 6:30"));
    ListCode::selectMonthCol(w->grid(), on14);
    drop(*source, *w);
    EXPECT_EQ(attended(QDate(2024, 10, 14)).size(), 3);
    ASSERT_EQ(listener->heard.size(), 1);
    // The keys come joined by commas, so two commas mean that all three members were told in a
    // single broadcast.
    EXPECT_EQ(listener->heard.at(0).count(QLatin1Char(',')), 2);
    for (const char* name : {"Anna", "Ben", "Chloe"})
        EXPECT_EQ(mark(*w, rowOf(*w, QLatin1String(name)), on14), 1) << name;
    EXPECT_EQ(w->panel(2)->text(), QStringLiteral("3 students this lesson "));

    // Rows coming from the month grid itself are ignored: the count of broadcasts stays at one.
    drop(*w->tlstMonth(), *w);
    EXPECT_EQ(listener->heard.size(), 1) << "rows dropped on their own grid";
}

TEST_F(MonthDropTest, ADropRecordedIsToldAsSavedWhenWhatFollowsItFails)
{
    members();
    frmMonth* w = show();
    const int on14 = columnOf(*w, QStringLiteral("14 Mo 6:30"));
    // Each round starts from the same state: no attendance and the 14th chosen. Then the drop is
    // repeated with a statement failing, and the stored members are read back as one sorted text
    // for comparison.
    const int afterCommit = failEachStatementAfterTheCommit(
        db(), dialogs(),
        {.reset =
             [&] {
                 db().execNative("DELETE FROM Attendance");
                 ListCode::selectMonthCol(w->grid(), on14);
             },
         .save = [&] { drop(*source, *w); },
         .stored = [&] { return attended(QDate(2024, 10, 14)).join(u','); },
         .eachUnreadTold = true});
    // Without this the test could pass when no statement followed the commit and nothing had been
    // tried.
    EXPECT_GE(afterCommit, 1) << "a statement after the commit was failed";
}

TEST_F(MonthDropTest, ADropWithoutAClassOrOnACancelledLessonRecordsNothing)
{
    cancelled(QDate(2024, 10, 14), QStringLiteral("Flooded"));
    members();
    struct Case
    {
        const char* state;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {"no class", "Student add Error", "Please ensure you select a class time first"},
        {"cancelled", "Class Cancelled",
         "This class has been cancelled, no attendance can be recorded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Emptied for each case, so the single message expected below belongs to this drop.
        dialogs().clear();
        frmMonth* w = show();
        // Index -1 leaves the class list with nothing chosen. The other case keeps its class and
        // chooses the cancelled 14th, so each drop is turned away for its own reason.
        if (QLatin1String(c.state) == QLatin1String("no class"))
            w->cmbclasses()->setCurrentIndex(-1);
        else
            ListCode::selectMonthCol(w->grid(), columnOf(*w, QStringLiteral("14 Mo 6:30")));
        drop(*source, *w);
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().at(0).title, QLatin1String(c.title));
        EXPECT_EQ(dialogs().messages().at(0).text, QLatin1String(c.text));
        EXPECT_EQ(db().scalarNative("SELECT count(*) FROM Attendance").toInt(), 0);
    }
}

TEST_F(MonthDropTest, WithoutAChosenLessonTheWindowAsksWhichRunningLessonItIs)
{
    cancelled(QDate(2024, 10, 7), QStringLiteral("Flooded"));
    tagDay(QDate(2024, 10, 21), QStringLiteral("Diwali"), QStringLiteral("Festival"));
    members();
    frmMonth* w = show();
    // Drops the members with no lesson chosen and answers the question that follows: a negative
    // item cancels, any other picks that row. Returns the lessons listed, or an empty list if the
    // dialog never appeared.
    const auto answer = [&](int item) {
        QStringList listed;
        QTimer::singleShot(0, [&, item] {
            auto* ask = qobject_cast<dlgattendselect*>(QApplication::activeModalWidget());
            if (!ask)
                return;
            for (int i = 0; i < ask->lstclass()->count(); ++i)
                listed << ask->lstclass()->item(i)->text();
            if (item < 0) {
                ask->CancelButton()->click();
                return;
            }
            ask->lstclass()->setCurrentRow(item);
            ask->OKButton()->click();
        });
        // Column 0 is not a lesson, so choosing it clears the choice left by an earlier answer and
        // makes the window ask again.
        ListCode::selectMonthCol(w->grid(), 0);
        drop(*source, *w);
        return listed;
    };
    // Of the four Mondays the 7th is cancelled and the 21st is a tag day, which leaves two to
    // choose from. Cancelling must record nothing and leave no lesson chosen.
    EXPECT_EQ(answer(-1), QStringList({"14 Mo 6:30", "28 Mo 6:30"}));
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM Attendance").toInt(), 0);
    EXPECT_EQ(w->selectedLessonColumn(), -1);

    // Item 1 is the second lesson listed, the 28th. The answer also becomes the window's choice,
    // in the grid and in the calendar.
    answer(1);
    EXPECT_EQ(attended(QDate(2024, 10, 28)).size(), 3);
    EXPECT_EQ(w->selectedLessonColumn(), columnOf(*w, QStringLiteral("28 Mo 6:30")));
    EXPECT_EQ(w->vmonth()->date(), QDate(2024, 10, 28));
}

TEST_F(MonthDropTest, StockDroppedOnAMemberOpensOneTransactionWithEveryRow)
{
    rowOfKind(*stock, "StockItem", QStringLiteral("HQ.gi"));
    rowOfKind(*stock, "StockItem", QStringLiteral("HQ.belt"));
    frmMonth* w = show();
    // 60000 twips down is far below the last row, so there is no member to charge and no
    // transaction may open.
    drop(*stock, *w, QPointF(10, 60000));
    EXPECT_TRUE(TransactionOpened::setups.isEmpty()) << "dropped where there is no row";

    const int benRow = rowOf(*w, QStringLiteral("Ben"));
    drop(*stock, *w, GridPoints::twips(*w->tlstMonth(), benRow, 2));
    ASSERT_EQ(TransactionOpened::setups.size(), 1);
    EXPECT_EQ(TransactionOpened::setups.at(0).payer, ben);
    // One entry holding 2 means both stock rows came in a single hand-over; handing them over one
    // by one would give two entries of 1.
    EXPECT_EQ(TransactionOpened::billLines, QList<int>({2}));
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM Attendance").toInt(), 0);
}
