// A window whose close asks a question, closed again by the window manager while that question
// is open (its close button pressed once more): the second close does nothing, and the answer
// alone decides whether the window stays, on screen, or goes. The window's close began in code
// (Escape, a Cancel button) or at its own close button.
#include "tests/support/TalvoraTest.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <dlfcn.h>

namespace {

// The window manager's close of a window, through the window system as a close button sends it.
void closeAsTheWindowManager(QWindow* window)
{
    using HandleClose = bool (*)(QWindow*);
    static const auto handleClose = reinterpret_cast<HandleClose>(dlsym(
        RTLD_DEFAULT,
        "_ZN22QWindowSystemInterface16handleCloseEventINS_19SynchronousDeliveryEEEbP7QWindow"));
    ASSERT_NE(handleClose, nullptr);
    handleClose(window);
}

// Asks "Leave?" on closing; while the question is open the window manager closes the window
// again, then the question is answered.
class AsksOnClosing : public QDialog
{
public:
    explicit AsksOnClosing(QMessageBox::StandardButton answer) : m_answer(answer) {}
    int asked = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++asked;
        QMessageBox box(QMessageBox::Question, QStringLiteral("Leave?"),
                        QStringLiteral("Leave this window?"), QMessageBox::Yes | QMessageBox::No,
                        this);
        QTimer::singleShot(0, &box, [this, &box] {
            closeAsTheWindowManager(windowHandle());
            box.button(m_answer)->click();
        });
        if (box.exec() != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        event->accept();
    }

private:
    const QMessageBox::StandardButton m_answer;
};

bool onScreen(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return window.isVisible() && handle && handle->handle() && handle->isVisible();
}

} // namespace

class OneCloseAtATimeTest : public TalvoraTest
{
};

TEST_F(OneCloseAtATimeTest, ASecondCloseUnderTheWindowsOwnQuestionLeavesTheAnswerToDecide)
{
    struct Case
    {
        const char* name;
        bool closedInCode; // else at its close button
        QMessageBox::StandardButton answer;
        bool stays;
    };
    const Case cases[] = {
        {"in code, kept", true, QMessageBox::No, true},
        {"in code, left", true, QMessageBox::Yes, false},
        {"close button, kept", false, QMessageBox::No, true},
        {"close button, left", false, QMessageBox::Yes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AsksOnClosing window(c.answer);
        window.show();
        ASSERT_TRUE(window.windowHandle());
        if (c.closedInCode)
            window.close();
        else
            closeAsTheWindowManager(window.windowHandle());
        EXPECT_EQ(window.asked, 1);
        EXPECT_EQ(onScreen(window), c.stays);
        EXPECT_EQ(window.isVisible(), c.stays);
    }
}
