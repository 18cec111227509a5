// Finding the program the desktop has registered for a file type, and opening web addresses
// in the user's browser.
#pragma once

#include <QString>
#include <QUrl>

namespace GetProgramAssociation {

// Result codes of findprogram: above 32 means a program was found.
inline constexpr int ResultNoAssociation = 31;
inline constexpr int ResultFound = 33;

// The full path of the program registered to open files with that extension (no dot), from
// the desktop's default-application lists; empty when there is none.
QString findprogram(const QString& extension, int& resultCode);

// The program registered for a MIME type ("text/html", "x-scheme-handler/https"), or empty.
QString programForMimeType(const QString& mimeType);

// Whether the desktop has a program for web pages.
bool browserexists();

// The address as a web URL: http or https with a host. Anything else (files, programs, other
// schemes) gives an invalid URL and is never handed to the desktop.
QUrl webUrl(const QString& address);

// Opens an http or https address in the browser. Any other address is refused. Failures are
// reported to the user ("Browser Not Found", "URL Failed"), never raised.
void openurl(const QString& address);

// The folder for temporary files, ending in a separator.
QString temppath();

// The text up to its first NUL character.
QString trimnull(const QString& text);

} // namespace GetProgramAssociation
