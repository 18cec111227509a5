// A box's parent is a main window or none, never a window that may go by itself (a run's
// progress), and a box is owned one way: a box over a window that goes while it waits for its
// answer goes with it, answered with what changes nothing.
#include "core/ui/QtDialogs.h"
#include "core/ui/frmProgress.h"
#include "tests/support/KindStandIns.h"
#include "tests/support/TalvoraTest.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>

class BoxOwnerBrowser : public QWidget, public KindStandIn<MemberListWindow>
{
    Q_OBJECT
public:
    BoxOwnerBrowser() { WindowKinds::mark(this, MemberListKind); }
};

class BoxOwnerTest : public TalvoraTest
{
};

TEST_F(BoxOwnerTest, ABoxIsOverTheActiveMainWindowOrOverNone)
{
    BoxOwnerBrowser browser;
    frmProgress progress;
    QWidget record;
    struct Case
    {
        const char* name;
        QWidget* active;
        QWidget* parent;
    };
    const Case cases[] = {
        {"the member browser", &browser, &browser},
        {"the day's run's progress", &progress, nullptr},
        {"a record window", &record, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.active->show();
        c.active->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.active));
        EXPECT_EQ(Dialogs::QtDialogs::boxParent(), c.parent);
        c.active->hide();
    }
}

TEST_F(BoxOwnerTest, ABoxWhoseWindowGoesWhileItWaitsGoesWithItOnce)
{
    struct Case
    {
        Dialogs::Buttons buttons;
        Dialogs::Button answer; // the one that changes nothing
    };
    const Case cases[] = {
        {Dialogs::Yes | Dialogs::No | Dialogs::Cancel, Dialogs::Cancel},
        {Dialogs::Yes | Dialogs::No, Dialogs::No},
        {Dialogs::Ok, Dialogs::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        QPointer<QWidget> window = new BoxOwnerBrowser;
        window->show();
        int boxesGone = 0;
        bool boxSeen = false;
        // Runs in the box's own loop, once it is up.
        QTimer::singleShot(0, qApp, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            boxSeen = box && box->parent() == window;
            if (box)
                QObject::connect(box, &QObject::destroyed, [&boxesGone] { ++boxesGone; });
            delete window;
        });
        const Dialogs::Button answer = Dialogs::QtDialogs::answer(
            {QStringLiteral("Save Changes"), QStringLiteral("Save the changes?"),
             Dialogs::Icon::Question, c.buttons, Dialogs::Yes},
            window);
        EXPECT_TRUE(boxSeen);
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(boxesGone, 1);
        EXPECT_EQ(answer, c.answer);
    }
}

#include "BoxOwnerTest.moc"
