// Reading one stored purchase order: its header and every list of it, all read before any of it
// is shown, so that a read that fails leaves a window as it was.
#pragma once

#include "platform/db/ChangedFields.h"
#include "platform/db/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace Db {
class Recordset;
}

namespace Stock {

struct PoStored
{
    PoStored();
    ~PoStored();
    PoStored(PoStored&&) noexcept;
    PoStored& operator=(PoStored&&) noexcept;

    QString key;
    QString supplier;
    QDate sentDate; // invalid while unsent
    bool closed = false;
    QString number;
    QVariant locationk; // each of these Null when nothing is stored
    QVariant delivery;
    QVariant notes;
    QVariant comment;
    Db::Currency shipping;
    // The header's fields as read: the conditions of the order's next save.
    Db::LoadedRecord header;

    std::unique_ptr<Db::Recordset> lines;      // [PO - Report], by line order
    std::unique_ptr<Db::Recordset> deliveries; // the received rows, by day
    std::unique_ptr<Db::Recordset> payments;   // [PO - payments], oldest first

    bool sent() const { return sentDate.isValid(); }
};

// Raises when a read fails, and when no order has the key (it was deleted elsewhere).
PoStored readorder(const QString& orderKey);
// The header of the order as a save writes it, read now.
Db::LoadedRecord readheader(const QString& orderKey);
// The lines alone, as readorder gives them.
std::unique_ptr<Db::Recordset> readorderlines(const QString& orderKey);

// A live stock item as an order line starts: its name and size, its own cost and its stock
// figures (each 0 when unknown).
struct PoItem
{
    QString key;
    QString name;
    QVariant size;
    QString sizeOrder;
    Db::Currency defaultBuy;
    QVariant avail;
    QVariant waiting;
    QVariant unsent;
    QVariant held;
};

// The live stock items of the keys, read at once in the keys' order; a key that names no live
// stock item (a fee, an item given up) is left out.
QList<PoItem> readpoitems(const QStringList& itemKeys);

// The address the user last had an order delivered to; "" when none.
QString lastdelivery(const QString& userKey);
// A stock location's own delivery address; "" when it has none.
QString locationaddress(const QString& locationKey);
// Where a new order of the user is delivered: the first location's own address when it has one,
// else the user's last delivery address ("" for neither).
QString newOrderDelivery(const QString& userKey, const QString& firstLocationKey);
// "Given Names Surname" of a payer; "? Unknown User" when nobody has the key.
QString payername(const QString& payerKey);

} // namespace Stock
