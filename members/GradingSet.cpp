/*
 * Holds a member's gradings in a batch recordset, where additions, edits and deletions wait until
 * save() writes them. Callers refer to a row by its bookmark, and most methods move the set's
 * current row, so none may count on where another left it. m_edited collects the keys of stored
 * rows that were changed, and save() first checks that those still exist. keep() and restore()
 * copy the pending rows and those keys out and back as one state.
 */
#include "members/GradingSet.h"

#include "core/DBCalls.h"
#include "platform/base/Clock.h"
#include "platform/base/LogCategories.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/OneRecord.h"

namespace {

const QString kNewest = QStringLiteral("[when] desc");

QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

bool sameKey(const QString& a, const QString& b)
{
    // Keys that differ only in letter case count as the same.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

GradingSet::GradingSet(Db::Connection& conn, const QString& memberKey)
{
    // 'x' is no member's key: a new member starts with no rows, and the set still knows the
    // columns it adds rows with.
    m_set = conn.openRecordset(QStringLiteral("select * from gradings where [membership "
                                              "number]=? and deleted is null order by [when] desc"),
                               {memberKey.isEmpty() ? QStringLiteral("x") : memberKey},
                               Db::CursorMode::Batch);
    m_set->setSort(kNewest);
}

GradingSet::~GradingSet() = default;

QList<GradingSet::Row> GradingSet::rows(const QString& artKey)
{
    QList<Row> listed;
    // Sorted again, so that rows added since take their place.
    m_set->setSort(kNewest);
    // There is no moveFirst here: the loop relies on the sort above leaving the set at its first
    // row. Rows stamped since loading are still in the set, hence the test for deleted.
    for (; !m_set->eof(); m_set->moveNext()) {
        if (!m_set->isNull(QStringLiteral("deleted")) ||
            !sameKey(m_set->textOr(QStringLiteral("artk"), {}), artKey))
            continue;
        Row row;
        row.bookmark = m_set->bookmark();
        row.k = m_set->value(QStringLiteral("k"));
        row.id = m_set->value(QStringLiteral("id"));
        row.grading = m_set->textOr(QStringLiteral("grading"), {});
        row.when = m_set->dateValue(QStringLiteral("when"));
        row.result = m_set->textOr(QStringLiteral("result"), {});
        row.venue = m_set->textOr(QStringLiteral("dojang applied"), {});
        listed << row;
    }
    return listed;
}

bool GradingSet::entered(const QString& artKey, const QString& eventKey)
{
    // Rows with no event are passed over, and so are stamped ones, so a member can be entered
    // again after a deletion.
    for (m_set->moveFirst(); !m_set->eof(); m_set->moveNext()) {
        if (!m_set->isNull(QStringLiteral("grading")) && m_set->isNull(QStringLiteral("deleted")) &&
            sameKey(m_set->textOr(QStringLiteral("artk"), {}), artKey) &&
            sameKey(m_set->text(QStringLiteral("grading")), eventKey))
            return true;
    }
    return false;
}

qint64 GradingSet::add(const QString& artKey, const QString& eventKey, const QDateTime& when,
                       const QString& level)
{
    // The member's number and the row's key are left out here; save() fills them in. Until then
    // the bookmark is the only way to reach the row.
    m_set->addNew();
    m_set->setValue(QStringLiteral("db"), DBCalls::gDB());
    m_set->setValue(QStringLiteral("artk"), artKey);
    m_set->setValue(QStringLiteral("grading"), textOrNull(eventKey));
    m_set->setValue(QStringLiteral("when"), when.isValid() ? QVariant(when) : QVariant());
    m_set->setValue(QStringLiteral("result"), textOrNull(level));
    m_set->update();
    return m_set->bookmark();
}

bool GradingSet::seek(qint64 bookmark)
{
    // A bookmark that cannot be reached is logged and answered with false, so set() and stamp() do
    // nothing and value() gives an empty value.
    try {
        m_set->setBookmark(bookmark);
        return true;
    } catch (const Db::DbError& e) {
        qCWarning(lcMembers).noquote() << "a grading row could not be reached:" << e.message();
        return false;
    }
}

bool GradingSet::set(qint64 bookmark, const QString& column, const QVariant& value)
{
    // False means that nothing was changed, whether the row was out of reach or already held the
    // value.
    if (!seek(bookmark))
        return false;
    const QVariant held = m_set->value(column);
    QVariant stored = value;
    if (value.typeId() == QMetaType::QString)
        stored = textOrNull(value.toString());
    // An empty text was turned into Null above, so clearing a field that is already Null is no
    // edit.
    if (stored.isNull() && held.isNull())
        return false;
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
        const QDateTime before = m_set->dateValue(column);
        // A plain date is compared with the day alone. If the row holds 5 March 18:45 and 5 March
        // is given, nothing is written and the time survives.
        if (value.typeId() == QMetaType::QDate ? before.date() == value.toDate()
                                               : before == value.toDateTime())
            return false;
    } else if (!stored.isNull() && !held.isNull() && held.toString() == stored.toString()) {
        return false;
    }
    m_set->setValue(column, stored);
    m_set->update();
    // A row added here has no key before its first save, so there is nothing stored to check for
    // it.
    if (!m_set->isNull(QStringLiteral("k")))
        m_edited.insert(m_set->text(QStringLiteral("k")));
    return true;
}

QVariant GradingSet::value(qint64 bookmark, const QString& column)
{
    return seek(bookmark) ? m_set->value(column) : QVariant();
}

bool GradingSet::stamp(qint64 bookmark)
{
    if (!seek(bookmark))
        return false;
    // The row is only marked and stays in the set, so the deletion reaches the file with the next
    // save().
    m_set->setValue(QStringLiteral("deleted"), Clock::now());
    m_set->update();
    // Deleted elsewhere meanwhile is deleted as wanted: nothing to refuse.
    if (!m_set->isNull(QStringLiteral("k")))
        m_edited.remove(m_set->text(QStringLiteral("k")));
    return true;
}

// The batch writes a row by its place in the file, which a row stamped deleted keeps.
void GradingSet::checkStillThere() const
{
    Db::Connection& conn = DBCalls::gConn();
    // The first edited row found gone ends the save before any row is written.
    for (const QString& key : m_edited) {
        if (!Db::isLive(conn, QStringLiteral("gradings"), QStringLiteral("k"), key))
            throw Db::RecordGoneError(
                Db::recordGoneMessage(Db::EditedRecord{QStringLiteral("gradings"),
                                                       QStringLiteral("k"),
                                                       key,
                                                       QStringLiteral("grading"),
                                                       {}}));
    }
}

void GradingSet::save(const QString& memberKey)
{
    // The order matters: check, fill in the owner, write, then give keys and write again.
    checkStillThere();
    for (m_set->moveFirst(); !m_set->eof(); m_set->moveNext()) {
        // A new member's rows were added before the member had a key, so they receive it here.
        if (m_set->textOr(QStringLiteral("membership number"), {}) != memberKey)
            m_set->setValue(QStringLiteral("membership number"), memberKey);
        if (m_set->textOr(QStringLiteral("db"), {}).isEmpty())
            m_set->setValue(QStringLiteral("db"), DBCalls::gDB());
        m_set->update();
    }
    m_set->updateBatch();
    // Only rows without a key get one: a stored key is what other rows refer to.
    bool keyed = false;
    for (m_set->moveFirst(); !m_set->eof(); m_set->moveNext()) {
        if (!m_set->textOr(QStringLiteral("k"), {}).isEmpty())
            continue;
        // The key is made from the row's id, which is why the rows are written once before this
        // pass. With db 3 and id 120 the key is "3.120".
        m_set->setValue(QStringLiteral("k"), m_set->text(QStringLiteral("db")) + QLatin1Char('.') +
                                                 m_set->text(QStringLiteral("id")));
        m_set->update();
        keyed = true;
    }
    if (keyed)
        m_set->updateBatch();
    // Reached only when both writes went through; after a failure the keys are still there for the
    // next attempt's check.
    m_edited.clear();
}

std::shared_ptr<const GradingSet::Kept> GradingSet::keep() const
{
    // The keys go with the rows because save() would otherwise check edits that a restore had
    // taken back, or miss ones it had brought back.
    return std::make_shared<const Kept>(Kept{m_set->batchState(), m_edited});
}

void GradingSet::restore(const Kept& state)
{
    m_set->restoreBatch(*state.rows);
    m_edited = state.edited;
}
