/*
 * Holds one grading event and its checklist between reading and saving. A new event lives in a row
 * editor until it is saved; a stored one is also read into a loaded record, whose values become
 * the conditions of its update. Requirements are kept twice, as shown to the editor and as stored,
 * so that a save can tell what was edited here from what changed elsewhere. Removals only collect
 * in a list until the save, which writes the event first because new requirements need its key,
 * then the removals, then the checklist.
 */
#include "grading/GradingEvent.h"

#include "core/DBCalls.h"
#include "grading/GradingLog.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/RowEditor.h"
#include "platform/db/Transaction.h"

#include <QLoggingCategory>
#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>

namespace Grading {
namespace {

const QString kTitle = QStringLiteral("Description");
const QString kVenue = QStringLiteral("Venue");
const QString kStart = QStringLiteral("date and time");
const QString kDuration = QStringLiteral("duration");

// The start column is bracketed here, while the row editor takes the plain name in kStart. The
// stored branch of save() has to pass the same bracketed spelling.
const Db::RecordFields& eventFields()
{
    static const Db::RecordFields fields{
        QStringLiteral("[grading calendar]"),
        QStringLiteral("k"),
        QStringLiteral("grading event"),
        kTitle,
        {{kTitle, QStringLiteral("Title")},
         {kVenue, QStringLiteral("Venue")},
         {QStringLiteral("[date and time]"), QStringLiteral("Start")},
         {kDuration, QStringLiteral("Duration")}}};
    return fields;
}

// A requirement's fields the editor changes, as the Jet SQL and the editor's list name them.
const std::pair<QString, QString> kRequirementFields[] = {
    {QStringLiteral("name"), QStringLiteral("Description")},
    {QStringLiteral("type"), QStringLiteral("Type")},
    {QStringLiteral("value"), QStringLiteral("Value")},
    {QStringLiteral("order"), QStringLiteral("Order")}};

// Values read from rows that hold Null read as empty text or 0.
QString textOf(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

// The row editor must exist before the body runs, since start() reads from it when a stored
// event's name is put together.
GradingEvent::GradingEvent(Db::Connection& conn, const QString& eventKey)
    : m_conn(conn),
      m_event(std::make_unique<Db::RowEditor>(conn, QStringLiteral("grading calendar"), eventKey))
{
    m_event->setRecordName(QStringLiteral("grading event"));
    if (eventKey.isEmpty())
        m_event->addNew();
    else
        m_loaded = Db::LoadedRecord::read(conn, eventFields(), eventKey);
    // Told by its title and day, as the grading calendar lists it.
    if (m_loaded.isStored())
        m_loaded.setName(
            QStringLiteral("%1 on %2")
                .arg(m_loaded.text(kTitle),
                     Db::jetFormat(start().date(), QStringLiteral("Short Date")).toString()));
    const auto rs =
        conn.openRecordset(QStringLiteral("select * from [grading requirements] where grading=? "
                                          "and deleted is null order by [order]"),
                           {eventKey});
    for (; !rs->eof(); rs->moveNext()) {
        // The editor is given Null as empty text or 0, while the stored list keeps the values as
        // the row held them, for use as the conditions of a later update. The width is not read,
        // so it stays 0 in the rows handed out.
        ReadRequirement read;
        read.shown.k = rs->textOr(QStringLiteral("k"), {});
        read.shown.name = rs->textOr(QStringLiteral("name"), {});
        read.shown.kind = rs->textOr(QStringLiteral("type"), {});
        read.shown.value = rs->textOr(QStringLiteral("value"), {});
        read.shown.order = int(rs->longValue(QStringLiteral("order")));
        // The stored values follow the order of kRequirementFields, and saveRequirement() pairs
        // them by position. A field added to that table must also be added to both value lists
        // there.
        for (const auto& [column, label] : kRequirementFields)
            read.stored << rs->value(column);
        m_requirements << read;
    }
}

// Defined here because the header only declares RowEditor, and unique_ptr needs the complete type
// to destroy it.
GradingEvent::~GradingEvent() = default;

QString GradingEvent::key() const
{
    return m_event->isNew() ? QString() : m_event->key();
}

bool GradingEvent::isNew() const
{
    return m_event->isNew();
}

bool GradingEvent::found() const
{
    return m_event->found();
}

QString GradingEvent::title() const
{
    // The row editor is asked for a value only when it has a row, new or stored. An event key that
    // matched nothing therefore reads as empty here and in the other getters.
    return found() || isNew() ? textOf(m_event->value(kTitle)) : QString();
}

QString GradingEvent::venue() const
{
    return found() || isNew() ? textOf(m_event->value(kVenue)) : QString();
}

QDateTime GradingEvent::start() const
{
    return found() || isNew() ? m_event->dateValue(kStart) : QDateTime();
}

int GradingEvent::durationMinutes() const
{
    return found() || isNew() ? m_event->value(kDuration).toInt() : 0;
}

void GradingEvent::presetNew(const QDateTime& start, int minutes)
{
    if (!isNew())
        return;
    m_event->setValue(kStart, start);
    m_event->setValue(kDuration, minutes);
}

QList<Requirement> GradingEvent::requirements() const
{
    QList<Requirement> rows;
    for (const ReadRequirement& read : m_requirements) {
        if (!m_removed.contains(read.shown.k, Qt::CaseInsensitive))
            rows << read.shown;
    }
    return rows;
}

void GradingEvent::recordRemoval(const QString& requirementKey)
{
    for (const ReadRequirement& read : m_requirements) {
        // Only keys read with the event are recorded, each once whatever its letter case; an
        // unknown key is ignored. The list is not emptied when a save fails, so the next attempt
        // deletes the same rows.
        if (read.shown.k.compare(requirementKey, Qt::CaseInsensitive) == 0 &&
            !m_removed.contains(read.shown.k, Qt::CaseInsensitive))
            m_removed << read.shown.k;
    }
}

QString GradingEvent::save(const EventFields& fields, const QList<Requirement>& checklist)
{
    // Taken before any value is set, so that a failed first save can put the row editor back to
    // adding. Without it a retry could start from a half-saved row.
    const Db::RowEditor::Snapshot eventBefore = m_event->snapshot();
    try {
        Db::Transaction tx(m_conn);
        QString eventKey;
        if (m_event->isNew()) {
            m_event->setValue(kStart, fields.start);
            // The editor works in seconds and the table in minutes. Whole-number division drops
            // the rest, so 5430 seconds are stored as 90 minutes.
            m_event->setValue(kDuration, fields.durationSeconds / 60);
            m_event->setValue(kTitle, fields.title);
            m_event->setValue(kVenue, fields.venue);
            m_event->setValue(QStringLiteral("db"), DBCalls::gDB());
            eventKey = m_event->save();
        } else {
            // Only what was changed in the editor, each field on condition that it is as read.
            m_loaded.save(m_conn, {{kTitle, fields.title},
                                   {kVenue, fields.venue},
                                   {QStringLiteral("[date and time]"), fields.start},
                                   {kDuration, fields.durationSeconds / 60}});
            eventKey = m_event->key();
        }

        for (const QString& removed : std::as_const(m_removed)) {
            // Deleted elsewhere meanwhile is what was asked for here too.
            try {
                Db::updateRecord(m_conn,
                                 QStringLiteral("delete from [grading requirements] where k=?"),
                                 {removed}, QStringLiteral("requirement"));
            } catch (const Db::RecordGoneError&) {
                qCInfo(lcGrading).noquote()
                    << "a requirement removed here was already gone:" << removed;
            }
        }
        // Any error from a row leaves the loop before the commit, so the event's own fields are
        // not kept either.
        for (const Requirement& row : checklist)
            saveRequirement(row, eventKey);
        // New requirements are inserted without a key because it is built from the row's id, which
        // exists only after the insert. A row with db "A" and id 57 gets "A.57". This has to come
        // after the checklist loop and before the commit, or the new rows would be stored without
        // keys.
        m_conn.execute(QStringLiteral(
            "update [grading requirements] set k=[db] & '.' & [id] where k is null"));
        tx.commit();
        return eventKey;
    } catch (...) {
        // The rows as they were before OK, so that a second OK tries the same save again. A
        // stored event's row editor was not written to, and may no longer have its row.
        if (eventBefore.adding)
            m_event->restore(eventBefore);
        throw;
    }
}

void GradingEvent::saveRequirement(const Requirement& row, const QString& eventKey)
{
    // An empty key marks a requirement not stored yet. Without a width above 0 the column is left
    // out of the insert, so the table's own default applies.
    if (row.k.isEmpty()) {
        if (row.width > 0)
            m_conn.execute(
                QStringLiteral("insert into [grading requirements] (db, name, [type], "
                               "[value], [order], grading, width) values (?, ?, ?, ?, "
                               "?, ?, ?)"),
                {DBCalls::gDB(), row.name, row.kind, row.value, row.order, eventKey, row.width});
        else
            m_conn.execute(QStringLiteral("insert into [grading requirements] (db, name, [type], "
                                          "[value], [order], grading) values (?, ?, ?, ?, ?, ?)"),
                           {DBCalls::gDB(), row.name, row.kind, row.value, row.order, eventKey});
        return;
    }
    const auto read =
        std::find_if(m_requirements.cbegin(), m_requirements.cend(), [&](const ReadRequirement& r) {
            return r.shown.k.compare(row.k, Qt::CaseInsensitive) == 0;
        });
    // A key that was not read with this event has no stored values to compare with, so it cannot
    // be updated on condition and the whole save is given up.
    if (read == m_requirements.cend())
        throw talvora::Error(
            QStringLiteral("The requirement \"%1\" is not one of this event's.").arg(row.name));
    // Both lists must keep the order of kRequirementFields. If only the order goes from 3 to 4,
    // the two lists differ in their last value alone, and that one counts as edited.
    const QVariantList now{row.name, row.kind, row.value, row.order};
    const QVariantList shown{read->shown.name, read->shown.kind, read->shown.value,
                             read->shown.order};
    std::vector<Db::FieldEdit> fields;
    for (qsizetype i = 0; i < now.size(); ++i)
        fields.push_back({QLatin1Char('[') + kRequirementFields[i].first + QLatin1Char(']'),
                          kRequirementFields[i].second, read->stored.value(i), now.at(i)});
    // Left as read: not written, so that a change or deletion made elsewhere stands.
    if (Db::editedFields(fields, shown).empty())
        return;
    // Named as it was read, so an error shows the name the user knew and not a new one just typed.
    const Db::EditedRecord record{QStringLiteral("[grading requirements]"), QStringLiteral("k"),
                                  row.k, QStringLiteral("requirement"), read->shown.name};
    // The conditional update comes first: if the row was changed or deleted elsewhere, it raises
    // before the time stamp is set.
    Db::updateEdited(m_conn, record, fields, shown);
    Db::updateRecord(m_conn,
                     QStringLiteral("update [grading requirements] set updated=now() where k=?"),
                     {row.k}, record.what);
}

int storedRequirementWidth(Db::Connection& conn, const QString& requirementKey)
{
    const auto rs = conn.openRecordset(
        QStringLiteral("select * from [grading requirements] where k=?"), {requirementKey});
    // A missing row and a Null width both give 0, and the clamp below turns a negative width into
    // 0 as well.
    if (rs->eof() || rs->isNull(QStringLiteral("width")))
        return 0;
    return std::max(0, int(rs->longValue(QStringLiteral("width"))));
}

QList<FeeGroup> gradingFeeGroups(Db::Connection& conn)
{
    QList<FeeGroup> groups;
    const auto rs = conn.openRecordset(QStringLiteral(
        "select * from [fee groups] where deleted is null and type=2 order by description"));
    for (; !rs->eof(); rs->moveNext())
        groups << FeeGroup{rs->textOr(QStringLiteral("k"), {}),
                           rs->textOr(QStringLiteral("Description"), {})};
    return groups;
}

int nextOrder(const QList<int>& orders)
{
    // For orders 3, 7 and 5 this goes from 0 to 4 to 8 and stays there. Gaps are not filled, and
    // negative orders alone leave it at 0.
    int next = 0;
    for (int order : orders) {
        if (next <= order)
            next = order + 1;
    }
    return next;
}

} // namespace Grading
