// Loaded into the program by a test (LD_PRELOAD) to use it as a user would: once a member
// browser shows its members (and, when TALVORA_DRIVE_WAIT names a file, once the test has made
// that file), it opens the browser's File menu and chooses the items named by TALVORA_DRIVE_ITEM
// ("|" between them) one after the other with the mouse (or, for "close", closes the browser's
// window as its title bar's close button does), and answers Yes to the question that follows. The
// tip of the day comes on a timer and may come in between: it is closed with its OK, as a user
// closes it, and the menu opened again. Each step is written to standard error. The clicks are
// posted, so that the program handles them from its own event loop as it handles the user's.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <utility>

namespace {

void say(const char* step)
{
    std::fprintf(stderr, "menu driver: %s\n", step);
    std::fflush(stderr);
}

void postClick(QWidget* target, const QPoint& at)
{
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    QCoreApplication::postEvent(target,
                                new QMouseEvent(QEvent::MouseButtonPress, local, global,
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target,
                                new QMouseEvent(QEvent::MouseButtonRelease, local, global,
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

QAction* actionTitled(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* action : actions) {
        if (action->text().section(QLatin1Char('\t'), 0, 0) == text)
            return action;
    }
    return nullptr;
}

// A member browser on screen with its rows, and nothing else in front of it.
QWidget* filledBrowser()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qstrcmp(w->metaObject()->className(), "frmLoadup") == 0 && w->isVisible())
            return nullptr; // the splash window is still up
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qstrcmp(w->metaObject()->className(), "frmStudents") != 0 || !w->isVisible())
            continue;
        const auto* list = w->findChild<QAbstractItemView*>(QStringLiteral("tlstMonth"));
        if (list && list->model() && list->model()->rowCount() > 0)
            return w;
    }
    return nullptr;
}

class MenuDriver : public QObject
{
public:
    MenuDriver() : QObject(qApp)
    {
        connect(&m_tick, &QTimer::timeout, this, &MenuDriver::step);
        m_tick.start(200);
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

    void step()
    {
        if (m_state != State::Done && closeTip()) {
            if (m_state == State::ChooseItem)
                m_state = State::WaitForBrowser;
            return;
        }
        switch (m_state) {
        case State::WaitForBrowser:
            if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
                return;
            if (!m_waitFor.isEmpty()) {
                if (!QFile::exists(m_waitFor)) {
                    if (!std::exchange(m_saidWaiting, true))
                        say("waiting for the test");
                    return;
                }
                m_waitFor.clear();
            }
            if (QWidget* browser = filledBrowser()) {
                if (item() == QLatin1String("close")) {
                    say("closing the browser window");
                    QCoreApplication::postEvent(browser->windowHandle(), new QCloseEvent);
                    m_state = State::AnswerQuestion;
                    return;
                }
                auto* bar = browser->findChild<QMenuBar*>(QStringLiteral("ctbmenu"));
                QAction* file =
                    bar ? actionTitled(bar->actions(), QStringLiteral("&File")) : nullptr;
                if (!file)
                    return;
                say("the browser shows its members; opening File");
                postClick(bar, bar->actionGeometry(file).center());
                m_state = State::ChooseItem;
            }
            return;
        case State::ChooseItem:
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                QAction* chosen = actionTitled(menu->actions(), item());
                if (!chosen || menu->actionGeometry(chosen).isEmpty())
                    return;
                say("choosing the item");
                postClick(menu, menu->actionGeometry(chosen).center());
                ++m_next;
                m_state = m_next < m_items.size() ? State::WaitForBrowser : State::AnswerQuestion;
            }
            return;
        case State::AnswerQuestion:
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                std::fprintf(stderr, "menu driver: asked \"%s\"\n", qPrintable(box->text()));
                if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                    say("answering Yes");
                    yes->click();
                }
                m_state = State::Done;
            }
            return;
        case State::Done:
            return;
        }
    }

    enum class State
    {
        WaitForBrowser,
        ChooseItem,
        AnswerQuestion,
        Done
    };
    QString item() const { return m_items.value(m_next); }

    State m_state = State::WaitForBrowser;
    const QStringList m_items = qEnvironmentVariable("TALVORA_DRIVE_ITEM").split(QLatin1Char('|'));
    qsizetype m_next = 0;
    QString m_waitFor = qEnvironmentVariable("TALVORA_DRIVE_WAIT");
    bool m_saidWaiting = false;
    QTimer m_tick;
};

void startDriver()
{
    // The program's own event loop runs it: the application object is being made now.
    QTimer::singleShot(0, [] { new MenuDriver; });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
