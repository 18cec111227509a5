#include "lists/ui/SavedWindows.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/RoutinesTokens.h"
#include "core/RoutinesUser.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/DrawnInPlace.h"
#include "core/ui/EventGuard.h"
#include "core/ui/ListWindows.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/Startup.h"
#include "core/ui/StartupHooks.h"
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
    cformdefault* defaults = list.defaults();
    if (!defaults)
        fail(QStringLiteral("a restored list window has no layout record"));
    return *defaults;
}

// Days since 30 December 1899, the picker's numeric date.
qint64 dayNumber(const QDate& date)
{
    return QDate(1899, 12, 30).daysTo(date);
}

qint32 twipsOf(int pixels)
{
    return qint32(std::lround(Twips::fromPixels(pixels)));
}

struct SavedRow
{
    int kind = 0;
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
        key = members->selectedart() + QLatin1Char('|') + members->selecteddojang() +
              (members->showsInactive() ? QLatin1Char('T') : QLatin1Char('F'));
    } else if (const ::MonthWindow* month = WindowFactory::offerOf(MonthKind, form)) {
        list = month;
        row.kind = MonthWindow;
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
    QList<QPointer<QWidget>> forms;
    for (QWidget* form : WindowFactory::loadedInOrder())
        forms << form;
    try {
        const QString user = gUser();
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
        saved = true;
    } catch (const talvora::Error& e) {
        qCWarning(lcSavedWindows).noquote() << "window layout not saved:" << e.message();
        Dialogs::inform(QStringLiteral("Save Window Layout"),
                        QStringLiteral("The window layout could not be saved; the layout saved "
                                       "before is kept.\n\n%1")
                            .arg(e.message()),
                        Dialogs::Icon::Critical);
    }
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
    defaults.reload(row);
    // The level the list's header shows: where its sort keys and header pictures live.
    Grid& grid = list.listView()->grid();
    defaults.setsorting(grid, grid.headerLevel());
}

int restorewindows(QProgressBar* bar, QWidget** shownLast)
{
    if (shownLast)
        *shownLast = nullptr;
    int count = 0;
    QPointer<QWidget> lastShown;
    QPointer<QProgressBar> pb = bar;
    std::unique_ptr<frmProgress> progress;
    bool passOver = false; // after the first month window, a failing step is passed over
    // The window of the row in hand until it is shown: a restore that ends before then unloads
    // it, or a hidden main window would keep the program from ever ending.
    QPointer<QWidget> unshown;
    // Nothing of the program runs between the steps (a link, a timer or a posted call, the
    // closing among them, would meet windows half made): each is drawn in place as it shows.
    const SlicesHeld held;
    auto step = [&](auto&& action) {
        try {
            action();
        } catch (const talvora::Error& e) {
            if (!passOver)
                throw;
            qCWarning(lcSavedWindows).noquote() << "restore step passed over:" << e.message();
        }
    };

    try {
        const auto rs = DBCalls::gConn().openRecordset(
            QStringLiteral("select * from windows where k=?"), {gUser()});
        if (!(rs->bof() && rs->eof())) {
            rs->moveLast();
            if (!pb) {
                progress = std::make_unique<frmProgress>();
                pb = progress->pb();
                progress->show();
            }
            pb->setMaximum(rs->recordCount());
            rs->moveFirst();
        }
        while (!rs->eof()) {
            QPointer<QWidget> opened;
            const QString key = rs->textOr(QStringLiteral("key"), QString());
            const qint64 kind = rs->longValue(QStringLiteral("window"));
            const WindowKind<::MemberListWindow>* members =
                kind == MemberListWindow ? &MemberListKind : nullptr;
            const WindowKind<::MonthWindow>* months = kind == MonthWindow ? &MonthKind : nullptr;
            const WindowKindBase* windowKind =
                members ? static_cast<const WindowKindBase*>(members) : months;
            const bool known = windowKind && WindowFactory::has(*windowKind);
            if (windowKind && !known)
                qCWarning(lcSavedWindows) << "no window registered for" << windowKind->name();

            if (members && known) {
                ::MemberListWindow* list = nullptr;
                step([&] {
                    opened = WindowFactory::create(*members);
                    list = WindowFactory::offerOf(*members, opened);
                });
                unshown = opened;
                if (!opened)
                    list = nullptr;
                fillsInSlices(opened, true);
                if (list) {
                    int position = 1;
                    step([&] { list->setart(nexttoken(position, key)); });
                    step([&] {
                        // The location runs up to the toggle letter at the end.
                        const qsizetype from = position - 1;
                        const qsizetype length = key.size() - position;
                        list->setdojang(from < key.size() && length > 0 ? key.mid(from, length)
                                                                        : QString());
                    });
                    if (pb)
                        pb->window()->raise();
                    step([&] { list->setShowsInactive(key.endsWith(QLatin1Char('T'))); });
                    step([&] { list->ShowHide(); });
                    step([&] { applylayout(opened, *list, *rs); });
                }
            } else if (months && known) {
                ::MonthWindow* month = nullptr;
                step([&] {
                    opened = WindowFactory::create(*months);
                    month = WindowFactory::offerOf(*months, opened);
                });
                unshown = opened;
                if (!opened)
                    month = nullptr;
                fillsInSlices(opened, true);
                if (month) {
                    int position = 1;
                    const QString art = nexttoken(position, key);
                    const QString location = nexttoken(position, key);
                    nexttoken(position, key); // the saved month: the window opens on today's
                    const QString classKey = nexttoken(position, key);
                    step([&] { month->showSaved(art, location, Clock::today(), classKey); });
                    step([&] { applylayout(opened, *month, *rs); });
                }
                passOver = true;
            }

            ++count;
            // The window shows, then its first rows come; the rest while the windows go on.
            if (opened) {
                fillsInSlices(opened, false);
                opened->show();
                DrawnInPlace::draw(opened);
                bool slicesLeft = false;
                if (auto* sliced = qobject_cast<SlicedReload*>(opened.data());
                    sliced && !isUnloaded(opened)) {
                    // As a fill from the location's combo: a failing read is told, the window
                    // stays.
                    EventGuard::run(lcSavedWindows(), [&] { slicesLeft = !sliced->reloadSlice(); });
                    DrawnInPlace::draw(opened);
                }
                lastShown = opened;
                if (slicesLeft && opened)
                    ListCode::runSlices(opened);
                if (opened)
                    qCInfo(lcStartupShown)
                        << "a saved window is shown:" << opened->metaObject()->className();
            }
            unshown = nullptr;
            if (pb && count >= pb->minimum() && count <= pb->maximum()) {
                pb->setValue(count);
                DrawnInPlace::draw(pb);
            }
            rs->moveNext();
        }
    } catch (const talvora::Error& e) {
        qCWarning(lcSavedWindows).noquote() << "window restore ended:" << e.message();
        if (unshown)
            unloadForm(unshown);
    }
    if (shownLast && lastShown && !isUnloaded(lastShown))
        *shownLast = lastShown;
    if (count > 0)
        ListCode::afterSlices([] { qCInfo(lcStartupShown) << "the saved windows are filled"; });
    return count;
}

} // namespace Routines

namespace ListCode {
namespace {

// The splash window's progress bar, while the splash is up.
QProgressBar* splashProgressBar()
{
    frmLoadup* splash = Routines::gSplash();
    return splash ? splash->pb() : nullptr;
}

} // namespace

void installLayoutHooks()
{
    auto& h = StartupHooks::hooks();
    h.restoreWindows = [](QWidget** shownLast) {
        return Routines::restorewindows(splashProgressBar(), shownLast);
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
    h.savelayout = [](bool closeForms) { Routines::savelayout(closeForms); };
}

} // namespace ListCode
