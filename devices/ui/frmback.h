// The hidden background window: it lives from start-up to shutdown, receives a second copy's
// hand-over, and runs the program's background timers.
#pragma once

#include "core/ui/ReportParameters.h"
#include "lists/DragSource.h"
#include "lists/cVBALImageList.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace mMain {
class CopyDataListener;
}

class frmback : public QWidget, public ReportParameterSource
{
    Q_OBJECT
    Q_INTERFACES(ReportParameterSource)
public:
    explicit frmback(QWidget* parent = nullptr);

    // The list (or button) of the drag in progress, null when none: the lists' own drag
    // source, so a drag started anywhere in the program is seen here and the other way round.
    QPointer<QObject>& dragsource = DragSource::holder();

    QTimer* endapp() { return &m_endapp; }
    QTimer* timertips() { return &m_timertips; }

    void checkupdates(bool flag);
    void autocheckupdates();
    bool updateCheckFlag() const { return m_checkUpdates; }
    // Scheduled reports run with this window as their caller: every criterion holds.
    QString makesqlparam(const QString& kind, const QString& field) const override;

    // Starts the closing check and the tip of the day (when the splash window has gone).
    void startTimers();

    bool isListening() const;

    // The standard menu icons, copied into the shared menu icon list at load.
    cVBALImageList ilstd;

    // Tip of the day, launched once over the first main window.
    std::function<void(QWidget* over)> launchTips;
    // End-of-day jobs, run on each endapp tick after the closing check; errors are passed over.
    std::function<void()> dayChangeJobs;

public slots:
    // The ticks of endapp and timertips, which a test drives without waiting for the timers.
    void endapp_Timer();
    void timertips_Timer();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void timerhide_Timer();
    void onCommandLine(const QString& commandLine);

private:
    mMain::CopyDataListener* m_listener;
    QTimer m_endapp;
    QTimer m_timertips;
    QTimer m_timerhide;
    bool m_checkUpdates = false;
};
