#include "lists/ui/RecordFrame.h"

#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/WindowKind.h"
#include "lists/cformdefault.h"
#include "lists/ui/cWindowDefaults.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/datepicker/ui/DatePicker.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QWidget>
#include <utility>

RecordFrame::RecordFrame(QWidget* window, const QLoggingCategory& log)
    : m_window(window), m_log(log)
{}

RecordFrame::~RecordFrame()
{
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

namespace {

// The date box's name as the user reads it: the caption the window gives it, else its label's
// text without the mnemonic and colon.
QString boxName(const QWidget& window, const QWidget& box)
{
    if (!box.accessibleName().isEmpty())
        return box.accessibleName();
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->buddy() != &box)
            continue;
        QString text = label->text();
        text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        text = text.trimmed();
        if (text.endsWith(QLatin1Char(':')))
            text.chop(1);
        return text.trimmed();
    }
    return QStringLiteral("date");
}

// A picker that may hold no day answers for its own box; a box alone holds a day or not.
QWidget* firstNonDay(const QWidget& window)
{
    for (DateBox* box : window.findChildren<DateBox*>()) {
        auto* picker = qobject_cast<DatePicker*>(box->parentWidget());
        if (picker ? picker->typedNotADate() : !box->holdsADate())
            return picker ? static_cast<QWidget*>(picker) : box;
    }
    return nullptr;
}

QString typedTextOf(const QWidget& box)
{
    if (const auto* picker = qobject_cast<const DatePicker*>(&box))
        return picker->typedText();
    return static_cast<const DateBox&>(box).text();
}

} // namespace

QString RecordFrame::typedNonDay() const
{
    const QWidget* box = firstNonDay(*m_window);
    if (!box)
        return {};
    return QStringLiteral("The %1 \"%2\" is not a date. Type a day of the calendar or pick one "
                          "from the calendar.")
        .arg(boxName(*m_window, *box), typedTextOf(*box));
}

QString RecordFrame::nonDayTip() const
{
    const QWidget* box = firstNonDay(*m_window);
    if (!box)
        return {};
    return QStringLiteral("The %1 box holds no day of the calendar: type one or pick one from "
                          "the calendar.")
        .arg(boxName(*m_window, *box));
}

bool RecordFrame::datesOrSay() const
{
    const QString why = typedNonDay();
    if (why.isEmpty())
        return true;
    Dialogs::inform(QStringLiteral("Not a date"), why, Dialogs::Icon::Critical);
    if (QWidget* box = firstNonDay(*m_window))
        box->setFocus(Qt::OtherFocusReason);
    return false;
}

bool RecordFrame::saveGuarded()
{
    if (!datesOrSay())
        return false;
    bool saved = false;
    EventGuard::run(m_log, [&] { saved = saveRecord(); });
    return saved;
}

bool RecordFrame::mayclose()
{
    if (!unsavedChanges())
        return true;
    const CloseQuestion question = closeQuestion();
    const Dialogs::Button answer =
        Dialogs::ask({question.title, question.text, question.icon,
                      Dialogs::Yes | Dialogs::No | Dialogs::Cancel, question.defaultButton});
    if (answer == Dialogs::Cancel)
        return false;
    if (answer == Dialogs::Yes) {
        m_saved = saveGuarded();
        return m_saved;
    }
    dropChanges();
    return true;
}

void RecordFrame::closeWithoutAsking(bool accepted)
{
    m_closing = true;
    m_saved = accepted;
    m_window->close();
}

void RecordFrame::closeRecord(QCloseEvent* event)
{
    if (!m_closing) {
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
    if (!m_window->testAttribute(Qt::WA_DeleteOnClose))
        m_window->deleteLater();
}
