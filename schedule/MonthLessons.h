// The rules of the month attendance window that concern whole lessons: which lessons of a month
// are cancelled or fall on a tag day, cancelling and running again a lesson, and recording a
// group of members dropped on one lesson.
#pragma once

#include "schedule/Ratings.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace Attendance {

// What keeps one lesson from running: the cancellation's or the tag day's key, the note's title
// and the reason.
struct LessonException
{
    QString k, title, reason;
};

struct MonthExceptions
{
    // Live cancellations by day of the month, two blanks and the class-time key in lower case.
    QHash<QString, LessonException> cancelled;
    // Live tag days by day of the month: they stop every lesson of that day.
    QHash<QString, LessonException> tagged;
};

// The live cancellation of the class time's lesson of the day; empty key and reason for none.
LessonException lessonCancellation(const QString& classTime, const QDate& day);

// The live cancellations and tag days of the month that holds `month`.
MonthExceptions monthExceptions(const QDate& month);

struct CancelledLesson
{
    QString key;          // of the new cancellation
    qint64 removed = 0;   // attendances taken back
    QStringList paidKept; // charges of them kept because they are paid
};

// Cancels the class time's lesson of the day with the reason, and takes back every attendance
// at it with the charges it raised (removeAttendance), in one transaction.
CancelledLesson cancelLesson(const QString& classTime, const QDate& day, const QString& reason);

// The lesson runs again: its cancellation is deleted. False when it was gone already.
bool uncancelLesson(const QString& cancellationKey);

struct RecordedMembers
{
    // The reading of the accounts charged, for the caller to run once it is saved and to tell
    // the user when that fails.
    std::function<void()> readAccounts;
    // Each member's rungs as written, for the member lists.
    QList<std::pair<QString, RatingsReached>> rungs;
};

// Records each member at the class time's lesson of the day with its charges and the member's
// rating in the art, all in one transaction: a failure leaves none of them recorded and reaches
// the caller.
[[nodiscard]] RecordedMembers recordMembers(const QStringList& members, const QString& classTime,
                                            const QDate& day, const QString& art);

} // namespace Attendance
