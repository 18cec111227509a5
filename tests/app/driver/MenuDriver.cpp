// Loaded into the program by a test (LD_PRELOAD) to use it as a user would. What it does is
// named by TALVORA_DRIVE_ITEM:
// - items of the member browser's File menu, "|" between them: once the browser shows its
//   members (and, when TALVORA_DRIVE_WAIT names a file, once the test has made that file), it
//   opens the File menu and chooses each item in turn with the mouse;
// - "close": it closes the browser's window as its title bar's close button does;
// - "wizard": it leaves the first-run wizard with Escape;
// - "member": it opens the first member of the browser with a double-click and types into the
//   member's given names;
// - "member-close": as "member", then it closes the browser as "close" does (after "member",
//   the items that follow it are chosen from the File menu);
// - "till-drawer": it opens a new transaction (the browser's New Transaction command), closes the
//   browser, and in the same moment as it answers "Confirm Exit" presses the transaction
//   window's "$ CashDrawer";
// - "till-amount": it opens a new transaction, types "12x" (no amount) as the Amount Received
//   and closes the browser.
// With TALVORA_DRIVE_BOXES set to a number of milliseconds, the program's message boxes show on
// this platform as they do on a desktop (they run their own loop, over the active window), and
// each is answered once it has been up that long.
// - "again:<first>:<Class>:<Answer>": the window of that class closes as it asks, by
//   <first>: "escape" (Escape typed into it) or "box" (its title bar's close button, as the
//   window manager closes it); once its question shows, the window manager closes the window
//   again under it, and the question is answered with the button <Answer> ("No", "Cancel",
//   "Yes"); needs TALVORA_DRIVE_BOXES;
// - "look:<Class>": once a window of that class is made, it says whether it is on screen ("...
//   stays on screen") or not ("... is not on screen"), its own window system window included;
// - "context-menu": it opens the browser's context menu with the right button on its first
//   member and says so once the menu is up; "combo-popup": it opens the list of the browser's
//   first combo box on screen; "drag": it drags the browser's first member and says so once
//   the drag runs (in a loop of its own until it is cancelled, as on a desktop); each is left
//   open;
// - "Menu>Item": in the member window, once nothing is in front of it, it opens the menu and
//   chooses the item (e.g. "Picture>&Load", "&File>&Save Student Details");
// - "wait": it waits until the file TALVORA_DRIVE_WAIT names has been made by the test, then goes
//   on with the next item (without a "wait" item, it waits so before the first);
// - "browser:Menu>Item": in the member browser, it opens the menu and chooses the item (e.g.
//   "browser:&Print>&List...");
// - "drop-locks": it opens the school's file (TALVORA_HOME's data.kvd) and closes it again, as a
//   careless type guess does, which drops every lock the program holds on it.
// A print dialog is set to print to a file and its "..." beside the output file is pressed: Qt's
// own file chooser opens, held as a file dialog below.
// With TALVORA_DRIVE_AFTER_MS it acts that many milliseconds after the browser first shows its
// members, whether the splash still fades or not; without, once the splash has gone.
// Every message box is answered: Yes where it offers Yes, else its OK. The tip of the day comes
// on a timer and may come in between: it is closed with its OK, as a user closes it, and the
// menu (or the context menu, the combo box's list) opened again. Each step is written to standard
// error. The clicks and keys are posted, so that the program handles them from its own event loop
// as it handles the user's.
//
// With TALVORA_DRIVE_FILE_DIALOG naming a file, once a file dialog's list tells the type of each
// file it shows, the driver says so and waits until the test has made that file; then it cancels
// the dialog with Escape, and the dialog it came from with it.
//
// With TALVORA_HOLD_CHECK_MS, the check of the whole school file (its integrity check, run on a
// thread of its own) waits before it starts, as on a school whose file takes seconds to check:
// until a second after the menu item was chosen, or in the "member" mode until the typing is
// done; until it is interrupted; at most that many milliseconds.
//
// With TALVORA_HOLD_OPEN naming a file, the program's first opening of a school file waits
// until the test has made that file (at most a minute), as on a slow or busy disk: the program
// holds its lock and shows no window meanwhile. TALVORA_DRIVE_ITEM may then be left unset.
// With TALVORA_HOLD_STATEMENT naming a piece of SQL, the first statement the program's own thread
// steps whose text holds it waits until the test has made the file TALVORA_HOLD_RELEASE names,
// else the one TALVORA_DRIVE_WAIT names (at most a minute), as a statement does on a slow disk.
// A start that finds the single-copy lock taken says so, once. With TALVORA_CLOSE_SPLASH the
// start-up window is closed as the window manager closes it (see SplashCloser).
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <thread>
#include <utility>

// Qt's own way in for a mouse of the window system, as its test library uses it.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace {

void say(const char* step)
{
    std::fprintf(stderr, "menu driver: %s\n", step);
    std::fflush(stderr);
}

// --- The held check -------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;
std::atomic<Clock::rep> g_releasedAt = Clock::time_point::max().time_since_epoch().count();
std::atomic_bool g_held = false; // the check's first step only: it steps once a row
std::atomic<void*> g_interrupted = nullptr;
QEventLoop* g_dragLoop = nullptr; // the loop of a drag under way

int holdMs()
{
    static const int ms = [] {
        const char* text = std::getenv("TALVORA_HOLD_CHECK_MS");
        return text ? std::atoi(text) : 0;
    }();
    return ms;
}

template <typename Function> Function realFunction(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool isWholeFileCheck(void* statement)
{
    static const auto sqlOf = realFunction<const char* (*)(void*)>("sqlite3_sql");
    const char* sql = sqlOf ? sqlOf(statement) : nullptr;
    const bool offUiThread =
        QCoreApplication::instance() && QThread::currentThread() != qApp->thread();
    return sql && offUiThread && std::strcmp(sql, "PRAGMA integrity_check") == 0;
}

void holdTheCheck(void* connection)
{
    say("holding the check of the whole file");
    const auto until = Clock::now() + std::chrono::milliseconds(holdMs());
    const auto released = [] { return Clock::now().time_since_epoch().count() >= g_releasedAt; };
    while (Clock::now() < until && !released() && g_interrupted.load() != connection)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    say("the check of the whole file goes on");
}

void holdTheOpen(const char* file)
{
    static std::atomic_bool held = false;
    const QString release = qEnvironmentVariable("TALVORA_HOLD_OPEN");
    const bool school = file && QString::fromUtf8(file).endsWith(QLatin1String(".kvd"));
    const bool onUiThread =
        QCoreApplication::instance() && QThread::currentThread() == qApp->thread();
    if (release.isEmpty() || !school || !onUiThread || held.exchange(true))
        return;
    say("holding the open of the school");
    const auto until = Clock::now() + std::chrono::minutes(1);
    while (Clock::now() < until && !QFile::exists(release))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    say("the open of the school goes on");
}

void holdTheStatement(void* statement)
{
    static std::atomic_bool held = false;
    static const QByteArray piece = qgetenv("TALVORA_HOLD_STATEMENT");
    static const auto sqlOf = realFunction<const char* (*)(void*)>("sqlite3_sql");
    if (piece.isEmpty() || held.load() || !QCoreApplication::instance() ||
        QThread::currentThread() != qApp->thread())
        return;
    const char* sql = sqlOf(statement);
    if (!sql || !QByteArray(sql).contains(piece) || held.exchange(true))
        return;
    say("holding a statement");
    const QString release =
        qEnvironmentVariable("TALVORA_HOLD_RELEASE", qEnvironmentVariable("TALVORA_DRIVE_WAIT"));
    const auto until = Clock::now() + std::chrono::minutes(1);
    while (Clock::now() < until && !QFile::exists(release))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    say("the statement goes on");
}

void releaseTheCheck(std::chrono::milliseconds after)
{
    g_releasedAt = (Clock::now() + after).time_since_epoch().count();
}

// --- Boxes shown ---------------------------------------------------------------------------

int boxHoldMs()
{
    static const int ms = [] {
        const char* text = std::getenv("TALVORA_DRIVE_BOXES");
        return text ? std::atoi(text) : -1;
    }();
    return ms;
}

} // namespace

// The program's dialogs show boxes only on a platform that shows windows.
QString QGuiApplication::platformName()
{
    static const auto name = realFunction<QString (*)()>("_ZN15QGuiApplication12platformNameEv");
    const QString real = name();
    return boxHoldMs() >= 0 && real == QLatin1String("offscreen") ? QStringLiteral("driven") : real;
}

namespace {

// --- Using the windows -----------------------------------------------------------------------

void postClick(QWidget* target, const QPoint& at, QEvent::Type type = QEvent::MouseButtonPress,
               Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    QCoreApplication::postEvent(
        target, new QMouseEvent(type, local, global, button, button, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, local, global,
                                                        button, Qt::NoButton, Qt::NoModifier));
}

// The left button pressed at `from` and held while the mouse moves on: a drag.
void postDrag(QWidget* target, const QPoint& from)
{
    QCoreApplication::postEvent(target,
                                new QMouseEvent(QEvent::MouseButtonPress, QPointF(from),
                                                QPointF(target->mapToGlobal(from)), Qt::LeftButton,
                                                Qt::LeftButton, Qt::NoModifier));
    for (const QPoint& at : {from + QPoint(0, 20), from + QPoint(0, 40)}) {
        QCoreApplication::postEvent(target,
                                    new QMouseEvent(QEvent::MouseMove, QPointF(at),
                                                    QPointF(target->mapToGlobal(at)), Qt::NoButton,
                                                    Qt::LeftButton, Qt::NoModifier));
    }
}

// The window manager closing a window (its close button): through the window system, as a
// request the program may refuse.
void closeAsTheWindowManager(QWidget* window)
{
    static const auto handleClose = realFunction<bool (*)(QWindow*)>(
        "_ZN22QWindowSystemInterface16handleCloseEventINS_20AsynchronousDeliveryEEEbP7QWindow");
    if (window->windowHandle())
        handleClose(window->windowHandle());
}

// Whether the window is on screen: shown, with its window system window shown too.
bool onScreen(const QWidget* window)
{
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    return window && window->isVisible() && handle && handle->handle() && handle->isVisible();
}

QWidget* madeOfClass(const QString& className)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (QLatin1String(w->metaObject()->className()) == className)
            return w;
    }
    return nullptr;
}

void postKey(QWidget* target, int key, const QString& text = {})
{
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(target,
                                new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

QAction* actionTitled(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* action : actions) {
        if (action->text().section(QLatin1Char('\t'), 0, 0) == text)
            return action;
    }
    return nullptr;
}

QWidget* shown(const char* className)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qstrcmp(w->metaObject()->className(), className) == 0 && w->isVisible())
            return w;
    }
    return nullptr;
}

QAbstractItemView* membersOf(QWidget* browser)
{
    auto* list = browser->findChild<QAbstractItemView*>(QStringLiteral("tlstMonth"));
    return list && list->model() && list->model()->rowCount() > 0 ? list : nullptr;
}

// Where the first row shows a text: a member's name.
QRect firstShownCell(const QAbstractItemView& list)
{
    for (int column = 0; column < list.model()->columnCount(); ++column) {
        const QModelIndex cell = list.model()->index(0, column);
        const QRect rect = list.visualRect(cell);
        if (rect.width() > 0 && !cell.data().toString().isEmpty())
            return rect;
    }
    return {};
}

// A member browser on screen with its rows; with `splashGone`, nothing else in front of it.
QWidget* filledBrowser(bool splashGone)
{
    if (splashGone && shown("frmLoadup"))
        return nullptr;
    QWidget* browser = shown("frmStudents");
    return browser && membersOf(browser) ? browser : nullptr;
}

class MenuDriver : public QObject
{
public:
    MenuDriver() : QObject(qApp)
    {
        connect(&m_tick, &QTimer::timeout, this, &MenuDriver::step);
        m_tick.start(50);
    }

private:
    // The start-up tip, when it is the window in front: closing it closes any open menu too.
    bool closeTip()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || qstrcmp(modal->metaObject()->className(), "frmTip") != 0)
            return false;
        for (QPushButton* button : modal->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("OK")) {
                say("closing the tip of the day");
                button->click();
                return true;
            }
        }
        return false;
    }

    // Every message box, answered once (once it has been up for the hold, when boxes show).
    bool answerBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == m_answered)
            return box != nullptr;
        if (box != m_seen) {
            m_seen = box;
            m_boxUp.start();
            std::fprintf(
                stderr, "menu driver: asked \"%s\": \"%s\"\n", qPrintable(box->windowTitle()),
                qPrintable(QString(box->text()).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        }
        if (boxHoldMs() > 0 && m_boxUp.elapsed() < boxHoldMs())
            return true;
        m_answered = box;
        // A box that comes while a menu is being opened closes that menu: it is opened again.
        if (m_state == State::ChooseItem)
            m_menuClosedByBox = true;
        const bool confirmsExit = box->windowTitle() == QLatin1String("Confirm Exit");
        if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
            say("answering Yes");
            yes->click();
        } else if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            say("answering OK");
            ok->click();
        }
        if (confirmsExit && m_state == State::PressDrawer)
            pressDrawer();
        return true;
    }

    // The transaction window's drawer button, pressed as the mouse presses it.
    void pressDrawer()
    {
        QWidget* till = shown("frmPayment");
        auto* drawer = till ? till->findChild<QPushButton*>(QStringLiteral("cmddrawer")) : nullptr;
        if (!drawer || !drawer->isVisible()) {
            say("the transaction window shows no drawer button");
        } else {
            say("pressing the cash drawer button");
            postClick(drawer, drawer->rect().center());
        }
        m_state = State::Done;
    }

    void closeBrowser(QWidget* browser)
    {
        say("closing the browser window");
        QCoreApplication::postEvent(browser->windowHandle(), new QCloseEvent);
    }

    // The file dialog in front, held until the test lets it go.
    bool handleFileDialog()
    {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || m_releaseDialog.isEmpty())
            return dialog != nullptr;
        if (dialog != m_fileDialog) {
            m_fileDialog = dialog;
            m_saidListed = false;
            // The list with its type column.
            dialog->setViewMode(QFileDialog::Detail);
            std::fprintf(stderr, "menu driver: a file dialog shows %s\n",
                         qPrintable(dialog->directory().absolutePath()));
        }
        if (!m_saidListed) {
            if (!typesShown(*dialog->findChild<QTreeView*>(QStringLiteral("treeView"))))
                return true;
            m_saidListed = true;
            std::fprintf(stderr, "menu driver: the file dialog lists %s\n",
                         qPrintable(dialog->directory().absolutePath()));
        }
        if (!QFile::exists(m_releaseDialog))
            return true;
        say("cancelling the file dialog");
        QWidget* focus = dialog->focusWidget();
        postKey(focus ? focus : dialog, Qt::Key_Escape);
        m_closeOpener = true;
        return true;
    }

    // Whether the list shows files, each with its type.
    static bool typesShown(const QTreeView& list)
    {
        const QAbstractItemModel* model = list.model();
        const QModelIndex root = list.rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row) {
            if (model->index(row, 2, root).data().toString().isEmpty())
                return false;
        }
        return model->rowCount(root) > 0;
    }

    // A print dialog in front: set to print to a file, and its chooser of that file opened.
    bool handlePrintDialog()
    {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || qstrcmp(dialog->metaObject()->className(), "QPrintDialog") != 0)
            return false;
        if (dialog == m_printDialog)
            return true;
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* browse = dialog->findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
        if (!printers || !browse) {
            say("the print dialog has no output file chooser");
            m_printDialog = dialog;
            return true;
        }
        if (!browse->isEnabled()) {
            // The file "printer" is the combo's last.
            printers->setCurrentIndex(printers->count() - 1);
            return true;
        }
        m_printDialog = dialog;
        say("a print dialog shows; choosing its output file");
        postClick(browse, browse->rect().center());
        return true;
    }

    // The dialog the cancelled file dialog came from, closed with Escape.
    bool closeOpener()
    {
        if (!m_closeOpener)
            return false;
        QWidget* opener = QApplication::activeModalWidget();
        if (qobject_cast<QFileDialog*>(opener))
            return true;
        m_closeOpener = false;
        if (opener) {
            say("closing the dialog behind it");
            postKey(opener->focusWidget() ? opener->focusWidget() : opener, Qt::Key_Escape);
        }
        return true;
    }

    // The member window's menu named by a "Menu>Item" item, opened once nothing is in front.
    void openMemberMenu()
    {
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return;
        QWidget* member = shown("frmStudent");
        auto* bar = member ? member->findChild<QMenuBar*>(QStringLiteral("ctbmenu")) : nullptr;
        QAction* top =
            bar ? actionTitled(bar->actions(), item().section(QLatin1Char('>'), 0, 0)) : nullptr;
        if (!top)
            return;
        say("opening a menu of the member window");
        postClick(bar, bar->actionGeometry(top).center());
        m_state = State::ChooseItem;
    }

    // The browser's menu named by a "browser:Menu>Item" item, opened once nothing is in front.
    void openBrowserMenu()
    {
        QWidget* browser = filledBrowser(true);
        if (!browser || QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return;
        auto* bar = browser->findChild<QMenuBar*>(QStringLiteral("ctbmenu"));
        const QString menu = item().mid(int(qstrlen("browser:"))).section(QLatin1Char('>'), 0, 0);
        QAction* top = bar ? actionTitled(bar->actions(), menu) : nullptr;
        if (!top)
            return;
        say("opening a menu of the browser");
        postClick(bar, bar->actionGeometry(top).center());
        m_state = State::ChooseItem;
    }

    // The browser to act on, once it is time.
    QWidget* browserDue()
    {
        if (m_afterMs < 0)
            return QApplication::activeModalWidget() || QApplication::activePopupWidget()
                       ? nullptr
                       : filledBrowser(true);
        QWidget* browser = filledBrowser(false);
        if (!browser)
            return nullptr;
        if (!m_sinceBrowser.isValid()) {
            say("the browser shows its members");
            m_sinceBrowser.start();
        }
        return m_sinceBrowser.elapsed() >= m_afterMs ? browser : nullptr;
    }

    void act(QWidget* browser)
    {
        if (shown("frmLoadup"))
            say("the splash still shows");
        if (item() == QLatin1String("context-menu") || item() == QLatin1String("combo-popup") ||
            item() == QLatin1String("drag")) {
            leaveOpen(browser);
            return;
        }
        if (item() == QLatin1String("close")) {
            closeBrowser(browser);
            m_state = State::Done;
            return;
        }
        if (item().startsWith(QLatin1String("till-"))) {
            QAction* command = nullptr;
            for (QAction* action : browser->findChildren<QAction*>()) {
                if (action->text().startsWith(QLatin1String("New &Transaction")))
                    command = action;
            }
            if (!command)
                return;
            say("opening a new transaction");
            m_browser = browser;
            QMetaObject::invokeMethod(command, &QAction::trigger, Qt::QueuedConnection);
            m_state = State::InTill;
            return;
        }
        if (item().startsWith(QLatin1String("member"))) {
            QAbstractItemView* list = membersOf(browser);
            say("opening the first member");
            postClick(list->viewport(), firstShownCell(*list).center(),
                      QEvent::MouseButtonDblClick);
            m_state = State::TypeInMember;
            return;
        }
        auto* bar = browser->findChild<QMenuBar*>(QStringLiteral("ctbmenu"));
        QAction* file = bar ? actionTitled(bar->actions(), QStringLiteral("&File")) : nullptr;
        if (!file)
            return;
        say("the browser shows its members; opening File");
        postClick(bar, bar->actionGeometry(file).center());
        m_state = State::ChooseItem;
    }

    // --- "again": closing a window again under its own question ---------------------------

    QString againPart(int index) const { return item().section(QLatin1Char(':'), index, index); }

    void closeFirst()
    {
        QWidget* window = shown(againPart(2).toLatin1().constData());
        QWidget* modal = QApplication::activeModalWidget();
        if (!window || (modal && modal != window) || QApplication::activePopupWidget())
            return;
        m_againWindow = window;
        if (againPart(1) == QLatin1String("escape")) {
            say("closing the window with Escape");
            postKey(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape);
        } else {
            say("closing the window with its close button");
            closeAsTheWindowManager(window);
        }
        m_state = State::AgainUnderBox;
    }

    void closeAgainUnderBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !m_againWindow)
            return;
        std::fprintf(stderr, "menu driver: asked \"%s\"\n", qPrintable(box->windowTitle()));
        say("closing the window again with its close button under its question");
        closeAsTheWindowManager(m_againWindow);
        m_againBox = box;
        m_state = State::AgainAnswer;
    }

    void answerAgain()
    {
        if (!m_againBox) {
            say("the question went unanswered");
            nextItem();
            return;
        }
        for (QAbstractButton* button : m_againBox->buttons()) {
            if (button->text().remove(QLatin1Char('&')) == againPart(3)) {
                std::fprintf(stderr, "menu driver: answering %s\n", qPrintable(againPart(3)));
                button->click();
                nextItem();
                return;
            }
        }
    }

    void look()
    {
        QWidget* window = madeOfClass(item().section(QLatin1Char(':'), 1));
        if (!window || qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            return;
        std::fprintf(stderr, "menu driver: %s %s\n", window->metaObject()->className(),
                     onScreen(window) ? "stays on screen" : "is not on screen");
        nextItem();
    }

    void nextItem()
    {
        ++m_next;
        m_state = m_next < m_items.size() ? State::WaitForBrowser : State::Done;
    }

    // --- Left open: a context menu, a combo's list, a drag ------------------------------------

    void leaveOpen(QWidget* browser)
    {
        QAbstractItemView* list = membersOf(browser);
        if (item() == QLatin1String("context-menu")) {
            say("opening the context menu of the first member");
            postClick(list->viewport(), firstShownCell(*list).center(), QEvent::MouseButtonPress,
                      Qt::RightButton);
            m_state = State::LeftOpen;
        } else if (item() == QLatin1String("combo-popup")) {
            QComboBox* combo = nullptr;
            for (QComboBox* each : browser->findChildren<QComboBox*>()) {
                if (!combo && each->isVisible() && each->isEnabled() && each->count() > 0)
                    combo = each;
            }
            if (!combo)
                return say("the browser shows no combo box");
            say("opening the list of a combo box");
            postClick(combo, combo->rect().center());
            m_state = State::LeftOpen;
        } else if (item() == QLatin1String("drag")) {
            say("dragging the first member");
            postDrag(list->viewport(), firstShownCell(*list).center());
            m_state = State::LeftOpen;
        }
    }

    void sayWhatIsOpen()
    {
        QWidget* popup = QApplication::activePopupWidget();
        if (item() == QLatin1String("context-menu") && qobject_cast<QMenu*>(popup)) {
            say("a context menu is open");
            m_leftOpen = true;
            m_state = State::Done;
        } else if (item() == QLatin1String("combo-popup") && popup &&
                   qobject_cast<QComboBox*>(popup->parentWidget())) {
            say("a combo box's list is open");
            m_leftOpen = true;
            m_state = State::Done;
        } else if (item() == QLatin1String("drag") && g_dragLoop) {
            m_state = State::Done; // said by the drag itself
        }
    }

    void step()
    {
        switch (m_state) {
        case State::AgainUnderBox:
            return closeAgainUnderBox();
        case State::AgainAnswer:
            return answerAgain();
        default:
            break;
        }
        if (closeTip()) {
            // Whatever was open closed with it: opened again. A menu still open is chosen from.
            const bool menuOpen = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if ((m_state == State::ChooseItem && !menuOpen) || m_state == State::TypeInMember ||
                m_state == State::LeftOpen || m_leftOpen)
                m_state = State::WaitForBrowser;
            return;
        }
        if (answerBox() || handleFileDialog() || closeOpener() || handlePrintDialog())
            return;
        switch (m_state) {
        case State::WaitForBrowser:
            if (item() == QLatin1String("wait")) {
                if (!QFile::exists(m_goFile)) {
                    if (!std::exchange(m_saidWaiting, true))
                        say("waiting for the test");
                    return;
                }
                // Taken, so that a later "wait" waits for the test again.
                QFile::remove(m_goFile);
                m_saidWaiting = false;
                ++m_next;
                return;
            }
            if (item() == QLatin1String("drop-locks")) {
                const QString school =
                    qEnvironmentVariable("TALVORA_HOME") + QStringLiteral("/data.kvd");
                QFile(school).open(QIODevice::ReadOnly);
                say("opened and closed the school's file");
                ++m_next;
                return;
            }
            if (item().startsWith(QLatin1String("browser:"))) {
                openBrowserMenu();
                return;
            }
            if (item().contains(QLatin1Char('>'))) {
                openMemberMenu();
                return;
            }
            if (item().startsWith(QLatin1String("again:"))) {
                closeFirst();
                return;
            }
            if (item().startsWith(QLatin1String("look:"))) {
                look();
                return;
            }
            if (item() == QLatin1String("wizard")) {
                QWidget* wizard = QApplication::activeModalWidget();
                if (wizard && qstrcmp(wizard->metaObject()->className(), "dlgWizard1") == 0) {
                    say("leaving the wizard with Escape");
                    postKey(wizard->focusWidget() ? wizard->focusWidget() : wizard, Qt::Key_Escape);
                    m_state = State::Done;
                }
                return;
            }
            if (!m_waitFor.isEmpty()) {
                // Only once the start-up is over, so that what the test does next meets the
                // session and not its set-up.
                if (!filledBrowser(true))
                    return;
                if (!QFile::exists(m_waitFor)) {
                    if (!std::exchange(m_saidWaiting, true))
                        say("waiting for the test");
                    return;
                }
                m_waitFor.clear();
            }
            if (QWidget* browser = browserDue())
                act(browser);
            return;
        case State::ChooseItem:
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                QAction* chosen =
                    actionTitled(menu->actions(), item().section(QLatin1Char('>'), -1));
                if (!chosen || menu->actionGeometry(chosen).isEmpty())
                    return;
                say("choosing the item");
                postClick(menu, menu->actionGeometry(chosen).center());
                releaseTheCheck(std::chrono::seconds(1));
                ++m_next;
                m_state = m_next < m_items.size() ? State::WaitForBrowser : State::Done;
            } else if (std::exchange(m_menuClosedByBox, false) &&
                       !QApplication::activeModalWidget()) {
                say("opening the menu again after a box closed it");
                m_state = State::WaitForBrowser;
            }
            return;
        case State::TypeInMember:
            if (QWidget* member = shown("frmStudent")) {
                auto* given = member->findChild<QLineEdit*>(QStringLiteral("txtgiven"));
                if (!given || !given->isEnabled())
                    return;
                for (const QChar c : QStringLiteral("Jo"))
                    postKey(given, c.unicode(), QString(c));
                // Once the keys are handled: the window holds typed changes.
                QTimer::singleShot(0, this, [this] {
                    say("typed into the member window");
                    releaseTheCheck(std::chrono::milliseconds(0));
                    if (m_items.value(m_next - 1) == QLatin1String("member-close")) {
                        if (QWidget* browser = shown("frmStudents"))
                            closeBrowser(browser);
                    }
                });
                // "member|E&xit": the File menu's items next.
                ++m_next;
                m_state = m_next < m_items.size() ? State::WaitForBrowser : State::Done;
            }
            return;
        case State::InTill:
            if (QWidget* till = shown("frmPayment")) {
                auto* received = till->findChild<QLineEdit*>(QStringLiteral("txtpay"));
                if (!received || !received->isEnabled() || !m_browser)
                    return;
                if (item() == QLatin1String("till-amount")) {
                    received->setFocus();
                    received->selectAll();
                    for (const QChar c : QStringLiteral("12x"))
                        postKey(received, c.unicode(), QString(c));
                    say("typed an amount that is no amount");
                }
                QTimer::singleShot(0, this, [this] {
                    if (m_browser)
                        closeBrowser(m_browser);
                });
                m_state = item() == QLatin1String("till-drawer") ? State::PressDrawer : State::Done;
            }
            return;
        case State::LeftOpen:
            sayWhatIsOpen();
            return;
        case State::PressDrawer:
        case State::AgainUnderBox:
        case State::AgainAnswer:
        case State::Done:
            return;
        }
    }

    enum class State
    {
        WaitForBrowser,
        ChooseItem,
        TypeInMember,
        InTill,
        PressDrawer, // once "Confirm Exit" is answered
        AgainUnderBox,
        AgainAnswer,
        LeftOpen,
        Done
    };
    QString item() const { return m_items.value(m_next); }

    State m_state = State::WaitForBrowser;
    const QStringList m_items = qEnvironmentVariable("TALVORA_DRIVE_ITEM").split(QLatin1Char('|'));
    qsizetype m_next = 0;
    const QString m_goFile = qEnvironmentVariable("TALVORA_DRIVE_WAIT");
    QString m_waitFor = m_items.contains(QLatin1String("wait")) ? QString() : m_goFile;
    bool m_saidWaiting = false;
    bool m_menuClosedByBox = false;
    const int m_afterMs = qEnvironmentVariableIsSet("TALVORA_DRIVE_AFTER_MS")
                              ? qEnvironmentVariableIntValue("TALVORA_DRIVE_AFTER_MS")
                              : -1;
    QElapsedTimer m_sinceBrowser;
    QPointer<QMessageBox> m_answered;
    QPointer<QMessageBox> m_seen;
    QElapsedTimer m_boxUp;
    QPointer<QWidget> m_browser;
    const QString m_releaseDialog = qEnvironmentVariable("TALVORA_DRIVE_FILE_DIALOG");
    QPointer<QFileDialog> m_fileDialog;
    QPointer<QWidget> m_printDialog;
    bool m_saidListed = false;
    bool m_closeOpener = false;
    bool m_leftOpen = false; // a context menu or a combo box's list was said to be open
    QPointer<QWidget> m_againWindow;
    QPointer<QMessageBox> m_againBox;
    QTimer m_tick;
};

// Closes the start-up window as the window manager does (Alt+F4, its close button): with
// TALVORA_CLOSE_SPLASH "shown", as it shows, before the start-up road lets any event through;
// with "setup", once the member browser shows behind it while the set-up still runs.
class SplashCloser : public QObject
{
public:
    explicit SplashCloser(QString when) : QObject(qApp), m_when(std::move(when))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* splash = shown("frmLoadup");
        const bool atOnce = m_when == QLatin1String("shown");
        const char* due = atOnce ? "frmLoadup" : "frmStudents";
        if (!widget->isWindow() || !splash || qstrcmp(widget->metaObject()->className(), due) != 0)
            return false;
        qApp->removeEventFilter(this);
        say("closing the splash as the window manager does");
        if (atOnce) {
            QCloseEvent close;
            QCoreApplication::sendEvent(splash->windowHandle(), &close);
        } else {
            QCoreApplication::postEvent(splash->windowHandle(), new QCloseEvent);
        }
        return false;
    }

private:
    const QString m_when;
};

void startDriver()
{
    if (const QString when = qEnvironmentVariable("TALVORA_CLOSE_SPLASH"); !when.isEmpty())
        new SplashCloser(when);
    if (qEnvironmentVariableIsEmpty("TALVORA_DRIVE_ITEM"))
        return;
    // The program's own event loop runs it: the application object is being made now.
    QTimer::singleShot(0, [] { new MenuDriver; });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)

// The program's calls into SQLite come here first.
extern "C" int sqlite3_step(void* statement)
{
    static const auto step = realFunction<int (*)(void*)>("sqlite3_step");
    static const auto connectionOf = realFunction<void* (*)(void*)>("sqlite3_db_handle");
    if (holdMs() > 0 && isWholeFileCheck(statement) && !g_held.exchange(true))
        holdTheCheck(connectionOf(statement));
    holdTheStatement(statement);
    return step(statement);
}

extern "C" int sqlite3_open_v2(const char* file, void** connection, int flags, const char* vfs)
{
    static const auto open =
        realFunction<int (*)(const char*, void**, int, const char*)>("sqlite3_open_v2");
    holdTheOpen(file);
    return open(file, connection, flags, vfs);
}

// The program's single-copy lock, tried.
bool QLockFile::tryLock(int timeout)
{
    static const auto tryLock = realFunction<bool (*)(QLockFile*, int)>("_ZN9QLockFile7tryLockEi");
    static std::atomic_bool said = false;
    const bool locked = tryLock(this, timeout);
    if (!locked && !said.exchange(true))
        say("the lock is held by another copy");
    return locked;
}

// A drag the program starts: said once its own loop runs, and when it has ended. This platform
// ends a drag at once, as if dropped nowhere; here it runs as on a desktop, in a loop of its own
// until it is cancelled (the button is never let go).
Qt::DropAction QDrag::exec(Qt::DropActions supported, Qt::DropAction defaultAction)
{
    static const auto exec =
        realFunction<Qt::DropAction (*)(QDrag*, Qt::DropActions, Qt::DropAction)>(
            "_ZN5QDrag4execE6QFlagsIN2Qt10DropActionEES2_");
    if (QGuiApplication::platformName() == QLatin1String("offscreen") ||
        QGuiApplication::platformName() == QLatin1String("driven")) {
        QEventLoop loop;
        g_dragLoop = &loop;
        QTimer::singleShot(0, [] { say("a drag is under way"); });
        loop.exec();
        g_dragLoop = nullptr;
        say("the drag has ended");
        return Qt::IgnoreAction;
    }
    QTimer::singleShot(0, [] { say("a drag is under way"); });
    const Qt::DropAction done = exec(this, supported, defaultAction);
    say("the drag has ended");
    return done;
}

void QDrag::cancel()
{
    static const auto cancel = realFunction<void (*)()>("_ZN5QDrag6cancelEv");
    if (g_dragLoop) {
        say("the drag is cancelled");
        g_dragLoop->quit();
    }
    cancel();
}

extern "C" void sqlite3_interrupt(void* connection)
{
    static const auto interrupt = realFunction<void (*)(void*)>("sqlite3_interrupt");
    g_interrupted = connection;
    interrupt(connection);
}
