// An art's ladder of ratings: its rungs in points order, and the rung a number of points reaches.
#pragma once

#include <QList>
#include <QString>

namespace Attendance {

struct Rung
{
    QString k;
    QString name;
    double points = 0;
    qint32 font = 0; // the rung's colour in the member lists
};

class RatingLadder
{
public:
    // The live rungs of the art, fewest points first; rungs of equal points in stored order.
    static RatingLadder load(const QString& art);
    explicit RatingLadder(QList<Rung> rungs) : m_rungs(std::move(rungs)) {}

    bool isEmpty() const { return m_rungs.isEmpty(); }
    const QList<Rung>& rungs() const { return m_rungs; }
    // A ladder whose first rung needs no points: every member in the art holds at least that.
    bool startsAtZero() const;

    // The index of the last rung whose points are at most `points` (of equal rungs the later),
    // or the first rung of a ladder that starts at zero; -1 when none is reached.
    int rungFor(double points) const;

private:
    QList<Rung> m_rungs;
};

} // namespace Attendance
