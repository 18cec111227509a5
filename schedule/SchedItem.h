// One item of the schedule window's timetable: a class time, a grading event or a holiday, as the
// window keeps it to place, edit and save it.
#pragma once

#include <QDate>
#include <QString>

struct SchedItem
{
    enum Kind
    {
        ClassTime = 0,
        GradingEvent = 1,
        Holiday = 2,
    };

    QString k; // empty for a class time not saved yet
    Kind kind = ClassTime;
    int day = 0;      // weekday, 0 Sunday .. 6 Saturday
    int start = 0;    // minutes after midnight
    int duration = 0; // minutes
    QString description;
    QString classk;        // a holiday: its tag type
    qint32 classcolor = 0; // stored colour values (0x00BBGGRR)
    bool holidays = false; // observes holidays
    qint32 roomcolor = 0;
    QString dojang;
    QString dname; // an event: its venue
    QString roomname;
    QString roomk;
    QDate started; // an event or holiday: its date
    bool hasend = false;
    QDate cancelled; // the last date, when hasend
    int recurtype = 0;
    int recurfreq = 0;
    double points = 0;
    QString extrafee; // empty: no class fee
    QString art;
    QString artname;
};
