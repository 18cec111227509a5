// Whether a member is due for promotion is worked out by gradings, which sit above the member
// lists: gradings registers its check here at start-up and the member browser asks through it.
// Until something is registered the browser offers no recommendations.
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

class PromotionCheck
{
public:
    virtual ~PromotionCheck() = default;

    // Reads the belt table afresh.
    virtual void reload() = 0;
    // Whether the member is due for the next belt in the art; with writeAlways the answer is
    // recorded for the member and art. gradeDate is invalid when the member has no grading in
    // the art; age is in calendar years.
    virtual bool checkperson(const QString& memberKey, const QString& artKey,
                             const QString& beltKey, const QDateTime& gradeDate, int age,
                             bool writeAlways) = 0;

    // Replaces what was registered; null unregisters (tests).
    static void install(std::shared_ptr<PromotionCheck> check);
    // The registered check; null when none is.
    static std::shared_ptr<PromotionCheck> shared();
};
