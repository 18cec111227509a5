// What the item library's and the supplier catalogue's commands write. Each command that
// touches several rows runs in one transaction: all of it is stored or none of it, and a
// failure raises an error that says what was not done.
#pragma once

#include "platform/db/Currency.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace Stock {

// A row of the item library below a folder: a single item by its key, or a family by its
// family key (all its live sizes).
struct ItemGroup
{
    QString itemKey = {};
    QString family = {};
};

// Puts each group into the folder.
void movetofolder(const QList<ItemGroup>& groups, qint64 folderId);

// An item of a group still held in stock, with the value its stock stands at in Inventory.
struct HeldStock
{
    QString name;
    qint64 count = 0;
    Db::Currency value;
};

// The live items of the groups that still have stock on hand, by name; a deletion leaves their
// stock value in Inventory, so the question before it names them.
QList<HeldStock> heldstock(const QList<ItemGroup>& groups);

// Deletes the folders, and stamps as deleted the groups and every group under those folders
// (the caller names them with their folder).
void deletefromlibrary(const QList<ItemGroup>& groups, const QList<qint64>& folders);

// Renames a folder; false when the folder has that name already.
bool renamefolder(qint64 folderId, const QString& name);

// Records a counted stock level as an adjustment of the difference at the item's unit cost,
// with its ledger lines. False when the item has no stock record; true when the level was
// recorded or already stood. A failure stores nothing and raises the step that failed.
bool adjuststock(const QString& itemKey, qint64 counted);

// Keeps the size as the member's own in the size group: the member's live record of the group
// changes, or a new one is recorded (a size the member record gave up stays as it is).
void keepmembersize(const QString& memberKey, const QString& sizeGroup, const QString& sizeKey);

// --- Suppliers and their orders ----------------------------------------------------------------

void setsupplieractive(const QString& supplierKey, bool active);
// Whether an order is still being written (neither sent nor closed), and so takes more lines.
bool orderopenforlines(const QString& orderKey);

// --- A supplier's catalogue ------------------------------------------------------------------

// A row dropped on the catalogue: an item at its cost, or a family whose live sizes each come
// at their own cost.
struct CatalogueDrop
{
    QString itemKey = {};
    QVariant buy = {};
    QString family = {};
};

bool cataloguelists(const QString& supplierKey, const QString& itemKey);
// Adds what the supplier does not list yet; returns how many rows were added.
int addtocatalogue(const QString& supplierKey, const QList<CatalogueDrop>& dropped);
void removefromcatalogue(const QStringList& catalogueKeys);
void setcataloguecost(const QString& catalogueKey, Db::Currency cost);
void setcataloguecode(const QString& catalogueKey, const QString& code);

} // namespace Stock
