// What a rating run shows while it goes. The run is handed one of these by the windows above it;
// every call may repaint, and none may take user input, since the run may hold a transaction.
#pragma once

#include <QString>

namespace Attendance {

class RatingProgress
{
public:
    virtual ~RatingProgress() = default;

    // Shows the window with its title, its bar empty.
    virtual void open(const QString& title) = 0;
    // The bar ranges from 0 to maximum and starts again at 0.
    virtual void setRange(int maximum) = 0;
    // The message under the bar; the bar stays where it is.
    virtual void message(const QString& text) = 0;
    // One step further, while the bar is below its maximum.
    virtual void advance() = 0;
    virtual void close() = 0;
};

} // namespace Attendance
