// A member marked at a lesson of the month grid: what a typed or scanned text names, and the
// tick that records the member at the lesson with the charges it brings due.
#pragma once

#include "schedule/Ratings.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace Attendance {

// What a text typed or scanned at the month window names.
struct TypedMember
{
    enum class Match
    {
        One,
        Several,
        None
    };
    Match match = Match::None;
    QString key;          // the stored member key when exactly one member matches
    QString inactiveName; // the name of that member when not active; empty when active
};

// The text as a member key in any case, else as a membership number in any case or as a live
// code of [other id], typed or as its digest. Errors reach the caller.
TypedMember findTypedMember(const QString& text);

struct TickedLesson
{
    bool added = false; // false when the member was recorded at that lesson already
    RatingsReached rungs;
    QStringList paidKept; // of an untick: the charges kept because they are paid
};

// The member attends the class time's lesson of the day, with the charges it brings due and the
// member's rating in the art, in one transaction: a failure leaves nothing of it and reaches the
// caller. The rungs are for the member lists, to be told now that it is stored.
TickedLesson tickLesson(const QString& member, const QString& classTime, const QDate& lesson,
                        const QString& art);

// The same taken back (removeAttendance), with the rating that follows, in one transaction.
TickedLesson untickLesson(const QString& member, const QString& classTime, const QDate& lesson,
                          const QString& art);

} // namespace Attendance
