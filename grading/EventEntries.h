// What the grading events window writes for an event's entrants: members entered or moved to a
// venue, results, venues and requirement ticks, entries removed and the event cancelled. Every
// command is one transaction: all of it is stored or nothing, and the error reaches the caller.
// An entry or event gone since the window read it is refused with a message that says so.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

namespace Grading {

// An entry as the window shows it: its key and its entrant's name, which names the entry when
// it was removed elsewhere.
struct Entry
{
    QString key;
    QString name;
};

// A member dropped on an event; entry is the member's entry when entered already (no key else).
struct DroppedMember
{
    QString memberKey;
    Entry entry;
};

// Enters each member not entered yet in the event, for the art, at the venue (Null for none) on
// the event's day (invalid: none); an entered member is given the venue instead.
void enterMembers(const QString& eventKey, const QString& artKey, const QVariant& venue,
                  const QDate& eventDay, const QList<DroppedMember>& members);

// The event's day; invalid when it has no date or is not found.
QDate eventDay(const QString& eventKey);

// (entry, belt key) pairs: each entry's result.
using Results = QList<std::pair<Entry, QString>>;
void setResults(const Results& results);
void setVenue(const Entry& entry, const QVariant& venue);

// The entrants' value of a requirement: 0 clear, 1 ticked, 2 hidden. A removed value stays as it
// was and the value gets a row of its own.
void setSubmissions(const QString& eventKey, const QString& itemKey, int value,
                    const QStringList& memberKeys);

// Stamps the entries removed; their results, ticks and fees stay.
void removeEntries(const QList<Entry>& entries);

// Entries of the event not removed.
qint64 entrantCount(const QString& eventKey);
void cancelEvent(const QString& eventKey);

void setRequirementWidth(const QString& requirementKey, int twips);

} // namespace Grading
