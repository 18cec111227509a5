// The question an editor with unsaved changes asks when it is closed without OK.
#pragma once

#include <QString>
#include <functional>

namespace Schedule {

// Asks "Save Changes?" with the text: Yes saves first, No closes without saving, Cancel stays.
// True when the window may close; a save that fails has been shown and keeps it open.
bool closeAfterAsking(const QString& text, const std::function<void()>& save);

} // namespace Schedule
