/*
 * Joins a tick box and a DateBox into one value that is either a day or empty. Changes from the
 * tick, the box and the program all meet in setValue(), which brings both children into line and
 * emits changed when the value differs. m_setting keeps the children's signals from calling back
 * into it meanwhile.
 */
#include "platform/datepicker/ui/DatePicker.h"

#include "platform/base/Clock.h"
#include "platform/base/DateFormats.h"
#include "platform/datepicker/ui/DateBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QScopedValueRollback>

namespace {
// Brings values to a plain day or an empty variant: 4 March 2015 14:30 loses its time, and what
// cannot be read as a date becomes empty.
QVariant normalised(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    const QDate day =
        value.metaType().id() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
    return day.isValid() ? QVariant(day) : QVariant();
}
} // namespace

DatePicker::DatePicker(QWidget* parent) : QWidget(parent)
{
    m_tick = new QCheckBox(this);
    m_tick->setObjectName(QStringLiteral("tick"));
    m_edit = new DateBox(this);
    m_edit->setObjectName(QStringLiteral("date"));
    m_edit->setDisplayFormat(DateFormats::shortPatternFor());
    m_edit->setDate(Clock::today());
    m_edit->setEnabled(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_tick);
    layout->addWidget(m_edit, 1);
    setFocusProxy(m_edit);

    connect(m_tick, &QCheckBox::toggled, this, [this](bool ticked) {
        if (m_setting)
            return;
        // Ticking an empty picker offers today's date, as the user sees it in the box.
        setValue(ticked ? QVariant(m_edit->date()) : QVariant());
    });
    connect(m_edit, &DateBox::dateChanged, this, [this] {
        if (!m_setting)
            takeEdit();
    });
    // A text that stops or starts being a day is a change the window must weigh.
    connect(m_edit, &DateBox::textEdited, this, [this] {
        // DateBox raises dateChanged before textEdited, so a newly typed good day has gone through
        // setValue() and cleared m_typedBad by now, and changed is not emitted twice. This catches
        // a text mended back to the day already held, which raises no dateChanged.
        const bool bad = typedNotADate();
        if (bad == m_typedBad)
            return;
        m_typedBad = bad;
        emit changed();
    });
}

QVariant DatePicker::value() const
{
    return m_value;
}

bool DatePicker::isNull() const
{
    return m_value.isNull();
}

QDate DatePicker::date() const
{
    return m_value.toDate();
}

void DatePicker::setValue(const QVariant& value)
{
    m_typedBad = false;
    const QVariant next = normalised(value);
    const bool differs = next.isNull() != m_value.isNull() || next.toDate() != m_value.toDate();
    {
        // The block ends before changed is emitted, so a listener may set the value or tick again
        // with m_setting restored.
        const QScopedValueRollback<bool> setting(m_setting, true);
        m_value = next;
        m_tick->setChecked(!next.isNull());
        m_edit->setEnabled(!next.isNull());
        // An empty value leaves the box's day in place, disabled, for the next tick to take up.
        if (!next.isNull())
            m_edit->setDate(next.toDate());
    }
    if (differs)
        emit changed();
}

bool DatePicker::typedNotADate() const
{
    return !m_value.isNull() && m_edit->refusal() != DateBox::Refusal::Taken;
}

QString DatePicker::typedText() const
{
    return m_edit->text();
}

void DatePicker::setDisplayFormat(const QString& format)
{
    m_edit->setDisplayFormat(format);
}

void DatePicker::setMaximumDate(const QDate& last)
{
    m_edit->setMaximumDate(last);
}

void DatePicker::takeEdit()
{
    if (m_value.isNull())
        return;
    // The box already holds this day, so setDate() leaves the text being typed untouched.
    setValue(m_edit->date());
}
