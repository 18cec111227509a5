// The class-time editor: the class, venue, room, weekday, time and length of one class time,
// shown on a time bar too, its colours, points and fee, and on its tabs the first date, end date
// and repeat rule, the scanner windows of each scan device and the reports scheduled before the
// class. The schedule window fills it and saves it; a class time with attendance opens locked,
// its attended span shown on the calendars.
#pragma once

#include "core/ui/ClassTimeEditors.h"
#include "lists/ui/RecordFrame.h"
#include "schedule/SchedItem.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QTime>
#include <QVariantList>
#include <QWidget>

class ClassDatesTab;
class ClassPlaceBoxes;
class ClassReportList;
class ClassScannerList;
class ColourPicker;
class DurationEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class Spanbar;
class TimeBox;

class dlgClassName : public QWidget, public ClassTimeEditor, public RecordFrame
{
    Q_OBJECT
    Q_INTERFACES(ClassTimeFields ClassTimeEditor ScheduleItemEditor ReusableWindow UnsavedWork)

public:
    explicit dlgClassName(QWidget* parent = nullptr);

    // --- What the schedule window sets and reads. ----------------------------------------------
    QString reuseKey() const override { return m_k; }
    bool itsnew() const override { return m_itsnew; }
    void setItsNew(bool itsnew) override { m_itsnew = itsnew; }
    QWidget* srcform() const override { return m_srcform; }
    void setSrcForm(QWidget* srcform) override { m_srcform = srcform; }
    void setClassTimeKey(const QString& key) override
    {
        if (key != m_k)
            m_goneRefusal.clear();
        m_k = key;
    }
    void initScanners() override;
    void initReports() override;
    void setArtKey(const QString& key) override;
    void setLocationKey(const QString& key) override;
    void setClass(const QString& key, const QString& description) override;
    void setWeekdayKey(const QString& key) override;
    void setIntervalColour(qint32 colour) override;
    void setRoomKey(const QString& key) override;
    void setObservesHolidays(bool observes) override;
    void setStartTime(const QTime& start) override;
    void setDurationSeconds(qint32 seconds) override;
    QTime cstart() const override { return m_cstart; }
    qint32 cdur() const override { return m_cdur; }
    void setPointsText(const QString& text) override;
    void changeinterval(const QTime& start, qint32 seconds) override;
    void setFirstDate(const QDate& day) override;
    void setLastDate(bool hasLastDate, const QDate& day) override;
    void setRepeat(int recurtype, int recurfreq) override;
    void setFeeKey(const QString& key) override;
    void retrievelimits() override;
    void reloadcombo(QComboBox* combo) override;
    void filled(const QVariantList& stored) override;

    Choice location() const override;
    Choice className() const override;
    Choice room() const override;
    QString artKey() const override;
    QString weekdayKey() const override;
    QString feeKey() const override;
    qint32 classColour() const override;
    qint32 roomColour() const override;
    bool observesHolidays() const override;
    QTime startTime() const override;
    qint64 durationSeconds() const override { return m_cdur; }
    QString pointsText() const override;
    QDate firstDate() const override;
    bool hasLastDate() const override;
    QDate lastDate() const override;
    bool getschedule(int& recurtype, int& recurfreq) override;

    void retitle();
    bool locked() const { return m_locked; }
    bool changed() const { return m_changed; }

    // True when every ticked device's window may be saved; otherwise it has told the user what
    // is wrong and opened the cell to mend.
    bool checkScanners();

protected:
    void closeEvent(QCloseEvent* event) override { closeRecord(event); }
    // Cancel, Escape or the close box after a change asks first; nothing is written but by OK
    // or the question's Yes.
    // A class time deleted elsewhere has nothing to save the edits to, so closing asks nothing.
    bool unsavedChanges() const override { return m_changed && m_goneRefusal.isEmpty(); }
    CloseQuestion closeQuestion() const override;
    // The class time stored, then the schedule and month windows told.
    bool saveRecord() override;

private:
    void buildControls();
    void wire();
    void Form_Load();
    void updateOK();
    void markChanged();
    void interval_OnChangeInterval(const QDateTime& from, const QDateTime& to);
    void applyLock();
    // Saves the class time of this editor's key (a new one while it has none) with its scanner
    // windows and reports; false when the editor refuses what it holds, having said why.
    bool saveClassTime(SchedItem& saved);
    // After a save refused because the class time, its class, room or lists changed elsewhere:
    // the editor filled again with what is stored (left as it is when the class time is gone).
    void showStored();
    void OKButton_Click();
    void cmbday_Click();
    void firstDatePicked(const QDate& day);

    QString m_k;
    bool m_itsnew = false;
    QPointer<QWidget> m_srcform;
    QTime m_cstart;
    qint32 m_cdur = 0;
    QDate m_firstattended;
    QDate m_lastattended;
    int m_attendcount = 0;
    bool m_locked = false;
    bool m_changed = false;
    // The refusal of the save that found the class time deleted elsewhere; every later save is
    // refused with it. Empty while the class time is there.
    QString m_goneRefusal;
    // The class time as stored when the editor was filled, and what the editor showed then.
    QVariantList m_stored;
    QVariantList m_shown;
    QString m_shownName;

    ClassPlaceBoxes* m_places;
    QComboBox* cmbday;
    TimeBox* starttime;
    DurationEdit* dur;
    Spanbar* interval;
    QCheckBox* chkholiday;
    QLineEdit* txtpointvalue;
    QComboBox* cmbcost;
    QRadioButton* optcentre;
    QRadioButton* optExternal;
    QComboBox* cmbexternal;
    QTabWidget* tabs;
    ClassDatesTab* m_dates;
    ClassScannerList* tlstscan;
    ClassReportList* tlstreports;
    QPushButton* OKButton;
    QPushButton* CancelButton;
};
