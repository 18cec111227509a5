// What the schedule window reads of the class-time editor when a class time is saved, and what
// it hands back: the editor offers it, the window's save takes any editor that does.
#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QTime>

class ClassTimeFields
{
public:
    virtual ~ClassTimeFields() = default;

    // A combo's choice: its text, its item's key, and whether the text is one of its items.
    struct Choice
    {
        QString text;
        QString key;
        bool inList = false;
    };
    virtual Choice location() const = 0;    // cmbloc
    virtual Choice className() const = 0;   // cmbname
    virtual Choice room() const = 0;        // cmbroom
    virtual QString artKey() const = 0;     // cmbArt
    virtual QString weekdayKey() const = 0; // cmbday: "0" Sunday .. "6" Saturday
    virtual QString feeKey() const = 0;     // cmbcost; "" for none
    // Stored colour values (0x00BBGGRR).
    virtual qint32 classColour() const = 0;
    virtual qint32 roomColour() const = 0;
    virtual bool observesHolidays() const = 0;
    virtual QTime startTime() const = 0;
    virtual qint64 durationSeconds() const = 0; // cdur
    virtual QString pointsText() const = 0;
    virtual QDate firstDate() const = 0;
    virtual bool hasLastDate() const = 0;
    virtual QDate lastDate() const = 0;
    // The repeat rule as stored: false when the editor refuses what is typed, having told the
    // user and put the focus on the box.
    virtual bool getschedule(int& recurtype, int& recurfreq) = 0;

    // The key of the class time once it is stored (the editor's `k`).
    virtual void setClassTimeKey(const QString& key) = 0;
};

Q_DECLARE_INTERFACE(ClassTimeFields, "org.talvora.ClassTimeFields")
