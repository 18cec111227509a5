// The start's windows made as the start makes them, a step at each turn of the event loop: each
// call here turns the loop until that work is through.
#pragma once

class QWidget;

namespace StartTurns {

// The first member browser of a user with no saved windows (the start's hook); none when it
// could not be made or the closing ended it.
QWidget* firstMemberList();

} // namespace StartTurns
