#include "platform/datepicker/ui/DateBox.h"

#include "platform/base/Clock.h"
#include "platform/datepicker/ui/DayCalendar.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

namespace {

// Every field in numbers at its full width: "d/M/yy" and "d MMM yyyy" become "dd/MM/yyyy" and
// "dd MM yyyy".
QString numericPattern(const QString& pattern)
{
    QString out = pattern;
    out.replace(QRegularExpression(QStringLiteral("d+")), QStringLiteral("dd"));
    out.replace(QRegularExpression(QStringLiteral("M+")), QStringLiteral("MM"));
    out.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    out.remove(QLatin1Char('\''));
    return out;
}

// A digit for each field letter; the separators as they are, escaped where the mask reads them.
QString maskOf(const QString& pattern)
{
    static const QString special = QStringLiteral("90AaNnXxDdHhBb#><!\\[]{}");
    QString mask;
    for (const QChar c : pattern) {
        if (c == u'd' || c == u'M' || c == u'y')
            mask += QLatin1Char('9');
        else if (special.contains(c))
            mask += QLatin1Char('\\') + c;
        else
            mask += c;
    }
    return mask;
}

} // namespace

DateBox::DateBox(QWidget* parent) : QWidget(parent)
{
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("dateText"));
    m_drop = new QToolButton(this);
    m_drop->setObjectName(QStringLiteral("calendar"));
    m_drop->setArrowType(Qt::DownArrow);
    m_drop->setToolTip(tr("Pick the day from a calendar"));
    m_drop->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_drop);
    setFocusProxy(m_edit);
    setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    m_date = Clock::today();
    m_edit->setText(m_date.toString(m_pattern));

    connect(m_edit, &QLineEdit::textEdited, this, &DateBox::typed);
    connect(m_drop, &QToolButton::clicked, this, &DateBox::popUp);
}

void DateBox::setDisplayFormat(const QString& pattern)
{
    m_pattern = numericPattern(pattern);
    const QDate shown = m_date;
    m_edit->setInputMask(maskOf(m_pattern));
    m_edit->setText(shown.toString(m_pattern));
    const QFontMetrics metrics(m_edit->font());
    m_edit->setMinimumWidth(metrics.horizontalAdvance(QDate(2000, 12, 28).toString(m_pattern)) +
                            metrics.averageCharWidth() * 2);
    showLook();
}

void DateBox::setDate(const QDate& date)
{
    if (!date.isValid() && !m_blankAllowed)
        return;
    m_edit->setText(date.isValid() ? date.toString(m_pattern) : QString());
    showLook();
    if (date == m_date)
        return;
    m_date = date;
    emit dateChanged(date);
}

QString DateBox::text() const
{
    return m_edit->text();
}

void DateBox::setText(const QString& text)
{
    m_edit->setText(text);
    showLook();
    takeText();
}

bool DateBox::holdsADate() const
{
    const QDate day = QDate::fromString(m_edit->text(), m_pattern);
    return day.isValid() && day >= firstKept() && day <= lastKept();
}

bool DateBox::isBlank() const
{
    // The mask keeps its separators in an empty box.
    return !m_edit->text().contains(QRegularExpression(QStringLiteral("\\d")));
}

void DateBox::setBlankAllowed(bool allowed)
{
    m_blankAllowed = allowed;
    showLook();
}

void DateBox::setMinimumDate(const QDate& first)
{
    m_minimum = first;
    showLook();
    takeText();
}

DateBox::Refusal DateBox::refusal() const
{
    if (m_blankAllowed && isBlank())
        return Refusal::Taken;
    const QDate day = QDate::fromString(m_edit->text(), m_pattern);
    if (!day.isValid())
        return Refusal::NotADay;
    if (day < firstKept() || day > lastKept())
        return Refusal::YearNotKept;
    if (m_minimum.isValid() && day < m_minimum)
        return Refusal::BeforeMinimum;
    return Refusal::Taken;
}

void DateBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        showLook();
}

void DateBox::typed()
{
    showLook();
    takeText();
    emit textEdited();
}

void DateBox::takeText()
{
    if (refusal() != Refusal::Taken)
        return;
    const QDate day = isBlank() ? QDate() : QDate::fromString(m_edit->text(), m_pattern);
    if (day != m_date) {
        m_date = day;
        emit dateChanged(day);
    }
}

void DateBox::showLook()
{
    // A text the box does not take reads in red, with the reason in its tip.
    const Refusal why = isEnabled() ? refusal() : Refusal::Taken;
    QPalette look = m_edit->palette();
    look.setColor(QPalette::Text,
                  why != Refusal::Taken ? QColor(Qt::red) : palette().color(QPalette::Text));
    m_edit->setPalette(look);
    m_edit->setToolTip(why == Refusal::NotADay ? tr("\"%1\" is not a date.").arg(m_edit->text())
                       : why == Refusal::BeforeMinimum
                           ? tr("\"%1\" is before %2, the first day this box takes.")
                                 .arg(m_edit->text(), m_minimum.toString(m_pattern))
                       : why == Refusal::YearNotKept
                           ? tr("\"%1\" has a year that cannot be kept: type it in full, from "
                                "100 to 9999.")
                                 .arg(m_edit->text())
                           : QString());
}

void DateBox::popUp()
{
    auto* calendar = new QCalendarWidget(this);
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setObjectName(QStringLiteral("calendarPopup"));
    DayCalendar::pickOnly(calendar);
    if (m_minimum.isValid())
        calendar->setMinimumDate(m_minimum);
    calendar->setSelectedDate(m_date.isValid() ? m_date : Clock::today());
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](const QDate& day) {
        calendar->close();
        setDate(day);
    });
    calendar->move(m_edit->mapToGlobal(QPoint(0, m_edit->height())));
    calendar->show();
}
