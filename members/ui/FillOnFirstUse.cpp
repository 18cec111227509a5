/*
 * Runs a combo's fill the first time the combo or its line edit gets the focus, a press, the wheel
 * or a key, or when code calls ensure; one flag, cleared by reset, keeps later uses from filling
 * it again.
 */
#include "members/ui/FillOnFirstUse.h"

#include "core/ui/EventGuard.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <utility>

FillOnFirstUse::FillOnFirstUse(QComboBox* combo, std::function<void()> fill)
    : QObject(combo), m_fill(std::move(fill))
{
    combo->installEventFilter(this);
    // The line edit of an editable combo takes focus and presses itself, so it is watched too.
    if (combo->lineEdit())
        combo->lineEdit()->installEventFilter(this);
}

void FillOnFirstUse::ensure()
{
    if (!m_filled)
        fillNow();
}

void FillOnFirstUse::fillNow()
{
    // Set first: a fill that changes the combo's text may ask for the items again.
    m_filled = true;
    m_fill();
}

bool FillOnFirstUse::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        if (!m_filled)
            EventGuard::run([&] { fillNow(); });
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
