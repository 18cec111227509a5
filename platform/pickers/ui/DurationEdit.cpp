/*
 * Puts a minutes box over a total in seconds; m_setting tells a value set by the program from one
 * the user typed.
 */
#include "platform/pickers/ui/DurationEdit.h"

#include <QHBoxLayout>
#include <QSpinBox>
#include <limits>

DurationEdit::DurationEdit(QWidget* parent) : QWidget(parent), m_minutes(new QSpinBox(this))
{
    m_minutes->setObjectName(QStringLiteral("minutes"));
    // The largest entry is 35791394, so that minutes * 60 still fits an int.
    m_minutes->setRange(0, std::numeric_limits<int>::max() / 60);
    m_minutes->setSuffix(QStringLiteral(" minutes"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_minutes);
    setFocusProxy(m_minutes);
    connect(m_minutes, &QSpinBox::valueChanged, this, [this](int minutes) {
        if (m_setting)
            return;
        m_seconds = minutes * 60;
        emit totalSecondsChanged(m_seconds);
    });
}

void DurationEdit::setTotalSeconds(int seconds)
{
    // The exact total stays: 90 shows as 1 minute but remains 90 until the user edits.
    m_seconds = seconds < 0 ? 0 : seconds;
    m_setting = true;
    m_minutes->setValue(m_seconds / 60);
    m_setting = false;
}
