// Saving a purchase order: its header, its lines while unsent, the deliveries received, the
// payments made and cancelled, and closing it, with every ledger posting of the save, all in one
// transaction. Works on plain records that the window fills from its boxes and grids and takes
// back after the commit.
#pragma once

#include "platform/db/ChangedFields.h"
#include "platform/db/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace Stock {

struct PoHeader
{
    QString key = {};        // empty for a new order
    QString supplier = {};   // [External Suppliers].k; "" for none
    QVariant sentDate = {};  // a QDate, or Null while no sent date is entered
    bool wasSent = false;    // as loaded or last saved
    bool wasClosed = false;  // as loaded
    QVariant locationk = {}; // Null for none
    QVariant delivery = {};
    QVariant notes = {};
    QVariant comment = {};
    QString number = {}; // the PO number as typed
    bool close = false;
    QString user; // who saves
    // A stored order's header as the window read it: its save writes what differs from it.
    Db::LoadedRecord loaded = {};
};

// An item line of the order grid.
struct PoLine
{
    QString key = {}; // empty for a line not stored yet
    QString itemKey;
    QString name;
    QString size = {}; // as the item shows it, "" for none
    qint64 qty = 0;
    Db::Currency cost;
    bool removed = false;
    qint64 received = 0; // units received so far
    // A stored line's Qty and cost as read: its save writes what differs, on condition that
    // the file still holds these.
    QVariant loadedQty = {};
    QVariant loadedCost = {};
};

// A row of the receive list: a row of the delivery being received (mark 2) or a stored delivery
// row under its delivery tab (the tab's mark).
struct PoReceipt
{
    int mark = 2;
    QString key = {}; // the stored delivery row's; on a row being received the ordered line's
    QString itemKey;
    QString name;
    QString size = {};
    qint64 count = 0; // received now, or on that row
    qint64 qty = 0;   // still outstanding; on a stored delivery row what came on it
    Db::Currency cost;
};

struct PoPayment
{
    QString key = {}; // the stored payment's; empty for a new one
    QString payer;
    QDate date;
    Db::Currency amount;
    Db::Currency oldAmount = {}; // as stored
    QString account;
    bool removed = false;
};

struct PoSave
{
    // The mark of the first delivery tab, after the Order and Receive tabs.
    static constexpr int kFirstDeliveryMark = 3;
    static constexpr int kReceiving = 2;

    PoHeader header;
    QList<PoLine> lines;
    Db::Currency shipping;
    QList<PoReceipt> receipts;
    QDate receiveDate;
    QList<QDate> deliveryDays; // one per delivery tab, oldest first
    QList<PoPayment> payments;

    // Filled by the save.
    bool becameSent = false;
    bool closed = false;
};

// Writes the order in one transaction and posts its ledger lines; on success the records hold
// what was stored: keys of new rows, the PO number, removed lines and payments gone, received
// rows under their delivery tabs and the rows not received taken out. On failure everything is
// rolled back, the records are as they were and the error is raised. A line changed in the same
// field, deleted or cancelled elsewhere since it was read refuses the save naming the line, and
// so does a delivery received against an ordered line gone meanwhile.
void saveorder(PoSave& order);

// Values the ledger books.
Db::Currency costtotal(const PoSave& order, bool withShipping);
Db::Currency expectedvalue(const PoSave& order);
// At default buy prices, what is ordered and not received, this save's receipts included.
Db::Currency outstandingvalue(const PoSave& order);

// The PO number made from an order key: without its dots, in upper case ("c.ab.17": "CAB17").
QString ponumber(const QString& orderKey);

// What the order window shows of an order, as far as its Save is concerned.
struct PoSaveReadiness
{
    bool stale = false; // saved but not read back
    bool closed = false;
    bool changed = false;
    bool supplier = false;
    bool location = false;
    bool itemLine = false;
    QString payments; // what the payments still want, empty when nothing
};
// Why the order cannot be saved now, naming the box; empty when it can.
QString whySaveNot(const PoSaveReadiness& order);

} // namespace Stock
