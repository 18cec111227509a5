// What each subsystem adds to the program at start-up: its windows in the openers and the
// start-up road, its hooks and its saved queries. main() and the tests that open windows as the
// program does call the same function, so that a test sees every kind the program registers.
#pragma once

namespace Program {

void registerParts();

} // namespace Program
