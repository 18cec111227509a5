/*
 * Turns typed codes and clicks on lesson cells into stored attendance. Keys gather in m_keybuffer
 * until a code is complete, then add looks the member up and records the lesson; tick and untick
 * start from a grid row and take its member key as it is. In all three the store comes first, and
 * counts, ratings and messages follow only when it succeeded. On a failed store add logs and
 * returns false, while tick and untick put the cell back and throw.
 */
#include "schedule/ui/MonthMarks.h"

#include "core/Dialogs.h"
#include "core/RoutinesUtil.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "members/ui/StudentUpdater.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "schedule/MonthCheckIn.h"
#include "schedule/ui/MonthWindows.h"
#include "schedule/ui/WedgeKeys.h"
#include "schedule/ui/frmMonth.h"

#include <QLabel>
#include <QLoggingCategory>

namespace {

const QString kMarkKey = QStringLiteral("k");
const QString kMarkCount = QStringLiteral("count");

struct MarkedLesson
{
    QString classTime;
    QDate date;
};

// Joins the day in the column's tag to the year and month the window shows. The column must be a
// lesson's: otherwise the day stays 0, the date is invalid and the class time empty.
MarkedLesson markedLesson(const frmMonth& window, int column)
{
    int day = 0;
    MarkedLesson lesson;
    window.lessonColumnInfo(column, day, lesson.classTime);
    const QDate shown = window.month();
    lesson.date = QDate(shown.year(), shown.month(), day);
    return lesson;
}

// The member lists show the rungs the mark wrote, now that they are stored; the mark is stored
// whatever they do.
void tellRungs(const QString& member, const Attendance::TickedLesson& marked)
{
    EventGuard::runLogged(lcUi(), QStringLiteral("showing the member's rating"), [&] {
        Attendance::tellRatings(member, marked.rungs, &Routines::updateratingsall);
    });
}

QString memberName(const Grid& g, int row)
{
    return g.text(row, QStringLiteral("firstname")) + QLatin1Char(' ') +
           g.text(row, QStringLiteral("lastname"));
}

} // namespace

bool MonthMarks::keyPress(const QKeyEvent& key)
{
    const int code = WedgeKeys::wedgeCode(key);
    // A code of 0 marks a key that is not for the buffer; returning false tells the caller it was
    // not taken.
    if (code == 0)
        return false;
    // Gives an empty text while the code is still being gathered, and the whole code once it is
    // finished.
    const QString typed = Routines::wedgekey(code, m_keybuffer);
    if (!typed.isEmpty()) {
        const int column = m_window.selectedLessonColumn();
        // A copy, because add replaces the text it is given with the key of the member it found.
        // The updater below needs that key, not what was typed.
        QString member = typed;
        if (column < 0) {
            Dialogs::inform(QStringLiteral("Class not found"),
                            QStringLiteral("You have not selected a valid day and time for this "
                                           "class"),
                            Dialogs::Icon::Critical);
        } else if (add(member, column, true)) {
            Attendance::refreshMonthWindows(nullptr);
            m_window.updatelessoncount();
            // The charges the check-in raised show in every open list of the member at once.
            Members::studentUpdater().add(member, false, true, QString());
        }
    }
    // Reached for each key taken, so the panel follows the buffer as it grows and after a code is
    // finished. The key counts as taken even when nothing could be recorded.
    m_window.panel(4)->setText(m_keybuffer);
    return true;
}

bool MonthMarks::add(QString& text, int column, bool verify)
{
    try {
        // Without verify the text is trusted to be a member key already: it stands as the single
        // match and no lookup is made.
        Attendance::TypedMember found{Attendance::TypedMember::Match::One, text, {}};
        if (verify)
            found = Attendance::findTypedMember(text);
        if (found.match == Attendance::TypedMember::Match::Several) {
            Dialogs::ask({.title = QString(), .text = QStringLiteral("Too Many Matches")});
            return false;
        }
        if (found.match == Attendance::TypedMember::Match::None) {
            Dialogs::inform(QStringLiteral("No Matches"),
                            QStringLiteral("Person not known, try again"), Dialogs::Icon::Critical);
            return false;
        }
        // From here the caller's text holds the member key, even if the lesson turns out to be
        // missing and false is returned.
        text = found.key;
        int day = 0;
        QString classTime;
        if (!m_window.lessonColumnInfo(column, day, classTime) || classTime.isEmpty())
            return false;
        const QDate shown = m_window.month();
        // The inner tickLesson runs first and may throw, which skips tellRungs and the inactive
        // notice and goes straight to the catch below.
        tellRungs(text,
                  Attendance::tickLesson(text, classTime, QDate(shown.year(), shown.month(), day),
                                         m_window.selectedart()));
        // Found by what was typed or scanned: a member who is not active is checked in, but
        // never without a word.
        if (!found.inactiveName.isEmpty())
            Dialogs::inform(QStringLiteral("Inactive Member"),
                            QStringLiteral("%1 is not an active member. The attendance was "
                                           "recorded; make the member active on the member "
                                           "window if they are training again.")
                                .arg(found.inactiveName),
                            Dialogs::Icon::Warning);
        return true;
    } catch (const talvora::Error& e) {
        qCWarning(lcUi).noquote() << "month window: attendance not recorded:" << e.message();
        return false;
    }
}

void MonthMarks::tick(int row, int column)
{
    Grid& g = m_window.grid();
    const QString member = g.text(row, kMarkKey);
    const MarkedLesson lesson = markedLesson(m_window, column);
    Attendance::TickedLesson ticked;
    try {
        ticked =
            Attendance::tickLesson(member, lesson.classTime, lesson.date, m_window.selectedart());
    } catch (const talvora::Error& e) {
        // Nothing was recorded: the cell and the counts stay as they were.
        g.cell(row, column).setCheck(Qt::Unchecked);
        // Wrapped so that the message names the member and the lesson. The throw leaves before the
        // counts below are touched.
        throw talvora::Error(QStringLiteral("The attendance of %1 at the lesson %2 could not be "
                                            "recorded: %3")
                                 .arg(memberName(g, row), g.headerView(column).text, e.message()));
    }
    const int count = g.value(row, kMarkCount).toInt() + 1;
    g.setValue(row, kMarkCount, count);
    // studentcount is of members with at least one attendance, so only a member's first tick
    // raises it: a count going from 0 to 1 does, from 3 to 4 does not.
    if (count == 1)
        ++m_window.studentcount;
    tellRungs(member, ticked);
}

// The mirror of tick, with the cell set back to Checked on failure and the error passed on
// unchanged.
void MonthMarks::untick(int row, int column)
{
    Grid& g = m_window.grid();
    const QString member = g.text(row, kMarkKey);
    const MarkedLesson lesson = markedLesson(m_window, column);
    Attendance::TickedLesson unticked;
    try {
        unticked =
            Attendance::untickLesson(member, lesson.classTime, lesson.date, m_window.selectedart());
    } catch (const talvora::Error&) {
        // The attendance is still there: so is the tick.
        g.cell(row, column).setCheck(Qt::Checked);
        throw;
    }
    // The old count decides: from 1 to 0 the member no longer attends and studentcount drops by
    // one, from 4 to 3 it stays. A count already at 0 stays at 0 and leaves studentcount alone.
    const int before = g.value(row, kMarkCount).toInt();
    g.setValue(row, kMarkCount, std::max(0, before - 1));
    if (before == 1)
        m_window.studentcount = std::max(0, m_window.studentcount - 1);
    tellRungs(member, unticked);
    // Filled with the charges that untickLesson did not take off because they are paid; the user
    // is told only when there are some.
    const QStringList& kept = unticked.paidKept;
    if (!kept.isEmpty())
        Dialogs::inform(
            QStringLiteral("Paid Charges Kept"),
            QStringLiteral("The attendance of %1 is taken off, but these charges for it are paid "
                           "and stay on the bill:\n\n%2\n\nTo give the money back, open the "
                           "member's transaction (double-click the order under the member) and "
                           "use \"Cancel/Return Order\".")
                .arg(memberName(g, row), kept.join(QLatin1Char('\n'))),
            Dialogs::Icon::Information);
}
