// Whether a member has earned the next belt of an art: enough attendance points in the art
// since the last grading, enough months since it and old enough for the next belt. The belts
// are kept in memory from the last reload; the verdict is recorded in [student art].
#pragma once

#include "core/PromotionCheck.h"

#include <QString>
#include <memory>
#include <vector>

class cpromo : public PromotionCheck
{
public:
    // The one check the member lists share.
    static std::shared_ptr<cpromo> shared();

    void reload() override;
    // False, and nothing written, before the first reload or when the current belt is not
    // among the belts read. With writeAlways a member at the top live belt of the art is
    // recorded as not due.
    bool checkperson(const QString& memberKey, const QString& artKey, const QString& beltKey,
                     const QDateTime& gradeDate, int age, bool writeAlways) override;

private:
    struct Belt
    {
        QString art;
        QString k;
        double points = 0;
        qint64 time = 0;
        qint64 age = 0;
        bool deleted = false;
    };
    // The first live belt of the art after the current one; nullptr when there is none, and
    // `found` false when the current belt is not among the belts at all.
    const Belt* nextBelt(const QString& artKey, const QString& beltKey, bool& found) const;
    static void record(const QString& memberKey, const QString& artKey, bool due);

    std::vector<Belt> m_belts;
};
