// A school for the month attendance window: two locations, karate and judo, two rooms, and
// builders of classes, weekly class times, members of the art and month windows.
#pragma once

#include "core/DataLinks.h"
#include "core/RoutinesUser.h"
#include "core/ui/WindowFactory.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "recurrence/DaysOutOfContract.h"
#include "schedule/AttendMatrix.h"
#include "schedule/ClassFees.h"
#include "schedule/ui/MonthColumns.h"
#include "schedule/ui/frmMonth.h"
#include "tests/support/ContractSchoolTest.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>

namespace monthschool {

// The SQL in SetUp writes these keys again as literals, so a key changed here has to be changed
// there too.
const QString kMain = QStringLiteral("HQ.loc");
const QString kFar = QStringLiteral("HQ.far");
const QString kKarate = QStringLiteral("HQ.karate");
const QString kJudo = QStringLiteral("HQ.judo");
const QColor kBlack(0, 0, 0);

} // namespace monthschool

using namespace monthschool;

// SetUp fills the tables, the builders add classes, times, members and payments, and open() makes
// a window over them. Whatever a window should show on its first load has to be stored before
// open() is called. Tests that get a window from elsewhere add it to m_windows themselves.
class MonthSchool : public ContractSchoolTest
{
protected:
    void SetUp() override
    {
        ContractSchoolTest::SetUp();
        WindowFactory::reset();
        Routines::setUser(QStringLiteral("HQ.1"));
        // Expected texts such as "$42.50" and "10/7/2024" depend on this locale.
        useLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        db().execNative("INSERT INTO dojangs (db, k, Dojang) VALUES ('HQ', 'HQ.loc', 'Main Dojo'), "
                        "('HQ', 'HQ.far', 'Uptown Hall')");
        // Both rows name HQ.1, the user set above; the two have to stay the same instructor.
        db().execNative("INSERT INTO [Instructor Display] (instructor, dojang) VALUES "
                        "('HQ.1', 'HQ.loc'), ('HQ.1', 'HQ.far')");
        db().execNative("INSERT INTO art (db, k, name, display) VALUES "
                        "('HQ', 'HQ.karate', 'Karate', 1), ('HQ', 'HQ.judo', 'Judo', 1)");
        // Room colours as stored: red + 256 × green + 65536 × blue.
        db().execNative("INSERT INTO Rooms (db, k, dojang, room, color) VALUES "
                        "('HQ', 'HQ.mat', 'HQ.loc', 'Mat', 255), "
                        "('HQ', 'HQ.hall', 'HQ.loc', 'Hall', 65280)");
        // Comes after the inserts, because lists loaded earlier would lack these rows. A test that
        // changes arts or classes directly calls it again.
        DataLinks::reloadlists();
        // The queries the program registers at start-up: recording attendance opens them.
        Attendance::registerContractQueries();
        Attendance::registerFeeQueries();
        Attendance::registerMonthQueries();
    }

    void TearDown() override
    {
        // A window that is already gone reads as null through its QPointer, and deleting null does
        // nothing, so a test may close its windows itself.
        for (const QPointer<QWidget>& w : m_windows)
            delete w.data();
        // Events posted by the deletions are handled here, while the base fixture and its database
        // are still up.
        QCoreApplication::processEvents();
        closeOpenWindows();
        WindowFactory::reset();
        ContractSchoolTest::TearDown();
    }

    // Stores the class without any class time, so it has no lessons until weekly() adds one. The
    // values are bound in the order key, location, art, description, which is not the order of the
    // parameters.
    QString classOf(const QString& key, const QString& description, const QString& location = kMain,
                    const QString& art = kKarate)
    {
        db().execNative("INSERT INTO Classes (db, k, dojang, art, description, color) "
                        "VALUES ('HQ', ?, ?, ?, ?, 0)",
                        {key, location, art, description});
        return key;
    }

    // A weekly class time from the start of 2024, ended on `last` when given.
    QString weekly(const QString& classKey, int weekday, int startMinutes,
                   const QString& room = QStringLiteral("HQ.mat"), const QDate& last = {})
    {
        // The start counts minutes from midnight: 18 * 60 + 30 = 1110 gives the 18:30 lesson.
        // Weekday 1 is Monday and 5 is Friday. An invalid `last` is stored as NULL, so the time
        // has no end.
        db().execNative("INSERT INTO ClassTimes (db, class, roomk, day, [start time], duration, "
                        "started, cancelled, recurtype, recurfreq) "
                        "VALUES ('HQ', ?, ?, ?, ?, 60, ?, ?, 0, 1)",
                        {classKey, room, weekday, startMinutes, QDate(2024, 1, 1),
                         last.isValid() ? QVariant(last) : QVariant()});
        // The insert names no k, so the key is read back through the new row's identity. No other
        // insert may come between the two.
        return db()
            .scalarNative("SELECT k FROM ClassTimes WHERE id = ?", {db().lastIdentity()})
            .toString();
    }

    // A month window on Main Dojo's karate, the picker on the day.
    frmMonth* open(const QDate& day, const QString& location = kMain)
    {
        auto* w = new frmMonth;
        // Recorded before the setters run, so TearDown deletes the window even if one of them
        // throws. The window stays hidden; tests that click, draw or measure call show()
        // themselves.
        m_windows << w;
        w->setart(kKarate);
        w->setdojang(location);
        w->setmonth(day);
        w->timeclick();
        return w;
    }

    // Lists the columns after the fixed ones, with "|" for a separator. A month's first entry is a
    // separator, so at(1) is its first lesson.
    static QStringList captions(const frmMonth& w)
    {
        QStringList out;
        const Grid& g = w.grid();
        for (int c = w.fixedcols; c < g.allLevels().columnCount(); ++c)
            out << (g.allLevels().column(c).style().tag == ListCode::kSeparatorTag
                        ? QStringLiteral("|")
                        : g.headerView(c).text);
        return out;
    }

    // Separators are black as well and are skipped, which leaves the header of the chosen lesson.
    static QList<int> blackHeaders(const frmMonth& w)
    {
        QList<int> out;
        for (int c = 1; c < w.grid().allLevels().columnCount(); ++c) {
            if (w.grid().allLevels().column(c).style().tag == ListCode::kSeparatorTag)
                continue;
            if (w.grid().headerView(c).look.backColour == kBlack)
                out << c;
        }
        return out;
    }

    // Returns the first column with exactly this caption, or -1. Columns move when the month or
    // the class times change, so ask again after a rebuild.
    static int columnOf(const frmMonth& w, const QString& caption)
    {
        for (int c = w.fixedcols; c < w.grid().allLevels().columnCount(); ++c) {
            if (w.grid().headerView(c).text == caption)
                return c;
        }
        return -1;
    }

    static QStringList classes(const frmMonth& w)
    {
        QStringList out;
        for (int i = 0; i < w.cmbclasses()->count(); ++i)
            out << w.cmbclasses()->itemText(i);
        return out;
    }

    // A member of the location who holds the art through a rating row.
    QString pupil(const QString& given, const QString& surname, const QString& location = kMain,
                  const QString& art = kKarate)
    {
        const QString key = member(given, surname, location);
        db().execNative("INSERT INTO [student art] (memberk, artk) VALUES (?, ?)", {key, art});
        return key;
    }

    // A payment of the member (none: of nobody) on the day, all of it allocated.
    void payment(const QVariant& memberKey, const QString& amount, const QDate& day)
    {
        // The counter runs on across the tests of a process, giving HQ.pay1, HQ.pay2 and so on, so
        // two payments never share a key.
        static int next = 0;
        const QString key = QStringLiteral("HQ.pay%1").arg(++next);
        db().execNative("INSERT INTO payments (db, k, [membership number], amount, stamp) "
                        "VALUES ('HQ', ?, ?, ?, ?)",
                        {key, memberKey, amount.toDouble(), day});
        db().execNative("INSERT INTO [payment link] (db, payment, amount) VALUES ('HQ', ?, ?)",
                        {key, amount.toDouble()});
    }

    // Searches top rows only, so child rows are never found. The result is the grid's row number,
    // not the position among the top rows, and -1 when nobody has the name.
    static int rowOf(const frmMonth& w, const QString& firstName)
    {
        const Grid& g = w.grid();
        for (int i = 0; i < g.topRowCount(); ++i) {
            if (g.text(g.topRow(i), QStringLiteral("firstname")) == firstName)
                return g.topRow(i);
        }
        return -1;
    }

    // The check the view shows: 0 empty, 1 ticked, 2 greyed.
    static int mark(const frmMonth& w, int row, int column)
    {
        switch (w.grid().cellView(row, column).check) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
        }
    }

    QList<QPointer<QWidget>> m_windows;
};
