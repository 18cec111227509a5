// Small routines that many windows share: postcodes, ages, scanner input framing and
// minutes-of-day conversions.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace Db {
class Connection;
}

namespace Routines {

// Remembers a suburb's postcode: updates the row of a known suburb, state and country, else
// adds one. Does nothing unless all four are non-null and non-blank.
void savepostcode(Db::Connection& conn, const QVariant& suburb, const QVariant& state,
                  const QVariant& country, const QVariant& postcode);
// The same on the program's connection.
void savepostcode(const QVariant& suburb, const QVariant& state, const QVariant& country,
                  const QVariant& postcode);

// Age in years, months and days on today's date, a month borrowing 30 days whatever its
// length. A birth date after now leaves the outputs as they are; a Null one raises error 94.
void agefrom(const QVariant& birthDate, int& years, int& months, int& days);

// Leading and trailing blanks go; other white space (tabs, line breaks) stays.
QString trimBlanks(const QString& text);

// Apostrophes become grave accents and carriage returns go; the argument is changed too.
QString noapostrophes(QString& text);

// Keyboard-wedge scanners type their code and then Enter: collects printable characters in the
// buffer and answers the finished code at Enter, empty otherwise. Backspace takes the last one
// back, Escape empties the buffer and any other key is passed over.
QString wedgekey(int keyCode, QString& buffer);

// Cuts the next CR-terminated line off received data. A part line is kept in carry until its
// CR arrives; the answer is empty while no line is complete.
QString takeline(QString& data, QString& carry);

// Minutes since midnight as a time of day: Int(m / 60) hours and m Mod 60 minutes, whole days
// dropped (90 is 01:30, 1500 is 01:00, -20 is 22:40, -60 is 23:00).
QTime minutestotime(qint64 minutes);

// Minutes since midnight; seconds are dropped.
int timetominutes(const QTime& time);
int timetominutes(const QDateTime& moment);

} // namespace Routines
