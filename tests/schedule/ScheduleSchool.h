// A school for the schedule window's tests: locations Northside (instructor Ivan) and Southside
// (instructor Una), karate classes with their rooms, and builders for class times, grading events
// and holidays. Today is Friday 2024-11-15.
#pragma once

#include "platform/db/Connection.h"
#include "tests/support/SchemaTest.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

class ScheduleSchool : public SchemaTest
{
protected:
    void SetUp() override
    {
        // The base runs first because the inserts below need its open database.
        SchemaTest::SetUp();
        db().execNative("INSERT INTO dojangs (db, k, Dojang, instructor, active) VALUES "
                        "('HQ', 'HQ.north', 'Northside', 'HQ.ivan', 1), "
                        "('HQ', 'HQ.south', 'Southside', 'HQ.una', 1)");
        db().execNative("INSERT INTO art (db, k, name, display) VALUES ('HQ', 'HQ.karate', "
                        "'Karate', 1)");
        // Colours hold red in the low byte: 255 is red and 65280 green. Adult has none, to cover
        // the null case.
        db().execNative("INSERT INTO Classes (db, k, dojang, art, description, color, active) "
                        "VALUES ('HQ', 'HQ.junior', 'HQ.north', 'HQ.karate', 'Junior', 255, 1), "
                        "('HQ', 'HQ.adult', 'HQ.north', 'HQ.karate', 'Adult', NULL, 1), "
                        "('HQ', 'HQ.teens', 'HQ.south', 'HQ.karate', 'Teens', 65280, 1)");
        db().execNative("INSERT INTO Rooms (db, k, dojang, room, color) VALUES "
                        "('HQ', 'HQ.hall1', 'HQ.north', 'Hall 1', 16711680), "
                        "('HQ', 'HQ.hall2', 'HQ.south', 'Hall 2', NULL)");
    }

    // Tests name just the fields they change, and designated initialisers must follow this order.
    // The defaults give Monday, 18:00 to 19:00, weekly, with no last date.
    struct ClassTimeRow
    {
        QString classKey = QStringLiteral("HQ.junior");
        QString room = QStringLiteral("HQ.hall1");
        int day = 1;
        int start = 18 * 60;
        int duration = 60;
        QDate started = QDate(2024, 1, 1);
        QDate lastDate = {};
        int recurtype = 0;
        int recurfreq = 1;
        bool holidays = false;
    };
    QString classTime(const ClassTimeRow& row)
    {
        // An invalid lastDate goes in as NULL, meaning the class time has no end.
        db().execNative("INSERT INTO ClassTimes (db, class, roomk, day, [start time], duration, "
                        "started, cancelled, recurtype, recurfreq, holidays, points) VALUES "
                        "('HQ', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
                        {row.classKey, row.room, row.day, row.start, row.duration, row.started,
                         row.lastDate.isValid() ? QVariant(row.lastDate) : QVariant(),
                         row.recurtype, row.recurfreq, row.holidays});
        return lastKey("ClassTimes");
    }
    QString gradingEvent(const QString& description, const QDateTime& when, int duration,
                         const QVariant& venue = QStringLiteral("Main hall"))
    {
        db().execNative("INSERT INTO [grading calendar] (db, Description, Venue, [date and time], "
                        "duration) VALUES ('HQ', ?, ?, ?, ?)",
                        {description, venue, when, duration});
        return lastKey("[grading calendar]");
    }
    QString holiday(const QString& name, const QDate& day)
    {
        // The tag type is inserted by the first call alone, so a test can add several holidays.
        db().execNative("INSERT INTO tagtypes (db, k, name, color) SELECT 'HQ', 'HQ.public', "
                        "'Public Holiday', 255 WHERE NOT EXISTS (SELECT 1 FROM tagtypes WHERE "
                        "k = 'HQ.public')");
        db().execNative("INSERT INTO tagdays (db, [when], name, [type]) VALUES ('HQ', ?, ?, "
                        "'HQ.public')",
                        {day, name});
        return lastKey("tagdays");
    }
    // Call this straight after the insert, since a later insert moves last_insert_rowid. The table
    // name goes into the SQL as given, so names with spaces need their brackets.
    QString lastKey(const char* table)
    {
        return db()
            .scalarNative(QStringLiteral("SELECT k FROM %1 WHERE id = last_insert_rowid()")
                              .arg(QLatin1String(table)))
            .toString();
    }
};
