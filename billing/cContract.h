// A contract type: its name, term, start rule and end warning, loaded from and saved to
// [Contract Type], and the start and end dates of a contract of this type signed on a day.
#pragma once

#include "platform/db/ChangedFields.h"

#include <QDate>
#include <QString>

class cContract
{
public:
    // startdirection
    static constexpr qint32 kStartOnTheDay = 0;
    static constexpr qint32 kStartBackward = 1; // the last matching day on or before
    static constexpr qint32 kStartForward = 2;  // the first matching day on or after
    // startweekday that matches a day of the month (startday, startmonth) instead of a weekday
    static constexpr qint32 kDayOfMonthRule = 7;
    // startmonth that matches every month
    static constexpr qint32 kAnyMonth = 0;

    QString description;
    qint32 startdirection = kStartOnTheDay;
    qint32 years = 1;
    qint32 months = 0;
    qint32 days = 0;
    bool warn = true;
    qint32 warnbeforeend = 30; // days; meaningful only while warn is true
    qint32 startday = 1;
    qint32 startmonth = 1;
    qint32 startweekday = 1; // 0 Sunday .. 6 Saturday, or kDayOfMonthRule
    bool rollover = false;
    QDate startdate; // computed by setBillDate
    QDate enddate;

    cContract();

    // Empty until the type has been loaded or inserted.
    const QString& contractk() const { return m_contractk; }
    // Keeps the key and loads its row. A key with no row leaves every field as it was, so a
    // later save updates no row. A database error reaches the caller.
    void setContractk(const QString& key);

    // "direction|weekday|day|month".
    QString DB_startfrom() const;
    // Assigns direction, weekday, day and month from the text's first four parts; a missing or
    // non-numeric part leaves it and the fields after it as they were.
    void setDB_startfrom(const QString& text);

    // "years.months.days".
    QString durationText() const;

    // Why the term cannot be stored, naming its boxes: a term of no length (0 years, 0 months
    // and 0 days) would end its contracts the day before they start. Empty when it has a length.
    QString termRefusal() const;

    // Updates the row when the key is set, else inserts one and keeps its new key. A term of no
    // length (termRefusal) or a database error reaches the caller and changes nothing.
    void save();

    // The signing day, as last given.
    QDate billDate() const { return m_billDate; }
    // Keeps the signing day and computes startdate by the start rule and enddate from it.
    void setBillDate(const QDate& signingDay);

    // The last day of a term that begins on `start`: a term of 0.0.0 ends the day before.
    QDate findEndDate(const QDate& start) const;

private:
    QDate alignedStart(const QDate& day) const;
    QDate alignedToWeekday(const QDate& day) const;
    QDate alignedToDayOfMonth(const QDate& day) const;

    QString m_contractk;
    // The stored type's fields as read: the conditions of its save.
    Db::LoadedRecord m_loaded;
    QDate m_billDate;
};
