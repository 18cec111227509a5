// The scan servers' line protocol: CR-terminated lines of "|"-separated fields in the servers'
// single-byte code page (Windows-1252). A live scan is "1|device|target|type|subject|code", a
// timed scan "2|time|device|target|type|subject|code" with the time in days since 30 December
// 1899 ("." as decimal point). A line is cut into at most seven fields, so a code may hold "|".
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct Scan
{
    QString device;
    QString target;  // a class time's key, or empty
    QString type;    // "1" member, "2" stock item, "4" new finger, other: unrecognised code
    QString subject; // the member's or item's key, or empty
    QString code;
    double time = 0; // days since 30 December 1899; 0 for a read happening now

    bool isLive() const { return time == 0; }
};

namespace ScanLine {

inline constexpr char Terminator = '\r';

// The scan a line stands for; none for anything else (a line of another shape, a timed line
// whose time is not a number).
std::optional<Scan> parse(const QString& line);

QString decode(const QByteArray& bytes);
// Characters the code page lacks become "?".
QByteArray encode(const QString& text);

} // namespace ScanLine
