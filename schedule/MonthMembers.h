// The members of a month attendance grid as the attendance matrix gives them: each member once,
// with the grade held in the month's art and the lessons attended in the month.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace Attendance {

struct MonthMember
{
    struct Grade
    {
        QVariant grade;
        QString belt;
        QVariant level;
    };

    QString key;
    QVariant number; // the membership number as stored; Null for none
    qint64 req = 0;  // data the member still owes
    QVariant lastPhoto;
    QString givenNames;
    QString surname;
    std::optional<Grade> grade; // in the month's art
    // The lessons attended in the month: the day, two blanks, the class-time key.
    QStringList lessons;
};

struct MonthMembers
{
    std::vector<MonthMember> members;
    // False when a member's grade could not be read; the reason is logged once.
    bool complete = true;
};

// The members of the location who hold the art and anyone who attended a lesson of the art
// there in the month (attendMatrix), only those listed in `keys` when it is given. Errors
// opening or walking the matrix reach the caller.
MonthMembers monthMembers(const QDate& month, const QString& location, const QString& art,
                          const QStringList* keys = nullptr);

} // namespace Attendance
