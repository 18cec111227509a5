// The class-time editor as the schedule window opens it, on the school of ScheduleSchool, with
// helpers that find its controls and work them as the user does.
#pragma once

#include "core/DataLinks.h"
#include "core/ui/ComboItems.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/mLocale.h"
#include "platform/timetable/ui/WeekTimetable.h"
#include "schedule/ui/dlgClassName.h"
#include "schedule/ui/frmSched.h"
#include "tests/schedule/ScheduleSchool.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <memory>

class ClassEditorFixture : public ScheduleSchool
{
protected:
    void SetUp() override
    {
        ScheduleSchool::SetUp();
        DataLinks::reloadlists();
        mLocale::initLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        WindowFactory::registerKind(ClassNameKind, [] { return new dlgClassName; });
    }
    void TearDown() override
    {
        m_schedule.reset();
        closeOpenWindows();
        WindowFactory::reset();
        mLocale::reset();
        ScheduleSchool::TearDown();
    }

    frmSched& schedule()
    {
        if (!m_schedule) {
            m_schedule = std::make_unique<frmSched>();
            m_schedule->show();
        }
        return *m_schedule;
    }
    // The editor the schedule window opens: on the chosen lesson, or a new class time.
    dlgClassName* open(const char* command)
    {
        PopupMenu& pop = schedule().pop();
        pop.choose(pop.indexOfKey(QLatin1String(command)));
        const QList<QWidget*> editors = WindowFactory::loadedOfKind(ClassNameKind);
        return editors.isEmpty() ? nullptr : qobject_cast<dlgClassName*>(editors.last());
    }
    dlgClassName* editLesson(const QDate& day)
    {
        WeekTimetable& t = *schedule().ctMD();
        for (int n = 1; n <= t.itemCount(); ++n) {
            if (t.item(n).date == day)
                t.setCurrentItem(n);
        }
        return open("edit");
    }
    // A lesson on Northside's timetable, which is shown from the first call on.
    dlgClassName* editNorthside(const QDate& day)
    {
        if (!m_northsideShown)
            schedule().add_display("HQ.north", "Northside", "dojang");
        m_northsideShown = true;
        return editLesson(day);
    }
    template <class T> static T* child(QWidget* w, const char* name)
    {
        auto* found = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QComboBox* combo(QWidget* w, const char* name) { return child<QComboBox>(w, name); }
    // A name chosen from a combo's list, as the user picks it.
    static void choose(QWidget* w, const char* name, const QString& text)
    {
        QComboBox* c = combo(w, name);
        const int index = c->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
    static QStringList items(QComboBox* c)
    {
        QStringList texts;
        for (int i = 0; i < c->count(); ++i)
            texts << c->itemText(i);
        return texts;
    }

    qint64 count(const char* table)
    {
        return db()
            .scalarNative(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table))
            .toLongLong();
    }
    // The focus leaves the combo for another box of the editor.
    static void leave(QComboBox* combo, QWidget* next)
    {
        QApplication::setActiveWindow(combo->window());
        combo->setFocus();
        next->setFocus();
        if (QApplication::focusWidget() != next) {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(combo->lineEdit(), &out);
        }
    }

    std::unique_ptr<frmSched> m_schedule;
    bool m_northsideShown = false;
};
