// The level a new grading proposes: the belt that follows the member's latest earlier grade in
// the art, or the art's lowest belt when there is none.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace Db {
class Connection;
}

namespace NextLevel {

// A grading as the list shows it: its time (invalid for none) and level ("" for none).
struct Listed
{
    QDateTime when;
    QString result;
};

// Which earlier gradings count: those before the limit, or up to it as well.
struct Bound
{
    QDateTime limit;
    bool inclusive = false;
};
// An event: only gradings strictly before its time.
Bound beforeEvent(const QDateTime& eventTime);
// A grading today: everything up to the start of the day, so that one earlier today at a time of
// day does not count.
Bound upToDay(const QDate& day);

// The level of the latest listed grading within the bound ("" when it has none); of several at
// that time the first listed. None when no grading counts.
std::optional<QString> previousGrade(const QList<Listed>& listed, const Bound& bound);

// The art's lowest belt without a previous grade, else the lowest belt above the previous grade's
// level; "" when there is none (the top of the ladder, an art without belts, a previous grade that
// names no belt). Deleted belts count, as the ladder stood when they were awarded.
QString after(Db::Connection& conn, const QString& artKey, const std::optional<QString>& previous);

// Both together: the level a new grading of the art within the bound proposes.
QString propose(Db::Connection& conn, const QString& artKey, const QList<Listed>& listed,
                const Bound& bound);

} // namespace NextLevel
