/*
 * Writes the open member lists and month windows to table windows and opens them again from there.
 * savelayout() turns each such window into a row through rowOf(), then swaps the user's old rows
 * for the new ones in one transaction. SavedWindowsRestore reads the rows back and takes each
 * through open, set-up, show and first rows, one step() at a time; restorewindows() runs the steps
 * in a loop, while restorewindowsInTurns() spreads them over the event loop. The key text built in
 * rowOf() must match what setUp() takes apart. installLayoutHooks() ties saving and restoring to
 * the start-up and closing hooks.
 */
#include "lists/ui/SavedWindows.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/RoutinesTokens.h"
#include "core/RoutinesUser.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/ListWindows.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/Startup.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/TurnByTurn.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "core/ui/frmLoadup.h"
#include "core/ui/frmProgress.h"
#include "lists/cformdefault.h"
#include "lists/ui/SliceRunner.h"
#include "lists/ui/cWindowDefaults.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/ui/GridView.h"

#include <QCoreApplication>
#include <QDate>
#include <QLoggingCategory>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>

namespace Routines {
namespace {

[[noreturn]] void fail(const QString& text)
{
    throw talvora::Error(text);
}

cformdefault& defaultsOf(const SavedListWindow& list)
{
    // In a save, a missing record stops the whole save while the rows saved before still stand,
    // since rowOf() runs before the delete.
    cformdefault* defaults = list.defaults();
    if (!defaults)
        fail(QStringLiteral("a restored list window has no layout record"));
    return *defaults;
}

// Days since 30 December 1899, the picker's numeric date.
qint64 dayNumber(const QDate& date)
{
    // The base day itself is 0, so 1 January 1900 gives 2; earlier dates come out negative.
    return QDate(1899, 12, 30).daysTo(date);
}

qint32 twipsOf(int pixels)
{
    return qint32(std::lround(Twips::fromPixels(pixels)));
}

struct SavedRow
{
    int kind = 0;
    // In the column order of savelayout()'s insert: seven values from rowOf(), then those of the
    // layout record.
    QVariantList values;
};

// The slices of the windows restored wait until the start has shown them all and the event loop
// has turned once more (the splash put away), however the restore ends.
struct SlicesHeld
{
    SlicesHeld() { ListCode::holdSlices(true); }
    ~SlicesHeld()
    {
        QTimer::singleShot(0, QCoreApplication::instance(), [] { ListCode::holdSlices(false); });
    }
    // A copy would release the hold twice, and holdSlices() counts its calls.
    SlicesHeld(const SlicesHeld&) = delete;
    SlicesHeld& operator=(const SlicesHeld&) = delete;
};

void fillsInSlices(QWidget* form, bool on)
{
    if (auto* fill = qobject_cast<SlicedFill*>(form))
        fill->setFillsInSlices(on);
}

std::optional<SavedRow> rowOf(QWidget* form, const QString& user)
{
    SavedRow row;
    const SavedListWindow* list = nullptr;
    QString key;
    if (const ::MemberListWindow* members = WindowFactory::offerOf(MemberListKind, form)) {
        list = members;
        row.kind = MemberListWindow;
        // Art, a bar, the location and one toggle letter with no bar before it: art A and location
        // LOC with inactive members shown give "A|LOCT".
        key = members->selectedart() + QLatin1Char('|') + members->selecteddojang() +
              (members->showsInactive() ? QLatin1Char('T') : QLatin1Char('F'));
    } else if (const ::MonthWindow* month = WindowFactory::offerOf(MonthKind, form)) {
        list = month;
        row.kind = MonthWindow;
        // Four parts with bars between them: art A, location LOC, a month() of 1 January 1900 and
        // class C give "A|LOC|2|C".
        key = month->selectedart() + QLatin1Char('|') + month->selecteddojang() + QLatin1Char('|') +
              QString::number(dayNumber(month->month())) + QLatin1Char('|') +
              month->selectedclass();
    } else {
        return std::nullopt;
    }
    row.values = {user,
                  twipsOf(form->y()),
                  twipsOf(form->x()),
                  twipsOf(form->height()),
                  twipsOf(form->width()),
                  row.kind,
                  key};
    row.values += defaultsOf(*list).sqlvalues();
    return row;
}

} // namespace

bool savelayout(bool closeForms)
{
    bool saved = false;
    // Guarded pointers, because unloading one form below may take another with it.
    QList<QPointer<QWidget>> forms;
    for (QWidget* form : WindowFactory::loadedInOrder())
        forms << form;
    try {
        const QString user = gUser();
        // The rows are gathered before the old ones are deleted, so a window that cannot be
        // described costs nothing already saved.
        std::vector<SavedRow> rows;
        for (const QPointer<QWidget>& form : forms) {
            if (auto row = rowOf(form, user))
                rows.push_back(std::move(*row));
        }
        // The old list goes only when the new one is complete.
        Db::Connection& conn = DBCalls::gConn();
        Db::Transaction tx(conn);
        conn.execute(QStringLiteral("Delete from windows where k=?"), {user});
        for (const SavedRow& row : rows) {
            conn.execute(QStringLiteral("insert into windows (k,[top],[left],[height],[width],"
                                        "[window],[key],sortcols,sortorders,maximised,widths) "
                                        "values (?,?,?,?,?,?,?,?,?,?,?)"),
                         row.values);
        }
        tx.commit();
        // Set only after the commit, so an error at any step before it reports failure.
        saved = true;
    } catch (const talvora::Error& e) {
        qCWarning(lcSavedWindows).noquote() << "window layout not saved:" << e.message();
        Dialogs::inform(QStringLiteral("Save Window Layout"),
                        QStringLiteral("The window layout could not be saved; the layout saved "
                                       "before is kept.\n\n%1")
                            .arg(e.message()),
                        Dialogs::Icon::Critical);
    }
    // Runs after a failed save too, and over the loaded forms of all kinds, not just the saved
    // ones.
    if (closeForms) {
        for (const QPointer<QWidget>& form : forms) {
            if (form)
                unloadForm(form);
        }
    }
    return saved;
}

void applylayout(QWidget* form, const SavedListWindow& list, const Db::Recordset& row)
{
    form->move(Twips::toPixels(row.longValue(QStringLiteral("Left"))),
               Twips::toPixels(row.longValue(QStringLiteral("Top"))));
    form->resize(Twips::toPixels(row.longValue(QStringLiteral("Width"))),
                 Twips::toPixels(row.longValue(QStringLiteral("Height"))));
    cformdefault& defaults = defaultsOf(list);
    // The record takes the row's values first, so that setsorting() works from the saved layout.
    defaults.reload(row);
    // The level the list's header shows: where its sort keys and header pictures live.
    Grid& grid = list.listView()->grid();
    defaults.setsorting(grid, grid.headerLevel());
}

namespace {

// The saved windows of the current user opened again, a step at a time: each window is made, set
// up, shown and given its first rows in steps of its own, so that a start that takes them one
// at each turn of the event loop never waits for two of them together.
class SavedWindowsRestore
{
public:
    explicit SavedWindowsRestore(QProgressBar* bar) : m_bar(bar) {}
    // A window made and not yet shown is unloaded, or a hidden main window would keep the
    // program from ever ending.
    ~SavedWindowsRestore()
    {
        if (m_unshown)
            unloadForm(m_unshown);
    }
    SavedWindowsRestore(const SavedWindowsRestore&) = delete;
    SavedWindowsRestore& operator=(const SavedWindowsRestore&) = delete;

    // Takes the next step; false once the restore is through.
    bool step()
    {
        try {
            // A row goes Open, SetUp, Show, FirstRows and back to Open for the next; one that
            // yields no window returns to Open early. Through is reached at the end of the rows or
            // by an error.
            switch (m_next) {
            case Next::Open:
                open();
                break;
            case Next::SetUp:
                setUp();
                break;
            case Next::Show:
                show();
                break;
            case Next::FirstRows:
                firstRows();
                break;
            case Next::Through:
                break;
            }
        } catch (const talvora::Error& e) {
            qCWarning(lcSavedWindows).noquote() << "window restore ended:" << e.message();
            // Only the window in hand is unloaded; those already shown stay, and m_count keeps
            // what was counted.
            if (m_unshown)
                unloadForm(m_unshown);
            m_next = Next::Through;
        }
        if (m_next != Next::Through)
            return true;
        // Logged once, when no slice runner is left. The runners started in firstRows() count from
        // their creation, so the note waits for them although they are still held.
        if (m_count > 0 && !std::exchange(m_toldFilled, true))
            ListCode::afterSlices([] { qCInfo(lcStartupShown) << "the saved windows are filled"; });
        return false;
    }

    int count() const { return m_count; }
    QWidget* shownLast() const
    {
        // The window may have been closed in a turn between two steps, so a deleted or unloaded
        // one gives null.
        return m_lastShown && !isUnloaded(m_lastShown) ? m_lastShown.data() : nullptr;
    }

private:
    enum class Next
    {
        Open,
        SetUp,
        Show,
        FirstRows,
        Through,
    };

    // After the first month window, a failing step is passed over.
    template <typename Action> void attempt(Action&& action)
    {
        try {
            action();
        } catch (const talvora::Error& e) {
            // Rethrown until m_passOver is set, which brings step() to end the restore.
            if (!m_passOver)
                throw;
            qCWarning(lcSavedWindows).noquote() << "restore step passed over:" << e.message();
        }
    }

    void readRows()
    {
        m_rows = DBCalls::gConn().openRecordset(QStringLiteral("select * from windows where k=?"),
                                                {gUser()});
        // With no saved rows no progress window is made, and open() goes straight to Through.
        if (m_rows->bof() && m_rows->eof())
            return;
        m_rows->moveLast();
        if (!m_bar) {
            m_progress = std::make_unique<frmProgress>();
            m_bar = m_progress->pb();
            m_progress->show();
        }
        m_bar->setMaximum(m_rows->recordCount());
        m_rows->moveFirst();
    }

    void open()
    {
        // Read once; later calls go on from the row rowDone() moved to.
        if (!m_rows)
            readRows();
        if (m_rows->eof()) {
            m_next = Next::Through;
            return;
        }
        // Cleared for each row, so a creation that fails and is passed over cannot leave the
        // previous row's window in hand.
        m_opened = nullptr;
        m_members = nullptr;
        m_months = nullptr;
        m_monthRow = false;
        m_key = m_rows->textOr(QStringLiteral("key"), QString());
        const qint64 kind = m_rows->longValue(QStringLiteral("window"));
        const WindowKind<::MemberListWindow>* members =
            kind == MemberListWindow ? &MemberListKind : nullptr;
        const WindowKind<::MonthWindow>* months = kind == MonthWindow ? &MonthKind : nullptr;
        const WindowKindBase* windowKind =
            members ? static_cast<const WindowKindBase*>(members) : months;
        const bool known = windowKind && WindowFactory::has(*windowKind);
        if (windowKind && !known)
            qCWarning(lcSavedWindows) << "no window registered for" << windowKind->name();
        // An unknown kind still counts as a row gone through, so the bar and the returned count
        // include it.
        if (!known) {
            ++m_count;
            rowDone();
            return;
        }
        m_monthRow = months != nullptr;
        if (members) {
            attempt([&] { m_opened = WindowFactory::create(*members); });
            m_members = WindowFactory::offerOf(*members, m_opened);
        } else {
            attempt([&] { m_opened = WindowFactory::create(*months); });
            m_months = WindowFactory::offerOf(*months, m_opened);
        }
        // From here until rowDone() the window is the restore's to unload if something ends it.
        m_unshown = m_opened;
        fillsInSlices(m_opened, true);
        m_next = Next::SetUp;
    }

    void setUp()
    {
        // The plain interface pointers are good only while m_opened is set, as the window may have
        // gone since the last step.
        if (::MemberListWindow* list = m_opened ? m_members : nullptr) {
            int position = 1;
            // Each step has its own attempt(), so with m_passOver set a failed one does not stop
            // those after it.
            attempt([&] { list->setart(nexttoken(position, m_key)); });
            attempt([&] {
                // The location runs up to the toggle letter at the end.
                const qsizetype from = position - 1;
                // position counts from 1 and mid() from 0. For "A|LOCT" with position at 3 after
                // the art, from is 2 and length is 6 - 3 = 3, which gives "LOC" and leaves out the
                // T; "A|T" gives length 0 and an empty location.
                const qsizetype length = m_key.size() - position;
                list->setdojang(from < m_key.size() && length > 0 ? m_key.mid(from, length)
                                                                  : QString());
            });
            if (m_bar)
                m_bar->window()->raise();
            // A key that does not end in T, an empty one included, leaves the toggle off; it is
            // set before ShowHide() acts on it.
            attempt([&] { list->setShowsInactive(m_key.endsWith(QLatin1Char('T'))); });
            attempt([&] { list->ShowHide(); });
            attempt([&] { applylayout(m_opened, *list, *m_rows); });
        } else if (::MonthWindow* month = m_opened ? m_months : nullptr) {
            int position = 1;
            const QString art = nexttoken(position, m_key);
            const QString location = nexttoken(position, m_key);
            nexttoken(position, m_key); // the saved month: the window opens on today's
            const QString classKey = nexttoken(position, m_key);
            attempt([&] { month->showSaved(art, location, Clock::today(), classKey); });
            attempt([&] { applylayout(m_opened, *month, *m_rows); });
        }
        // Set after the steps above, so a failure in the first month window itself still ends the
        // restore.
        if (m_monthRow)
            m_passOver = true;
        ++m_count;
        if (m_opened) {
            fillsInSlices(m_opened, false);
            m_next = Next::Show;
        } else {
            rowDone();
        }
    }

    // The window shows, then its first rows come; the rest while the windows go on.
    void show()
    {
        if (m_opened)
            m_opened->show();
        // A step of its own, so that the window can paint before its rows are read when the steps
        // are taken in turns.
        m_next = Next::FirstRows;
    }

    void firstRows()
    {
        // Stays false when the read raises, so no runner is started after a failure. reloadSlice()
        // answers true once nothing is left to read.
        bool slicesLeft = false;
        if (auto* sliced = qobject_cast<SlicedReload*>(m_opened.data());
            sliced && !isUnloaded(m_opened)) {
            // As a fill from the location's combo: a failing read is told, the window stays.
            EventGuard::run(lcSavedWindows(), [&] { slicesLeft = !sliced->reloadSlice(); });
        }
        if (m_opened) {
            m_lastShown = m_opened;
            if (slicesLeft)
                ListCode::runSlices(m_opened);
            if (m_opened)
                qCInfo(lcStartupShown)
                    << "a saved window is shown:" << m_opened->metaObject()->className();
        }
        rowDone();
    }

    void rowDone()
    {
        // A window that got this far is shown and no longer the restore's to unload.
        m_unshown = nullptr;
        if (m_bar && m_count >= m_bar->minimum() && m_count <= m_bar->maximum())
            m_bar->setValue(m_count);
        m_rows->moveNext();
        m_next = Next::Open;
    }

    // The slices of the windows restored wait until the restore is through.
    const SlicesHeld m_held;
    QPointer<QProgressBar> m_bar;
    std::unique_ptr<frmProgress> m_progress;
    std::unique_ptr<Db::Recordset> m_rows;
    Next m_next = Next::Open;
    int m_count = 0;
    bool m_passOver = false;
    bool m_monthRow = false;
    bool m_toldFilled = false;
    QString m_key;
    QPointer<QWidget> m_opened;
    ::MemberListWindow* m_members = nullptr;
    ::MonthWindow* m_months = nullptr;
    // The window of the row in hand until it is shown.
    QPointer<QWidget> m_unshown;
    QPointer<QWidget> m_lastShown;
};

} // namespace

int restorewindows(QProgressBar* bar, QWidget** shownLast)
{
    SavedWindowsRestore restore(bar);
    while (restore.step()) {
    }
    if (shownLast)
        *shownLast = restore.shownLast();
    return restore.count();
}

void restorewindowsInTurns(QProgressBar* bar, std::function<void(int, QWidget*)> done,
                           std::function<void()> abandoned)
{
    // Both callbacks share the restore, so it lives until the last of them is let go; its
    // destructor then unloads an unshown window and frees the held slices.
    auto restore = std::make_shared<SavedWindowsRestore>(bar);
    TurnByTurn::run([restore] { return restore->step(); },
                    [restore, done = std::move(done)] {
                        if (done)
                            done(restore->count(), restore->shownLast());
                    },
                    std::move(abandoned));
}

} // namespace Routines

namespace ListCode {
namespace {

// The splash window's progress bar, while the splash is up.
QProgressBar* splashProgressBar()
{
    frmLoadup* splash = Routines::gSplash();
    // Null without a splash; readRows() then makes a progress window of its own.
    return splash ? splash->pb() : nullptr;
}

} // namespace

void installLayoutHooks()
{
    auto& h = StartupHooks::hooks();
    h.restoreWindows = [](std::function<void(int, QWidget*)> done,
                          std::function<void()> abandoned) {
        // The bar is looked up when the hook runs, so the splash of that moment counts, not the
        // one at installation.
        Routines::restorewindowsInTurns(splashProgressBar(), std::move(done), std::move(abandoned));
    };
    // The program must still close when the layouts cannot be written: say so and go on.
    h.savedefaults = [] {
        try {
            gWinDefaults().savedefaults();
        } catch (const talvora::Error& e) {
            qCWarning(lcSavedWindows).noquote() << "window sizes not saved:" << e.message();
            Dialogs::inform(QStringLiteral("Window Layout"),
                            QStringLiteral("The window sizes and column widths could not be "
                                           "saved.\n\n%1")
                                .arg(e.message()),
                            Dialogs::Icon::Critical);
        }
    };
    // The result is dropped because savelayout() has already told the user of a failure.
    h.savelayout = [](bool closeForms) { Routines::savelayout(closeForms); };
}

} // namespace ListCode
