// The printed attendance sheet's table, attendprint: one row per member and lesson the sheet
// shows, written anew before a sheet's report runs.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace Attendance {

// One member at one lesson of the month as the grid shows it.
struct SheetMark
{
    QString member;
    QString level; // the member's belt; "-" when empty
    QString classTime;
    int day = 0;
    bool attended = false;
    bool firstRow = false; // the grid's first row lists every lesson, attended or not
};

// Empties attendprint and writes the marks that are attended or on the first row, and every
// mark of a member who has neither, in one transaction; errors reach the caller with nothing
// written.
void writeSheet(const QDate& month, const std::vector<SheetMark>& marks);

// Adds every lesson, unattended, for the active graded members of the location who are not on
// the sheet yet, each once with their grade in the art when they have one (else another art's).
// One transaction; errors reach the caller with nothing added.
void addUnlistedMembers(const QString& location, const QString& art, const QDate& month,
                        const QStringList& lessonTags);

// A lesson's header tag: the day, two blanks, the class-time key. False for any other text.
bool splitLessonTag(const QString& tag, int& day, QString& classTimeKey);

} // namespace Attendance
