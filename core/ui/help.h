// The program's help: one help object from start-up to shutdown, and the Help menu's
// contents, index and search, shown in the help window "Main".
#pragma once

class HTMLHelp;

namespace help {

// The help object; null before inithelp and after closehelp.
HTMLHelp* gHelp();

// Makes the help object on the program's help book.
void inithelp();
// Closes every help window and releases the help object; never fails.
void closehelp();

void showcontents();
void showindex();
void showsearch();

// Puts inithelp and closehelp into the start-up and closing roads.
void installHooks();

} // namespace help
