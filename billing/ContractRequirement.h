// A contract requirement: which members must train under a contract of one type, who pays for
// it, and from when to when. Loading one with its covered members, and the one transaction that
// saves it and brings its days out of contract in line.
#pragma once

#include "platform/db/ChangedFields.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace ContractRequirement {

// A member as the requirement names it; number, given names and surname are filled by load.
struct Person
{
    QString key;
    QString number;
    QString given;
    QString surname;
};

struct Requirement
{
    QString key; // empty until first saved
    QString typeKey;
    QString description;
    Person payer;
    QDate from;
    QDate to; // none: open-ended
    QList<Person> members;
    // The requirement's own fields as load read them: a save writes only what differs from
    // them, each on condition that it is still so.
    Db::LoadedRecord loaded;
};

// The live requirement with its live covered members by name; none when the requirement is
// deleted or covers nobody.
std::optional<Requirement> load(const QString& key);

// Writes the requirement and its covered members in one transaction: a member no longer listed
// has its covered row stamped and its days out of this requirement removed before the days out
// are brought in line. Returns the requirement's key, new at the first save. A failure rolls
// everything back before it reaches the caller.
QString save(const Requirement& requirement);

} // namespace ContractRequirement
