// What the item editor writes besides the item rows themselves (the sizes of a size group, an
// item given up, the family an item founds) and the reads that decide what an editor shows or
// allows. Each write raises, rolled back, when it cannot write what it says; one record that is
// gone since the editor read it is refused.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace Stock {

// A stored size as the editor read it (its name and place as stored) and as it stands now.
struct SizeEdit
{
    QString key;
    QVariant loadedName;
    QVariant loadedOrder;
    QString name;
    qint64 listOrder = 0;
};

// A new size at the given place in its group; its key.
QString addSize(const QString& sizeGroup, const QString& name, qint64 listOrder);
// Whether the editor changed the size's name or place.
bool sizeChanged(const SizeEdit& size);
// Names the size again and moves it to its place in its group: only what was changed, each on
// condition that it is still as read; refuses as Db::updateChanged does, a size stamped
// deleted meanwhile among the gone ones.
void renameSize(const SizeEdit& size);
// Stamps the size as deleted: no item of its group is made in it any more.
void removeSize(const QString& sizeKey);
// The names of the live items outside the family that are made in the size (the family may be
// empty: a single item has none), each once, by name.
QStringList itemsMadeInSize(const QString& sizeKey, const QString& family);

// The live item of the family in the size recorded as the member's own; empty when the member
// has none recorded or the family is not made in it.
QString memberSizeItem(const QString& family, const QString& memberKey);

// Stamps the item as deleted together with its live barcodes, in one transaction.
void giveUpItem(const QString& itemKey);
// The item founds its own family and names it: its family key is its key.
void foundFamily(const QString& itemKey);
// The first live item of the family, whose shared fields (name, icon, tax) the family shows;
// empty when every item of it was given up.
QString liveFamilyItem(const QString& family);

} // namespace Stock
