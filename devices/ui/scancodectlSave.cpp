// Storing the list: a member's other ids (claiming the fingerprints the scan server reported)
// and an item's barcodes.
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/BusyPointer.h"
#include "devices/CheckIn.h"
#include "devices/cTessory.h"
#include "devices/ui/scancodectl.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/base/WaitClock.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"

#include <functional>
#include <optional>

namespace {

// The name is the one a refusal shows to the user, so callers pass the name the code was last
// stored under where they know it, not one just typed over it.
Db::EditedRecord scanCodeRecord(const QString& table, const QString& key, const QString& name)
{
    return {table, QStringLiteral("k"), key, QStringLiteral("scan code"), name};
}

// Makes the scan server's row of the finger the member's (the member left empty while the
// member has no key yet; the save's transaction sets it). The finger id is bound as a number.
bool tryClaim(Db::Connection& aux, qint64 id, const QString& newKey, const QString& memberKey,
              const QString& description)
{
    // A row claimed by an earlier save of this member that was rolled back is its again.
    return aux.execNative("UPDATE [other id] SET k = ?, db = ?, member = ?, description = ? "
                          "WHERE id = ? AND (member IS NULL OR member = ?)",
                          {newKey, DBCalls::gDB(),
                           memberKey.isEmpty() ? QVariant() : QVariant(memberKey), description, id,
                           memberKey}) > 0;
}

// Tries until the claim holds or the finger's time is up. The wait for the scan server's row
// blocks the program as a save waiting for the disk does: the pointer turns busy and nothing else
// runs (the server writes from its own process), so no other window saves meanwhile.
bool claimFinger(const std::function<bool()>& attempt)
{
    // The clock starts anew for each finger. Three fingers that never turn up hold the save for
    // about six seconds, not two.
    const qint64 start = WaitClock::nowMs();
    std::optional<BusyPointer> busy;
    for (;;) {
        if (attempt())
            return true;
        // The time is checked only after a failed attempt, so at least one attempt is made. With a
        // pause of 40 ms in a span of 2000 ms there are about 50 at most.
        if (WaitClock::nowMs() - start >= scancodectl::ClaimWaitMs)
            return false;
        // The pointer turns busy only once a first attempt has failed, so a row that is already
        // there causes no flicker. The optional ends with the function, whichever return is taken.
        if (!busy)
            busy.emplace();
        WaitClock::sleep(scancodectl::ClaimRetryMs);
    }
}

} // namespace

// Runs before the save's transaction and decides whether the save may go on: false means the user
// has been told and nothing may be saved. The claims are written through a second connection, so
// they do not belong to that transaction and outlast its rollback. m_claimed hands them to
// saveStudent.
bool scancodectl::claimFingers(const QString& memberKey)
{
    // Claims left over from a save that failed must not be taken for claims of this one.
    m_claimed.clear();
    Grid& grid = list();
    std::vector<int> rows;
    for (int row = 0; row < grid.rowCount(); ++row) {
        // A fingerprint still to be claimed has no key, is marked as new and has not been deleted
        // again. Row ids are collected, not positions, because saveStudent and studentSaved look
        // the rows up later.
        if (grid.text(row, QStringLiteral("k")).isEmpty() &&
            grid.hasValue(row, QStringLiteral("newfinger")) &&
            !grid.hasValue(row, QStringLiteral("delete")))
            rows.push_back(grid.rowId(row));
    }
    // Leaving here, before the check below, lets a list without new fingerprints be saved even
    // while a transaction is open.
    if (rows.empty())
        return true;
    // Waiting for the scan server inside a transaction would keep it open for up to two seconds
    // per finger.
    if (DBCalls::gConn().inTransaction())
        throw talvora::Error(QStringLiteral("Fingerprints cannot be claimed while the database is "
                                            "being written."));
    const std::unique_ptr<Db::Connection> aux = Db::openAux(DBCalls::gConn());
    QStringList refused;
    for (const int rowId : rows) {
        const int row = grid.rowOfId(rowId);
        const QString finger = grid.text(row, QStringLiteral("data"));
        const QString name = grid.text(row, QStringLiteral("name"));
        // The key is the database's prefix, a dot and the finger id: prefix A and finger 57 give
        // A.57.
        const QString newKey = DBCalls::gDB() + QLatin1Char('.') + finger.trimmed();
        bool numeric = false;
        const qint64 id = finger.trimmed().toLongLong(&numeric);
        // The number test comes first, so an id that is no number is refused at once, without the
        // wait.
        if (numeric && claimFinger([&] { return tryClaim(*aux, id, newKey, memberKey, name); })) {
            m_claimed.push_back({rowId, newKey});
            continue;
        }
        qCWarning(lcDevices).noquote()
            << QStringLiteral("Finger id %1 was not found unclaimed; it was not stored.")
                   .arg(CheckIn::shown(finger));
        refused << QStringLiteral("%1 (finger id %2)").arg(name, finger);
    }
    if (refused.isEmpty())
        return true;
    // One refused finger stops the whole save. If two of three were claimed, their rows stay
    // claimed in the table, but the list forgets them here; the next save claims them again, which
    // tryClaim allows for the same member.
    m_claimed.clear();
    const QString fingers = refused.join(QStringLiteral(", "));
    Dialogs::inform(QStringLiteral("Fingerprint Not Stored"),
                    QStringLiteral("The scan server has not recorded %1, so the member was not "
                                   "saved; your changes are still in the window. Enrol the finger "
                                   "on the reader again, or delete it from the list, and save "
                                   "again.")
                        .arg(fingers),
                    Dialogs::Icon::Warning);
    return false;
}

// Writes the rows but leaves the list alone: new keys go to m_stored and finger changes to two
// lists, which studentSaved applies after the commit. It opens no transaction of its own. A row
// with a key is updated, a new fingerprint takes over the row claimed for it, and other new codes
// are inserted.
void scancodectl::saveStudent(const QString& memberKey)
{
    // An earlier attempt that was rolled back may have left entries. Without this, studentSaved
    // would report its fingers to the scan servers as well.
    m_stored.clear();
    m_fingersAdded.clear();
    m_fingersDeleted.clear();
    Db::Connection& conn = DBCalls::gConn();
    const double now = Db::toSerial(Clock::now());
    Grid& grid = list();
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QString k = grid.text(row, QStringLiteral("k"));
        const QString name = grid.text(row, QStringLiteral("name"));
        const bool deleted = grid.hasValue(row, QStringLiteral("delete"));
        const bool finger = grid.value(row, QStringLiteral("finger")).toBool();
        if (!k.isEmpty()) {
            // The row's uid leads to the code in the groups, which still has the stored name if
            // the user has renamed the row. A row without such a code is named as listed.
            const ScanCode* code = m_groups.code(grid.value(row, QStringLiteral("uid")).toInt());
            Db::goneByName(
                scanCodeRecord(QStringLiteral("[other id]"), k, code ? code->storedName : name),
                [&] {
                    // A deleted code keeps its row, stamped with the time of this save; only its
                    // oledata is dropped.
                    if (deleted)
                        Db::updateRecord(
                            conn, "UPDATE [other id] SET deleted = ?, oledata = NULL WHERE k = ?",
                            {now, k}, QStringLiteral("scan code"));
                    else
                        Db::updateRecord(conn, "UPDATE [other id] SET description = ? WHERE k = ?",
                                         {name, k}, QStringLiteral("scan code"));
                });
            // Only noted here. The scan servers hear of it in studentSaved, once the deletion is
            // certain.
            if (deleted && finger)
                m_fingersDeleted << k;
            continue;
        }
        // Without a key there is no stored row to mark, so a code added and deleted before the
        // save leaves no trace.
        if (deleted)
            continue;
        const int id = grid.rowId(row);
        if (grid.hasValue(row, QStringLiteral("newfinger"))) {
            const auto claim = std::find_if(m_claimed.begin(), m_claimed.end(),
                                            [&](const StoredRow& c) { return c.rowId == id; });
            // A finger the server never recorded was reported to the user at the claim.
            if (claim == m_claimed.end())
                continue;
            // The row exists already, so it is updated, not inserted. The member is set again
            // because a new member had no key at the claim and the row's member was left empty.
            Db::goneByName(scanCodeRecord(QStringLiteral("[other id]"), claim->k, name), [&] {
                Db::updateRecord(conn,
                                 "UPDATE [other id] SET member = ?, description = ? WHERE k = ?",
                                 {memberKey, name, claim->k}, QStringLiteral("scan code"));
            });
            m_stored.push_back(*claim);
            m_fingersAdded << claim->k;
            continue;
        }
        const QString key = DBCalls::insertkeyed(
            "INSERT INTO [other id] (db, data, member, description) VALUES (?, ?, ?, ?)",
            {DBCalls::gDB(), grid.text(row, QStringLiteral("data")), memberKey, name},
            QStringLiteral("[other id]"), false);
        // The key is held back from the list: after a rollback the row must still count as new, or
        // the next save would update a row that does not exist.
        m_stored.push_back({id, key});
    }
}

// To be called only after the save's transaction has committed. It passes the finger changes to
// the scan servers, then brings the list in line with what was stored.
void scancodectl::studentSaved()
{
    cTessory& servers = cTessory::shared();
    for (const QString& k : std::as_const(m_fingersDeleted))
        servers.updateFinger(k, false);
    for (const QString& k : std::as_const(m_fingersAdded))
        servers.updateFinger(k, true);
    Grid& grid = list();
    for (const StoredRow& stored : m_stored) {
        // Rows are found by id because their positions may have changed; one no longer listed is
        // skipped.
        const int row = grid.rowOfId(stored.rowId);
        if (row < 0)
            continue;
        // With its key the row is updated by the next save and not inserted a second time.
        grid.setValue(row, QStringLiteral("k"), stored.k);
        grid.clearValue(row, QStringLiteral("newfinger"));
    }
    // Rows deleted are stored as such: the next save has nothing more to do with them.
    for (int row = grid.rowCount() - 1; row >= 0; --row) {
        // Counting down keeps the positions of the rows still to be visited unchanged when one is
        // removed.
        if (grid.hasValue(row, QStringLiteral("delete")))
            grid.removeRow(row);
    }
    if (ScanGroup* group = m_groups.current()) {
        for (ScanCode& code : group->codes)
            code.storedName = code.name;
    }
    // Emptied so that a second call reports no finger twice.
    m_stored.clear();
    m_claimed.clear();
    m_fingersAdded.clear();
    m_fingersDeleted.clear();
}

void scancodectl::savegroup(const QString& groupKey, const QString& itemKey)
{
    const QString item = itemKey.isEmpty() ? groupKey : itemKey;
    ScanGroup* group = m_groups.find(groupKey);
    if (!group)
        return;
    Db::Connection& conn = DBCalls::gConn();
    const double now = Db::toSerial(Clock::now());
    // New keys wait here with the index of their code until the commit. If a statement raises
    // first, the codes keep their empty keys and are inserted by the next save.
    std::vector<std::pair<size_t, QString>> keys;
    Db::Transaction tx(conn);
    for (size_t i = 0; i < group->codes.size(); ++i) {
        const ScanCode& code = group->codes[i];
        if (!code.k.isEmpty()) {
            Db::goneByName(
                scanCodeRecord(QStringLiteral("[item barcodes]"), code.k, code.storedName), [&] {
                    if (code.deleted)
                        Db::updateRecord(conn, "UPDATE [item barcodes] SET deleted = ? WHERE k = ?",
                                         {now, code.k}, QStringLiteral("scan code"));
                    else
                        Db::updateRecord(conn,
                                         "UPDATE [item barcodes] SET description = ? WHERE k = ?",
                                         {code.name, code.k}, QStringLiteral("scan code"));
                });
        } else if (code.deleted) {
            // Added and deleted since the last save: no row was ever written for it.
            continue;
        } else {
            keys.emplace_back(i, DBCalls::insertkeyed("INSERT INTO [item barcodes] (db, item, "
                                                      "description, data) VALUES (?, ?, ?, ?)",
                                                      {DBCalls::gDB(), item, code.name, code.data},
                                                      QStringLiteral("[item barcodes]"), false));
        }
    }
    tx.commit();
    for (ScanCode& code : group->codes)
        code.storedName = code.name;
    // Only a committed code keeps its key: after a rollback it is new again.
    const bool shown = m_groups.current() == group;
    Grid& grid = list();
    for (const auto& [index, key] : keys) {
        group->codes[index].k = key;
        if (!shown)
            continue;
        for (int row = 0; row < grid.rowCount(); ++row) {
            // A row's uid is the position of its code in the group, counted from 1, so the code at
            // index 2 belongs to the row with uid 3. The rows are searched because their order in
            // the list need not be that of the group.
            if (grid.value(row, QStringLiteral("uid")).toInt() == int(index + 1))
                grid.setValue(row, QStringLiteral("k"), key);
        }
    }
}
