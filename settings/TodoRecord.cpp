/*
 * Turns a stored to-do row into the plain values of its entry boxes and back. load() reads the
 * row, task() converts it for display, and save() needs the same loaded record again, both to find
 * the changes and to keep stored values that the boxes cannot show.
 */
#include "settings/TodoRecord.h"

#include "core/DBCalls.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Transaction.h"

namespace TodoRecord {
namespace {

const Db::RecordFields& taskFields()
{
    static const Db::RecordFields fields{QStringLiteral("todo"),
                                         QStringLiteral("k"),
                                         QStringLiteral("task"),
                                         QStringLiteral("subject"),
                                         {{QStringLiteral("subject"), QStringLiteral("Task")},
                                          {QStringLiteral("due"), QStringLiteral("Due date")},
                                          {QStringLiteral("notes"), QStringLiteral("Notes")},
                                          {QStringLiteral("icon"), QStringLiteral("Picture")},
                                          {QStringLiteral("completed"), QStringLiteral("Done")}}};
    return fields;
}

// The serial 0 the list has always stored for a task without a date.
constexpr double kNoDue = 0;

} // namespace

Db::LoadedRecord load(const QString& taskKey)
{
    return Db::LoadedRecord::read(DBCalls::gConn(), taskFields(), taskKey);
}

Task task(const Db::LoadedRecord& loaded)
{
    // Null and the serial 0 both mean no date here and give an invalid QDate. A time of day in the
    // serial is dropped.
    const QVariant due = loaded.value(QStringLiteral("due"));
    // A task stored without a picture shows picture 1. For `completed`, any stored moment counts
    // as done.
    const QVariant icon = loaded.value(QStringLiteral("icon"));
    return {loaded.text(QStringLiteral("subject")),
            due.isNull() || due.toDouble() == kNoDue ? QDate()
                                                     : Db::fromSerial(due.toDouble()).date(),
            loaded.text(QStringLiteral("notes")), icon.isNull() ? 1 : icon.toInt(),
            !loaded.value(QStringLiteral("completed")).isNull()};
}

void save(const Db::LoadedRecord& loaded, const Task& task)
{
    const QVariant loadedDue = loaded.value(QStringLiteral("due"));
    // An empty date box keeps a stored Null as Null, so an untouched task shows no change. A date
    // that was cleared, say serial 45000, becomes 0.
    const QVariant due = task.due.isValid()   ? QVariant(task.due)
                         : loadedDue.isNull() ? loadedDue
                                              : QVariant(kNoDue);
    const QVariant completed = loaded.value(QStringLiteral("completed"));
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction tx(conn);
    loaded.save(
        conn, {{QStringLiteral("subject"), task.subject},
               {QStringLiteral("due"), due},
               {QStringLiteral("notes"), task.notes.isEmpty() ? QVariant() : QVariant(task.notes)},
               {QStringLiteral("icon"), task.icon},
               {QStringLiteral("completed"), !task.completed      ? QVariant()
                                             : completed.isNull() ? QVariant(Clock::now())
                                                                  : completed}});
    tx.commit();
}

} // namespace TodoRecord
