// What the coverage calendar shows on each day: a cover colour, an alert colour, a mark, a
// caption and a tip. Days keep their looks until cleared; a day never set shows plain.
#pragma once

#include <QColor>
#include <QDate>
#include <QHash>
#include <QString>

// The marks a day can carry; the calendar draws each in a look of its own.
enum class DayMark
{
    None,
    PaymentDue,
    Past,
    Attended,
    AttendedOnPaymentDay,
    AttendedOnPastDay,
};

struct DayLook
{
    QColor cover; // invalid: none
    QColor alert; // invalid: none
    DayMark mark = DayMark::None;
    QString caption;
    QString tip;
};

class CalendarDays
{
public:
    void clear();

    // The look of a day; a plain look for a day never set.
    const DayLook& look(const QDate& day) const;

    QColor coverColour(const QDate& day) const { return look(day).cover; }
    void setCoverColour(const QDate& day, const QColor& colour);
    QColor alertColour(const QDate& day) const { return look(day).alert; }
    void setAlertColour(const QDate& day, const QColor& colour);
    DayMark mark(const QDate& day) const { return look(day).mark; }
    void setMark(const QDate& day, DayMark mark);
    QString caption(const QDate& day) const { return look(day).caption; }
    void setCaption(const QDate& day, const QString& caption);
    QString tip(const QDate& day) const { return look(day).tip; }
    void setTip(const QDate& day, const QString& tip);

    // Covers every day from first through last (both included).
    void setCoverColour(const QDate& first, const QDate& last, const QColor& colour);

private:
    DayLook& edit(const QDate& day);

    QHash<qint64, DayLook> m_looks; // by Julian day
};
