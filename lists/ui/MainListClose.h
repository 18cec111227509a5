// The close of a main list window (the member browser, the contracts window, an account
// window): only the user's own close asks the exit question; a close that goes ahead lets the
// window's size limit go, takes the window out of the loaded forms and deletes it later.
#pragma once

class QCloseEvent;
class QLoggingCategory;
class QWidget;
class cLimitWindowSize;

namespace ListCode {

// True when the window closes; the event is accepted or ignored to match.
bool closeMainList(QWidget& window, QCloseEvent* event, cLimitWindowSize& limit,
                   const QLoggingCategory& category);

} // namespace ListCode
