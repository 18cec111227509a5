// What the refresh broadcasts call on the loaded windows: every loaded window that offers the
// interface is called, in load order; the others are passed over.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The arts changed (updateartall).
class ArtListener
{
public:
    virtual ~ArtListener() = default;
    virtual void updateart() = 0;
};

// One art was saved (updateartfor).
class ArtDetailListener
{
public:
    virtual ~ArtDetailListener() = default;
    virtual void updateart(const QString& artKey, const QString& artName) = 0;
};

// A ledger account's postings changed.
class AccountListener
{
public:
    virtual ~AccountListener() = default;
    virtual void reload_for(const QString& accountKey) = 0;
};

// A grading event changed.
class EventListener
{
public:
    virtual ~EventListener() = default;
    virtual void reload_for(const QString& eventKey) = 0;
};

// Members' belts changed: a grading result was stored or cleared. A list that shows the members'
// grades shows their new ones.
class GradeListener
{
public:
    virtual ~GradeListener() = default;
    virtual void updategrades(const QStringList& memberKeys) = 0;
};

class RatingListener
{
public:
    virtual ~RatingListener() = default;
    // The member's rating in one art; colour: a stored colour value (0x00BBGGRR).
    virtual void update_my_rating(const QString& memberKey, const QString& artKey,
                                  const QString& ratingText, qint32 colour) = 0;
};

// The main lists' refills, which reloadwindow and reloadall call.
class RepopulatingList
{
public:
    virtual ~RepopulatingList() = default;
    virtual void repopulate() = 0;
};

// A main list that the day's run brings up to date a slice at a time, the windows going on
// between slices, in place of its refill in one go. Each slice leaves the list whole, each member
// shown as read before or after, never a half-filled list: its rows rewritten in place, or the
// list read in one slice and shown in the next.
class SlicedReload
{
public:
    virtual ~SlicedReload() = default;
    // Starts over: every row is to be read again.
    virtual void startReload() = 0;
    // One slice; true once the list is up to date (a refill meanwhile ends the reload).
    virtual bool reloadSlice() = 0;
};

// A list a restored window fills a slice at a time through its SlicedReload: the first rows at
// once, the rest while the windows go on.
class SlicedFill
{
public:
    virtual ~SlicedFill() = default;
    // While on, a whole fill empties the list and starts the reload that fills it again (no
    // startReload needed); the caller runs its slices. A user's fill later is whole again.
    virtual void setFillsInSlices(bool on) = 0;
};

class MonthList
{
public:
    virtual ~MonthList() = default;
    virtual void reloadstudents() = 0;
};

class EventList
{
public:
    virtual ~EventList() = default;
    virtual void reloadevent() = 0;
};

// Members changed (the member-change broadcast): the window refreshes the members whose keys
// the broadcast's keylist holds, reading it during the call.
class MemberListener
{
public:
    virtual ~MemberListener() = default;
    virtual void updateMembers() = 0;
};

// Windows that list the fee packages: a package was added or renamed.
class PackageListener
{
public:
    virtual ~PackageListener() = default;
    virtual void refillfees() = 0;
};

// Windows that list the families: a family was created or renamed in the family dialog.
class FamilyListener
{
public:
    virtual ~FamilyListener() = default;
    // The entry with the key takes the name; a family not listed yet is added, and chosen
    // only when `choose` is set (the window that created it).
    virtual void updatefamily(const QString& familyKey, const QString& name, bool choose) = 0;
};

// The item library: an item or fee was stored; it rebuilds its tree of folders and items.
class ItemTreeListener
{
public:
    virtual ~ItemTreeListener() = default;
    virtual void updatehierarchy() = 0;
};

// Windows that offer the item categories: a category was renamed.
class CategoryListener
{
public:
    virtual ~CategoryListener() = default;
    virtual void refillcategories() = 0;
};

// Windows that list a supplier's purchase orders: one of that supplier's orders was saved.
class SupplierOrdersListener
{
public:
    virtual ~SupplierOrdersListener() = default;
    virtual void refreshorders(const QString& supplierKey) = 0;
};

// Purchase-order windows: a supplier's catalogue changed; an order of that supplier marks its
// lines against the catalogue again, leaving their costs as they are.
class SupplierCatalogueListener
{
public:
    virtual ~SupplierCatalogueListener() = default;
    virtual void marksupplieritems(const QString& supplierKey) = 0;
};

// The report library: a report was saved or reports were imported; it reads its tree again,
// keeping the open folders and the current row.
class ReportLibraryListener
{
public:
    virtual ~ReportLibraryListener() = default;
    virtual void refill_reports() = 0;
};

Q_DECLARE_INTERFACE(ArtListener, "org.talvora.ArtListener")
Q_DECLARE_INTERFACE(ArtDetailListener, "org.talvora.ArtDetailListener")
Q_DECLARE_INTERFACE(AccountListener, "org.talvora.AccountListener")
Q_DECLARE_INTERFACE(EventListener, "org.talvora.EventListener")
Q_DECLARE_INTERFACE(GradeListener, "org.talvora.GradeListener")
Q_DECLARE_INTERFACE(RatingListener, "org.talvora.RatingListener")
Q_DECLARE_INTERFACE(RepopulatingList, "org.talvora.RepopulatingList")
Q_DECLARE_INTERFACE(SlicedReload, "org.talvora.SlicedReload")
Q_DECLARE_INTERFACE(SlicedFill, "org.talvora.SlicedFill")
Q_DECLARE_INTERFACE(MonthList, "org.talvora.MonthList")
Q_DECLARE_INTERFACE(EventList, "org.talvora.EventList")
Q_DECLARE_INTERFACE(MemberListener, "org.talvora.MemberListener")
Q_DECLARE_INTERFACE(PackageListener, "org.talvora.PackageListener")
Q_DECLARE_INTERFACE(FamilyListener, "org.talvora.FamilyListener")
Q_DECLARE_INTERFACE(ItemTreeListener, "org.talvora.ItemTreeListener")
Q_DECLARE_INTERFACE(CategoryListener, "org.talvora.CategoryListener")
Q_DECLARE_INTERFACE(SupplierOrdersListener, "org.talvora.SupplierOrdersListener")
Q_DECLARE_INTERFACE(SupplierCatalogueListener, "org.talvora.SupplierCatalogueListener")
Q_DECLARE_INTERFACE(ReportLibraryListener, "org.talvora.ReportLibraryListener")
