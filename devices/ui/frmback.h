// The hidden background window: it lives from start-up to shutdown, receives a second copy's
// hand-over, and runs the program's background timers.
#pragma once

#include "core/ui/ReportParameters.h"
#include "devices/ScanLine.h"
#include "devices/ui/DayChange.h"
#include "lists/DragSource.h"
#include "lists/cVBALImageList.h"
#include "platform/base/WallClockAlarm.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace mMain {
class CopyDataListener;
}

class frmback : public QWidget, public ReportParameterSource, public AttendanceMatrixSource
{
    Q_OBJECT
    Q_INTERFACES(ReportParameterSource AttendanceMatrixSource)
public:
    explicit frmback(QWidget* parent = nullptr);
    ~frmback() override;

    static constexpr int ReconnectMs = 2000;
    static constexpr int ReportsFirstMs = 7000;
    static constexpr int ReportsMs = 15000;
    static constexpr int CheckUpdateFirstMs = 1000;
    static constexpr int CheckUpdateMs = 60000;
    static constexpr int TipWaitMs = 250;
    // The day's alarm is set at most this far ahead, so that a change of the time zone is seen.
    static constexpr int DayAlarmLongestMs = 3600 * 1000;

    // The list (or button) of the drag in progress, null when none: the lists' own drag
    // source, so a drag started anywhere in the program is seen here and the other way round.
    QPointer<QObject>& dragsource = DragSource::holder();

    // The closing check's and the day's tick: a second after a main window went (and each
    // second while the check waits for a box), each second while the day's run goes on or waits,
    // otherwise not until the day's alarm rings.
    QTimer* endapp() { return &m_endapp; }
    // The day's next moment (midnight, a retry), for a tick that is not due within the second;
    // it rings too when the system's clock is set or the computer wakes.
    WallClockAlarm* dayAlarm() { return &m_dayAlarm; }
    QTimer* timertips() { return &m_timertips; }
    // Every two seconds while there is something to do: stored scans to read (the school's file
    // was opened or written), a scan server's link to open; at once for each stored scan read
    // and not yet handled, one a turn of the event loop.
    QTimer* timerreconnect() { return &m_timerreconnect; }
    QTimer* tmrReports() { return &m_tmrReports; }
    // Started by the update check, which gives it its job (updateCheck) first.
    QTimer* tmrCheckUpdate() { return &m_tmrCheckUpdate; }

    void checkupdates(bool flag);
    void autocheckupdates();
    bool updateCheckFlag() const { return m_checkUpdates; }
    // Scheduled reports run with this window as their caller: every criterion holds.
    QString makesqlparam(const QString& kind, const QString& field) const override;
    // A scheduled report that reads the attendance matrix reads this month's attendance.
    void rebuildAttendMatrix() override;

    // Starts the closing check and the tip of the day (when the splash window has gone).
    void startTimers();
    // The stored scans are read at the next reconnect tick (the school's file was opened, or it
    // or its log written).
    void storedScansMayHaveChanged();

    bool isListening() const;
    // This computer's network host name: the computer part of per-computer settings, such as a
    // report's stored printer.
    QString localHostName() const;

    // The standard menu icons, copied into the shared menu icon list at load.
    cVBALImageList ilstd;
    // The drag pointers: "students", "printer", "crate", "tick" and "give".
    cVBALImageList dragicons;

    // The art and belt icons every list shows, filled at load.
    cVBALImageList articons;
    int findicon(const QString& key) const;
    int addicon(const QString& key, const QString& iconFile);
    int SetIcon(const QString& key, const QString& iconFile);
    int updateicon(const QString& key, const QImage& bitmap);
    QPixmap getbitmap16(const QString& key) const;
    QIcon geticon16(const QString& key) const;
    // Reads the icons again from the belts and arts; a database error leaves the list empty and
    // is logged.
    void loadArtIcons();

    // A scan from a scan server's line, stored at once; a refused one is logged.
    void handlescan(const Scan& scan);

    // Tip of the day, launched once over the first main window.
    std::function<void(QWidget* over)> launchTips;
    // End-of-day jobs, run on each endapp tick after the closing check.
    DayChange dayChangeJobs;
    // The scheduled class reports: given, it runs 7 seconds on and every 15 seconds after the
    // end of the previous run.
    void setReportsJob(std::function<void()> job);
    // The update check's tick.
    std::function<void()> updateCheck;

public slots:
    // The ticks of the timers, which a test drives without waiting for them.
    void endapp_Timer();
    void timertips_Timer();
    void timerreconnect_Timer();
    void tmrReports_Timer();
    void tmrCheckUpdate_Timer();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void timerhide_Timer();
    void mainWindowMayHaveGone();
    void onCommandLine(const QString& commandLine);

private:
    // The next endapp tick: soon while the closing check or the day's run wants one, otherwise
    // the day's alarm.
    void armDayTick();
    // The next endapp tick within the second, unless one is on its way.
    void tickSoon();
    // Whether the reconnect ticks still have something to do.
    bool reconnectHasWork() const;
    void startReconnect(int delayMs = ReconnectMs);
    // Handles the oldest stored scan read and not yet handled; when none is left and the file
    // may hold new ones, reads their rows first.
    void replayNextStoredScan();

    mMain::CopyDataListener* m_listener;
    QTimer m_endapp;
    QTimer m_timertips;
    QTimer m_timerhide;
    QTimer m_timerreconnect;
    QTimer m_tmrReports;
    QTimer m_tmrCheckUpdate;
    WallClockAlarm m_dayAlarm;
    bool m_timersStarted = false;
    bool m_closingCheckOwed = false;
    bool m_storedScansWanted = true; // the first tick reads what was stored before the start
    bool m_reconnecting = false;
    std::function<void()> m_reportsJob;
    QList<qint64> m_storedScansLeft; // rows of stored scans read and not yet handled
    bool m_checkUpdates = false;
};
