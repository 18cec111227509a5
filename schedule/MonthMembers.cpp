/*
 * Folds the attendance matrix, which has a row per lesson attended, into one entry per member with
 * name, grade and lesson list. The outer loop starts a member from its first row and the inner
 * loop consumes the rest of that member's rows. An unreadable grade does not stop the reading; it
 * only marks the whole result as incomplete.
 */
#include "schedule/MonthMembers.h"

#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Recordset.h"
#include "schedule/AttendMatrix.h"

#include <QLoggingCategory>

namespace Attendance {

MonthMembers monthMembers(const QDate& month, const QString& location, const QString& art,
                          const QStringList* keys)
{
    const QString key = QStringLiteral("k");
    MonthMembers found;
    auto rs = attendMatrix(month, location, art, keys);
    Db::Recordset& matrix = *rs;
    // An empty matrix returns here, before moveFirst, with no members.
    if (matrix.bof() && matrix.eof())
        return found;
    matrix.moveFirst();
    // The outer loop has no step of its own: the inner one moves on until the key changes, leaving
    // the next member's first row current.
    while (!matrix.eof()) {
        MonthMember member;
        member.key = matrix.text(key);
        member.number = matrix.value(QStringLiteral("membership number"));
        member.req = matrix.longValue(QStringLiteral("req"));
        member.lastPhoto = matrix.value(QStringLiteral("last photo"));
        member.givenNames = matrix.textOr(QStringLiteral("Given Names"), QString());
        member.surname = matrix.textOr(QStringLiteral("Surname"), QString());
        // The member's rows are adjacent: one per lesson attended, each with the grade.
        for (; !matrix.eof() && matrix.text(key) == member.key; matrix.moveNext()) {
            // The grade is built whole before it is assigned, so a failed read never leaves it
            // half filled. Only the call's first failure is logged, since complete is false from
            // then on.
            try {
                if (!matrix.isNull(QStringLiteral("Grade")) &&
                    matrix.text(QStringLiteral("artk")).compare(art, Qt::CaseInsensitive) == 0)
                    member.grade = MonthMember::Grade{matrix.value(QStringLiteral("Grade")),
                                                      matrix.text(QStringLiteral("beltk")),
                                                      matrix.value(QStringLiteral("Level"))};
            } catch (const talvora::Error& e) {
                // A grade that cannot be read leaves the member without it.
                if (found.complete)
                    qCWarning(lcSchedule).noquote()
                        << "month grid: a member's grade was not read:" << e.message();
                found.complete = false;
            }
            // A row without a date adds no lesson, but its member still stays in the list,
            // possibly with no lessons.
            if (matrix.isNull(QStringLiteral("when")))
                continue;
            const QDate day = matrix.dateValue(QStringLiteral("when")).date();
            // Day, two blanks and class-time key, as in "5  AB1"; the key keeps its case here,
            // while monthExceptions lowers it.
            member.lessons << QString::number(day.day()) + QStringLiteral("  ") +
                                  matrix.text(QStringLiteral("classtimek"));
        }
        found.members.push_back(std::move(member));
    }
    return found;
}

} // namespace Attendance
