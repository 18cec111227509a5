// Blank answers to the main list kinds' interfaces, for test windows that stand in for a kind:
// a stand-in derives from QWidget and KindStandIn<TheKindsInterface>, marks itself or is registered
// for the kind, and overrides only what its test watches.
#pragma once

#include "core/ui/ListWindows.h"
#include "core/ui/WindowKinds.h"

#include <QDate>
#include <QString>
#include <QTime>

// Declared without a body, so that deriving from KindStandIn for an interface that has no
// specialisation below does not compile. The specialisations answer with null pointers, false,
// zero, empty strings and invalid dates.
template <class Interface> class KindStandIn;

// The part the member list and the month share.
template <class Interface> class SavedListStandIn : public Interface
{
public:
    // The setters keep nothing: after setart("A"), selectedart() is still empty. A test that needs
    // the value back overrides both.
    void setdojang(const QString&) override {}
    void setart(const QString&) override {}
    QString selectedart() const override { return {}; }
    QString selecteddojang() const override { return {}; }
    // Null here and in listView(), so a test whose code goes on to use either object must override
    // the method.
    cformdefault* defaults() const override { return nullptr; }
    GridView* listView() const override { return nullptr; }
};

// SavedListStandIn derives from the interface it is given, so this is still a MemberListWindow and
// can be used through a pointer to one.
template <> class KindStandIn<MemberListWindow> : public SavedListStandIn<MemberListWindow>
{
public:
    // Stays false even after setShowsInactive(true), because that setter drops its argument.
    bool showsInactive() const override { return false; }
    void setShowsInactive(bool) override {}
    void ShowHide() override {}
};

// Adds the month's own methods to the shared part; the school and art methods come from
// SavedListStandIn.
template <> class KindStandIn<MonthWindow> : public SavedListStandIn<MonthWindow>
{
public:
    QString selectedclass() const override { return {}; }
    void setclass(const QString&) override {}
    void newtimes() override {}
    // A null date, for which isValid() is false, whatever setmonth() was given.
    QDate month() const override { return {}; }
    void setmonth(const QDate&) override {}
    void showSaved(const QString&, const QString&, const QDate&, const QString&) override {}
    void timeclick() override {}
    void rebuildAttendMatrix() override {}
};

// Derives straight from its interface, so setdojang(), setart() and listView() are written out
// again here instead of coming from SavedListStandIn.
template <> class KindStandIn<EventWindow> : public EventWindow
{
public:
    void setdojang(const QString&) override {}
    void setart(const QString&) override {}
    void inited() override {}
    // The same empty key for each instance; a test that tells windows apart by it must override
    // this.
    QString reuseKey() const override { return {}; }
    GridView* listView() const override { return nullptr; }
    void setyear(int) override {}
    void setevent(const QString&) override {}
    void highlightstudent(const QString&) override {}
};

template <> class KindStandIn<ContractsWindow> : public ContractsWindow
{
public:
    void setdojang(const QString&) override {}
    void setart(const QString&) override {}
    GridView* listView() const override { return nullptr; }
};

// The part every schedule item editor shares.
template <class Interface> class ScheduleEditorStandIn : public Interface
{
public:
    QString reuseKey() const override { return {}; }
    // Stays false after setItsNew(true), just as srcform() stays null after setSrcForm().
    bool itsnew() const override { return false; }
    void setItsNew(bool) override {}
    QWidget* srcform() const override { return nullptr; }
    void setSrcForm(QWidget*) override {}
};

// The getters and setters here are not connected: what a test puts in through a setter is dropped,
// and each getter goes on giving its blank value.
template <> class KindStandIn<ClassTimeEditor> : public ScheduleEditorStandIn<ClassTimeEditor>
{
public:
    Choice location() const override { return {}; }
    Choice className() const override { return {}; }
    Choice room() const override { return {}; }
    QString artKey() const override { return {}; }
    QString weekdayKey() const override { return {}; }
    QString feeKey() const override { return {}; }
    qint32 classColour() const override { return 0; }
    qint32 roomColour() const override { return 0; }
    bool observesHolidays() const override { return false; }
    // A null QTime is not midnight: isValid() is false and hour() gives -1. Code that calculates
    // with the start time needs an override that returns a real one, and usually a length other
    // than 0 as well.
    QTime startTime() const override { return {}; }
    qint64 durationSeconds() const override { return 0; }
    QString pointsText() const override { return {}; }
    QDate firstDate() const override { return {}; }
    // Agrees with lastDate(), which gives an invalid date; a test that overrides one should
    // override the other.
    bool hasLastDate() const override { return false; }
    QDate lastDate() const override { return {}; }
    // Returns false and leaves both references as they were, so the caller sees whatever it had
    // put in them.
    bool getschedule(int&, int&) override { return false; }
    void setClassTimeKey(const QString&) override {}
    void initScanners() override {}
    void initReports() override {}
    void setArtKey(const QString&) override {}
    void setLocationKey(const QString&) override {}
    void setClass(const QString&, const QString&) override {}
    void setWeekdayKey(const QString&) override {}
    void setIntervalColour(qint32) override {}
    void setRoomKey(const QString&) override {}
    void setObservesHolidays(bool) override {}
    void setStartTime(const QTime&) override {}
    void setDurationSeconds(qint32) override {}
    // Does not follow setStartTime() or changeinterval(); cdur() likewise stays 0 after
    // setDurationSeconds().
    QTime cstart() const override { return {}; }
    qint32 cdur() const override { return 0; }
    void setPointsText(const QString&) override {}
    void changeinterval(const QTime&, qint32) override {}
    void setFirstDate(const QDate&) override {}
    void setLastDate(bool, const QDate&) override {}
    void setRepeat(int, int) override {}
    void setFeeKey(const QString&) override {}
    void retrievelimits() override {}
    void reloadcombo(QComboBox*) override {}
    void filled(const QVariantList&) override {}
};

// Only the holiday's own setter is needed here; the key, the new flag and the source form are
// answered by ScheduleEditorStandIn.
template <> class KindStandIn<HolidayEditor> : public ScheduleEditorStandIn<HolidayEditor>
{
public:
    void setholiday(const QString&, const QDate&) override {}
};

template <> class KindStandIn<StudentWindow> : public StudentWindow
{
public:
    QString reuseKey() const override { return {}; }
    // The int reference is not written to, so the caller's variable keeps its value.
    void set_student(const QString&, const QString&, int&, const QString&) override {}
    void copystudentdetails(const QString&) override {}
};

// Not a schedule editor, so it answers reuseKey() itself.
template <> class KindStandIn<PaymentWindow> : public PaymentWindow
{
public:
    QString reuseKey() const override { return {}; }
    void setup(const QString&, QObject*, int, const QString&) override {}
    void MY_tlstBills_DragDrop(QObject*) override {}
};

template <> class KindStandIn<AccountWindow> : public AccountWindow
{
public:
    // Reads as no account selected; a test that needs one overrides this with its key.
    QString selectedAccountKey() const override { return {}; }
};
