// The update check: soon after start-up (once a connection is there) and then at most every
// other calendar day, the version page of the product's site is downloaded through the
// connection control and, when it names a newer version, the user is offered the download page
// in the browser. It runs on the background window's update timer and the control's events. The
// page is untrusted text: a page above 64 KiB is abandoned, it is never kept in a cache, it is
// read only for a version number, and nothing downloaded is ever run. No step waits for the site.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVersionNumber>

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
QVersionNumber thisVersion();

// The timer whose ticks run the check and the control it fetches through; the control's events
// are connected here. Null for either detaches.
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
// Starts a check; it goes on from the control's events, the user's input never waiting on it.
void checknow();
// The control's answer whether the site can be reached: the download starts, or the check ends.
void destinationchecked(bool reachable);
void downloadcomplete();
void downloadfailed();
// The version after the last "KVVersion=" (letter case counts) in the file's first 64 KiB,
// its numbers compared one by one (3.10 comes after 3.9); empty when there is none or the file
// cannot be read. A line whose text is no version (more than four digits before the point, or
// six after it) is logged and passed over.
QVersionNumber readversion(const QString& fileName);
// Offers the download page when the file names a version above this one.
void checkversion(const QString& fileName);

} // namespace mUpdateCheck
