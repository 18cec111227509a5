// A school for the rating tests: arts with a rating window of 90 days, members, and lessons of
// the art's classes, each worth the points asked for, some days before today (2024-11-15).
#pragma once

#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/support/SchemaTest.h"

#include <QStringList>

class RatingSchool : public SchemaTest
{
protected:
    void art(const QString& k, const QString& name, bool display = true, bool deleted = false)
    {
        db().execNative("INSERT INTO art (db, k, name, ratingdays, display, deleted) "
                        "VALUES ('HQ', ?, ?, 90, ?, ?)",
                        {k, name, display, deleted ? QVariant(45000) : QVariant()});
        db().execNative("INSERT INTO Classes (db, k, art, active) VALUES ('HQ', ?, ?, 1)",
                        {k + QStringLiteral(".class"), k});
    }
    // The art's rungs, each named after its points ("10"), unless named.
    void ladder(const QString& art, const QList<int>& points, const QStringList& names = {})
    {
        db().execNative("DELETE FROM ratings WHERE artk = ?", {art});
        for (int i = 0; i < points.size(); ++i) {
            const QString name = names.value(i, QString::number(points.at(i)));
            db().execNative("INSERT INTO ratings (db, k, artk, name, points, font) "
                            "VALUES ('HQ', ?, ?, ?, ?, ?)",
                            {art + QLatin1Char('.') + name, art, name, points.at(i), 100 + i});
        }
    }
    void member(const QString& k)
    {
        db().execNative("INSERT INTO Members (db, k, [Given Names], Surname) "
                        "VALUES ('HQ', ?, ?, 'Test')",
                        {k, k});
    }
    // A lesson of the art worth `points`, attended `daysAgo` days before today.
    void attended(const QString& member, const QString& art, double points, int daysAgo = 1)
    {
        const QString classTime = QStringLiteral("%1.t%2").arg(art).arg(++m_classTimes);
        db().execNative("INSERT INTO ClassTimes (db, k, class, day, points) "
                        "VALUES ('HQ', ?, ?, 1, ?)",
                        {classTime, art + QStringLiteral(".class"), points});
        db().execNative("INSERT INTO Attendance (db, member, class, [when]) VALUES ('HQ', ?, ?, ?)",
                        {member, classTime, Clock::today().addDays(-daysAgo)});
    }
    // A [student art] row holding the rating given (Null for none).
    void enrolled(const QString& member, const QString& art, const QVariant& rating = {})
    {
        db().execNative("INSERT INTO [student art] (memberk, artk, ratingk) VALUES (?, ?, ?)",
                        {member, art, rating});
    }

    // The name of the member's rung in the art; "none" for a row without one, "no row".
    QString rating(const QString& member, const QString& art)
    {
        auto rs = db().openNative("SELECT r.name, sa.ratingk FROM [student art] sa "
                                  "LEFT JOIN ratings r ON r.k = sa.ratingk "
                                  "WHERE sa.memberk = ? AND sa.artk = ?",
                                  {member, art});
        if (rs->eof())
            return QStringLiteral("no row");
        if (rs->isNull(QStringLiteral("ratingk")))
            return QStringLiteral("none");
        return rs->isNull(QStringLiteral("name")) ? rs->text(QStringLiteral("ratingk"))
                                                  : rs->text(QStringLiteral("name"));
    }

    // Every [student art] row as member|art|rating key.
    QStringList studentArt()
    {
        QStringList out;
        auto rs = db().openNative(
            "SELECT memberk, artk, ifnull(ratingk, '') FROM [student art] ORDER BY memberk, artk");
        for (; !rs->eof(); rs->moveNext())
            out << QStringList{rs->value(0).toString(), rs->value(1).toString(),
                               rs->value(2).toString()}
                       .join(QLatin1Char('|'));
        return out;
    }

    // Every write of the rung `rungKey` fails, as a damaged table would.
    void failWritesOf(const QString& rungKey)
    {
        const QString condition = QStringLiteral("NEW.ratingk = '%1'").arg(rungKey);
        db().execNative(QStringLiteral("CREATE TRIGGER fail_update BEFORE UPDATE ON [student art] "
                                       "WHEN %1 BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END")
                            .arg(condition));
        db().execNative(QStringLiteral("CREATE TRIGGER fail_insert BEFORE INSERT ON [student art] "
                                       "WHEN %1 BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END")
                            .arg(condition));
    }

private:
    int m_classTimes = 0;
};
