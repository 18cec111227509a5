// One grading event as its editor holds it: the event row and its checklist of requirements,
// read when the editor opens, removals kept pending, and everything written by one save in one
// transaction. A failed save leaves the database and the held rows as they were.
#pragma once

#include "platform/db/ChangedFields.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace Db {
class Connection;
class RowEditor;
} // namespace Db

namespace Grading {

// The only requirement kind the editor offers; a fee requirement is recognised when loaded.
inline const QString kCheckBoxKind = QStringLiteral("cbox");
inline const QString kFeeKind = QStringLiteral("fee");

struct Requirement
{
    QString k; // empty for a requirement not stored yet
    QString name;
    QString kind;
    QString value;
    int order = 0;
    int width = 0; // written on insert only when above 0
};

struct EventFields
{
    QString title; // stored as typed
    QString venue;
    QDateTime start;
    int durationSeconds = 0;
};

struct FeeGroup
{
    QString k;
    QString description;
};

class GradingEvent
{
public:
    // An empty key begins a new event, which is written only by save().
    GradingEvent(Db::Connection& conn, const QString& eventKey);
    ~GradingEvent();
    GradingEvent(const GradingEvent&) = delete;
    GradingEvent& operator=(const GradingEvent&) = delete;

    QString key() const; // empty until a new event is saved
    bool isNew() const;
    // Whether an event key named a stored event.
    bool found() const;

    QString title() const;
    QString venue() const;
    QDateTime start() const;
    int durationMinutes() const;
    // Fills a new event's start and length; a stored event keeps its own.
    void presetNew(const QDateTime& start, int minutes);

    // The stored checklist in its order, removed rows left out.
    QList<Requirement> requirements() const;
    // Records the removal of a stored requirement; it is deleted by the next save.
    void recordRemoval(const QString& requirementKey);

    // Writes the event's edited fields, the removals, the stored requirements the checklist
    // changed and the new ones, then gives the new requirements their keys, all in one
    // transaction. A stored requirement left as read is not written, so a change or deletion
    // made to it elsewhere stands; one changed here is written on condition that the file still
    // holds what was read (Db::RecordChangedError or Db::RecordGoneError naming it otherwise).
    // Raises on failure, with nothing stored and the pending removals kept. Returns the event's
    // key.
    QString save(const EventFields& fields, const QList<Requirement>& checklist);

private:
    void saveRequirement(const Requirement& row, const QString& eventKey);

    // A stored requirement as read: as the editor was given it, and its fields as stored.
    struct ReadRequirement
    {
        Requirement shown;
        QVariantList stored;
    };

    Db::Connection& m_conn;
    std::unique_ptr<Db::RowEditor> m_event;
    // A stored event's fields as read: the conditions of its save.
    Db::LoadedRecord m_loaded;
    QList<ReadRequirement> m_requirements;
    QStringList m_removed;
};

// The stored width of a requirement, 0 when it has none or is gone.
int storedRequirementWidth(Db::Connection& conn, const QString& requirementKey);

// The fee groups a fee requirement chooses from: type 2, not deleted, by description.
QList<FeeGroup> gradingFeeGroups(Db::Connection& conn);

// The largest order of the rows plus one; 0 for none.
int nextOrder(const QList<int>& orders);

} // namespace Grading
