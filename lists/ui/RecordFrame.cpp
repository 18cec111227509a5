/*
 * Takes a record window from its close event to its end. closeRecord() asks mayclose(), which
 * settles unsaved changes by a question, a guarded save or dropping them; then what the window
 * held is released and the dialog ends or the window is deleted. Two flags carry state between
 * these steps: m_closing lets a close pass without the question, and m_saved decides whether a
 * dialog ends Accepted. The derived window supplies the save, the question and the clean-up as
 * hooks.
 */
#include "lists/ui/RecordFrame.h"

#include "core/ui/ClosingRoad.h"
#include "core/ui/DateBoxes.h"
#include "core/ui/EventGuard.h"
#include "core/ui/WindowKind.h"
#include "lists/cformdefault.h"
#include "lists/ui/cWindowDefaults.h"

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QWidget>
#include <utility>

namespace {

// Escape that no control of the window took (an open cell editor, a list's drag) is the
// window's Cancel: it closes through the close question. A dialog has its own Cancel for it.
class EscapeCancels : public QObject
{
public:
    explicit EscapeCancels(QWidget& window) : QObject(&window), m_window(window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_window || event->type() != QEvent::KeyPress || !m_window.isWindow() ||
            qobject_cast<QDialog*>(&m_window))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        // close() sends a close event, so an Escape still meets the question; the key counts as
        // taken even when the window stays open.
        m_window.close();
        return true;
    }

private:
    QWidget& m_window;
};

} // namespace

RecordFrame::RecordFrame(QWidget* window, const QLoggingCategory& log)
    : m_window(window), m_log(log)
{
    new EscapeCancels(*window);
}

RecordFrame::~RecordFrame()
{
    // The frame is the later base of the window, so it is destroyed while the widget part still
    // exists and the limit can still be taken off it.
    if (m_limit.holdsWindow())
        m_limit.unSet();
}

void RecordFrame::frameWindow(bool withSavedLayout)
{
    if (!WindowKinds::traitsOf(m_window).minimumTwips.isEmpty())
        m_limit.setupKind(m_window);
    if (withSavedLayout)
        m_layout = ListCode::gWinDefaults().getdefaults(m_window);
}

QString RecordFrame::saveChangesTo(const QString& nameAndEnding)
{
    return QStringLiteral("Save changes to ") + nameAndEnding;
}

QString RecordFrame::typedNonDay() const
{
    return DateBoxes::refusal(*m_window);
}

QString RecordFrame::nonDayTip() const
{
    return DateBoxes::refusalTip(*m_window);
}

bool RecordFrame::datesOrSay() const
{
    return DateBoxes::takenOrSay(*m_window);
}

bool RecordFrame::saveGuarded()
{
    if (!datesOrSay())
        return false;
    // Stays false when saveRecord() raises, since the assignment then never runs.
    bool saved = false;
    EventGuard::run(m_log, [&] { saved = saveRecord(); });
    return saved;
}

bool RecordFrame::mayclose()
{
    if (!unsavedChanges())
        return true;
    if (closesUnasked())
        return true;
    const CloseQuestion question = closeQuestion();
    const Dialogs::Button answer =
        Dialogs::ask({question.title, question.text, question.icon,
                      Dialogs::Yes | Dialogs::No | Dialogs::Cancel, question.defaultButton});
    if (answer == Dialogs::Cancel)
        return false;
    if (answer == Dialogs::Yes) {
        // Kept for closeRecord(), which turns it into the dialog's result; a failed save gives
        // false and so refuses the close.
        m_saved = saveGuarded();
        return m_saved;
    }
    dropChanges();
    return true;
}

bool RecordFrame::closesUnasked()
{
    // Tests for unsaved changes itself because a window's own mayclose() may call it first.
    if (!unsavedChanges() || !(Routines::fileTakesNoWrites() || Routines::unattended()))
        return false;
    Routines::tellChangesCannotBeStored(*m_window);
    dropChanges();
    return true;
}

bool RecordFrame::closesWithoutSaving(const QString& why)
{
    const Dialogs::Button answer = Dialogs::ask(
        {QStringLiteral("Close Without Saving"),
         why + QStringLiteral("\n\nThe changes in this window cannot be saved until that is put "
                              "right. OK closes the window without them; Cancel keeps it open."),
         Dialogs::Icon::Warning, Dialogs::Ok | Dialogs::Cancel, Dialogs::Ok});
    if (answer != Dialogs::Ok)
        return false;
    dropChanges();
    return true;
}

void RecordFrame::closeWithoutAsking(bool accepted)
{
    // Both flags are set first because close() delivers the close event before it returns, and
    // closeRecord() reads them there.
    m_closing = true;
    m_saved = accepted;
    m_window->close();
}

void RecordFrame::closeRecord(QCloseEvent* event)
{
    if (!m_closing) {
        // Starts false so that an error raised inside mayclose() keeps the window open.
        bool closing = false;
        EventGuard::run(m_log, [&] { closing = mayclose(); });
        if (!closing) {
            event->ignore();
            return;
        }
    }
    m_closing = true;
    event->accept();
    EventGuard::runLogged(m_log, QStringLiteral("releasing what a closed record window held"),
                          [this] { recordClosed(); });
    const bool saved = std::exchange(m_saved, false);
    // A dialog its owner runs again asks again.
    m_closing = false;
    if (auto* dialog = qobject_cast<QDialog*>(m_window)) {
        dialog->done(saved ? QDialog::Accepted : QDialog::Rejected);
        if (!dialog->testAttribute(Qt::WA_DeleteOnClose))
            return; // its owner ends it
    }
    // Unsaved edits go with the window; the openers make a new one next time.
    Routines::markUnloaded(m_window);
    // Only a plain widget passes this test, as a dialog without the attribute has returned above.
    // It is deleted later because its own close event is still being handled.
    if (!m_window->testAttribute(Qt::WA_DeleteOnClose))
        m_window->deleteLater();
}
