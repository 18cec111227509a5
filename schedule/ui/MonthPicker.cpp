/*
 * Puts the class combo, the month box and the month buttons on the window's toolbar and turns date
 * changes into signals. A date typed or set goes out at once as monthChanged; one picked in the
 * calendar waits until the popup closes; one from a month button waits for the timer and goes out
 * as stepsSettled. The states that steer this are m_droppedDown and whether a month button is
 * disabled.
 */
#include "schedule/ui/MonthPicker.h"

#include "core/ui/DateBoxes.h"
#include "lists/ui/MainListFrame.h"
#include "platform/base/Clock.h"
#include "platform/datepicker/ui/PastedDateEdit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <functional>

namespace {

// The combo of the month's classes; opening it while it is empty is worth a word to the user.
class ClassCombo : public QComboBox
{
public:
    ClassCombo(QWidget* parent, std::function<void()> openedEmpty)
        : QComboBox(parent), m_openedEmpty(std::move(openedEmpty))
    {}

    void showPopup() override
    {
        // An empty combo calls back instead of dropping down a blank list.
        if (count() < 1) {
            m_openedEmpty();
            return;
        }
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_openedEmpty;
};

} // namespace

MonthPicker::MonthPicker(MainListFrame& window) : QObject(&window)
{
    QToolBar* ctb = window.ctb();
    m_cmbclasses = new ClassCombo(ctb, [this] { emit emptyClassesOpened(); });
    m_cmbclasses->setObjectName(QStringLiteral("cmbclasses"));
    m_cmbclasses->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ctb->addWidget(m_cmbclasses);

    auto* month = new PastedDateEdit(ctb);
    m_vmonth = month;
    m_vmonth->setObjectName(QStringLiteral("vmonth"));
    m_vmonth->setAccessibleName(QStringLiteral("Month"));
    DateBoxes::sayRefusedPastes(*month);
    // Must come before calendarWidget() is asked for below, which gives null without the calendar
    // popup.
    m_vmonth->setCalendarPopup(true);
    // Set before dateChanged is connected, so building the toolbar announces no month.
    m_vmonth->setDate(Clock::today());
    ctb->addWidget(m_vmonth);
    m_prevmonth = window.addTool(QStringLiteral("prevmonth"), QStringLiteral("prevmonth"),
                                 QStringLiteral("Previous Month"), false);
    m_nextmonth = window.addTool(QStringLiteral("nextmonth"), QStringLiteral("nextmonth"),
                                 QStringLiteral("Next Month"), false);
    ctb->addSeparator();
    m_inactive = window.addTool(QStringLiteral("inactive"), QStringLiteral("showhidden"),
                                QStringLiteral("Show Inactive Students"), true);
    m_collapse = window.addTool(QStringLiteral("collapse"), QStringLiteral("collapse"),
                                QStringLiteral("Collapse all"), false);
    // The calendar's popup tells when it drops down and closes up.
    m_calendarPopup = m_vmonth->calendarWidget()->window();
    m_calendarPopup->installEventFilter(this);

    m_tmrUpdateMonth = new QTimer(this);
    m_tmrUpdateMonth->setObjectName(QStringLiteral("tmrUpdateMonth"));
    // The timer repeats by default; settle stops it, so one run of steps leads to one load.
    m_tmrUpdateMonth->setInterval(500);
    connect(m_tmrUpdateMonth, &QTimer::timeout, this, &MonthPicker::settle);
    connect(m_vmonth, &QDateEdit::dateChanged, this, &MonthPicker::dateChanged);
}

QDate MonthPicker::date() const
{
    return m_vmonth->date();
}

// Only watches: the events still reach the popup. While it is open m_droppedDown holds back each
// date the user passes through. On closing, the flag has to be cleared before dateChanged is
// called, or that call would return at once; it reports the date even if it is the same as before.
bool MonthPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_calendarPopup && event->type() == QEvent::Show) {
        m_droppedDown = true;
        emit calendarDropped();
    } else if (watched == m_calendarPopup && event->type() == QEvent::Hide && m_droppedDown) {
        m_droppedDown = false;
        dateChanged();
    }
    return QObject::eventFilter(watched, event);
}

void MonthPicker::dateChanged()
{
    if (m_droppedDown)
        return;
    // A month step is under way: the last of quick steps loads, 500 ms after it.
    if (!m_prevmonth->isEnabled() || !m_nextmonth->isEnabled()) {
        // Starting again moves the deadline: steps at 0, 300 and 600 ms give one load at 1100 ms.
        m_tmrUpdateMonth->stop();
        m_tmrUpdateMonth->start();
        return;
    }
    emit monthChanged();
}

// Both buttons stay disabled while stepsSettled is handled, so no step can be pressed meanwhile,
// and a date change made then goes to the timer instead of out as monthChanged.
void MonthPicker::settle()
{
    m_prevmonth->setEnabled(false);
    m_nextmonth->setEnabled(false);
    m_tmrUpdateMonth->stop();
    // The buttons come back however the load ends.
    const auto enable = qScopeGuard([this] {
        m_prevmonth->setEnabled(true);
        m_nextmonth->setEnabled(true);
    });
    emit stepsSettled();
}

int MonthPicker::clampDay(int month, int day, int year)
{
    // Counting from January lets month run past the year: 0 is December of the year before, 13
    // January of the next. Day 31 in month 2 of 2025 becomes 28.
    const QDate first = QDate(year, 1, 1).addMonths(month - 1);
    return std::min(day, first.daysInMonth());
}

bool MonthPicker::step(QAction* pressed)
{
    if (pressed != m_prevmonth && pressed != m_nextmonth)
        return false;
    // The disabled button is how dateChanged, called from within setDate below, knows a step is
    // under way. The guard enables it again on return, so the next quick press is possible.
    pressed->setEnabled(false);
    const auto enable = qScopeGuard([pressed] { pressed->setEnabled(true); });
    const QDate shown = date();
    const int step = pressed == m_prevmonth ? -1 : 1;
    // Stepping from the first of the month avoids days the target month lacks and carries the
    // year. From 31 January 2025 the next step gives 28 February, and the one after 28 March, as
    // the 31 is not remembered.
    const QDate first = QDate(shown.year(), shown.month(), 1).addMonths(step);
    m_vmonth->setDate(QDate(first.year(), first.month(),
                            clampDay(shown.month() + step, shown.day(), shown.year())));
    return true;
}
