// The keys a keyboard-wedge reader or a typist sends to the month window's code buffer.
#pragma once

class QKeyEvent;

namespace WedgeKeys {

// The key code the wedge buffer reads: Enter 13, Backspace 8, Tab 9, Escape 27, else the
// character typed; 0 for a key that types nothing, Delete, or a command with Ctrl or Alt.
int wedgeCode(const QKeyEvent& key);

} // namespace WedgeKeys
