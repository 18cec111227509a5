// The update check: soon after start-up (once a connection is there) and then at most every
// other calendar day, the version page of the product's site is downloaded through the
// connection control and, when it names a newer version, the user is offered the download page
// in the browser. It runs on the background window's update timer and the control's events. The
// page is untrusted text: only its first 64 KiB are read, and only for a version number;
// nothing downloaded is ever run.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>

class QTimer;
class Wiremind;
class frmProgress;

namespace mUpdateCheck {

struct State
{
    // A check has started and not yet ended.
    bool gChecking = false;
    // When the last check finished; invalid: none since the check was switched on or off.
    QDateTime gLastCheck;
    QPointer<frmProgress> gProgress;
};
State& state();

// The most of the version page that is read.
inline constexpr qint64 PageLimit = 64 * 1024;
inline constexpr int FirstTickMs = 200;
// The newest version this program is.
inline constexpr double ThisVersion = 3.3;

// The timer whose ticks run the check and the control it fetches through; the control's events
// are connected here and its page cache kept in the home folder. Null for either detaches.
void attach(QTimer* timer, Wiremind* net);

// The product's site: the system variable "Update Site", https by default.
QString site();
QString versionPage();
// Where the page is saved: LatestVersion.html in the home folder.
QString pageFile();

void clearchecking();
void enableupdatecheck();
void disableupdatecheck();
// Runs a check when the option is on and none ran since the day before yesterday.
void autocheckupdate();
void checknow();
void downloadcomplete();
void downloadfailed();
// The number after the last "KVVersion=" (letter case counts) in the file's first 64 KiB;
// 0 when there is none or the file cannot be read.
double readversion(const QString& fileName);
// Offers the download page when the file names a version above this one.
void checkversion(const QString& fileName);

} // namespace mUpdateCheck
