/*
 * Runs a database write and, when it is refused because the record was changed, deleted or
 * cancelled elsewhere, throws the same kind of error again with a message naming the record.
 * Callers can so go on telling the cases apart by type.
 */
#include "stock/RefusedByName.h"

#include "platform/db/ChangedFields.h"
#include "platform/db/OneRecord.h"

namespace Stock {

QString changedByName(const QString& record, const QString& field)
{
    return QStringLiteral("%1 was changed elsewhere since it was shown here: its %2 is no longer "
                          "what was shown, so nothing was saved. It is shown now as it is "
                          "stored; make your change again if it is still wanted.")
        .arg(record, field);
}

void refusedByName(const QString& record, const std::function<void()>& write)
{
    // Errors of other kinds pass through unaltered.
    try {
        write();
    } catch (const Db::RecordChangedError& changed) {
        // The field and the SQL are carried over; only the message is new.
        throw Db::RecordChangedError(changedByName(record, changed.field()), changed.field(),
                                     changed.sql());
    } catch (const Db::RecordGoneError& gone) {
        // Called off is told as cancelled; stamped or removed, as deleted.
        const bool cancelled = dynamic_cast<const Db::RecordCancelledError*>(&gone) != nullptr;
        const QString message =
            QStringLiteral("%1 was %2 elsewhere since it was shown here, so "
                           "nothing was saved. What is stored now is shown.")
                .arg(record, cancelled ? QStringLiteral("cancelled") : QStringLiteral("deleted"));
        // Thrown as its own type, since a plain RecordGoneError would miss handlers for cancelled
        // records.
        if (cancelled)
            throw Db::RecordCancelledError(message, 0, gone.sql());
        throw Db::RecordGoneError(message, 0, gone.sql());
    }
}

} // namespace Stock
