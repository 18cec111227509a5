/*
 * Holds the lists of choices for a login, such as accounts, members and fee groups, and looks up
 * postcodes. Each list is a cComboData made when first asked for and kept in the current session;
 * the public accessors only pick one by its enum value. reloadlists gives every list its source,
 * either a query from the table or the values in use in a column, and has to run after the user is
 * set because one query depends on it. A loading flag in the same session tells others that lists
 * are being filled.
 */
#include "core/DataLinks.h"

#include "core/DBCalls.h"
#include "core/RoutinesUser.h"
#include "core/Session.h"
#include "core/ValuesInUse.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <array>
#include <memory>

namespace DataLinks {
namespace {

// Each value is the index of both a list and its query, so a new one must go at the same position
// in `queries`. A missing entry at the end of that table would compile and leave a null query.
enum List
{
    Accounts,
    // Ledger descriptions with an amount above 0; ExpenseDescs takes those below 0. The
    // description serves as both key and text, and an entry of exactly 0 is in neither list.
    IncomeDescs,
    ExpenseDescs,
    ArtsAll,
    // Only the arts marked for display, while ArtsAll has them all.
    Arts,
    DojangsAll,
    Dojangs,
    InputDevices,
    TagTypes,
    Ratings,
    // Joined to the size groups, so a size whose group does not exist is left out.
    Sizes,
    SizeGroups,
    Freq5Items,
    ItemCategories,
    TaxGroups,
    Suppliers,
    // Leaves out deleted locations; StockLocationsAll keeps them, so that older records can still
    // show their location's name.
    StockLocations,
    StockLocationsAll,
    Suburbs,
    States,
    Countries,
    Classes,
    DojangsNoZero,
    Rooms,
    // Has the same query as DojangsNoZero but is a separate object, so the two can be used side by
    // side.
    DojangsNoZero2,
    MemberNames,
    Families,
    MaritalStatus,
    // The fee groups of [type] 1 only; FeeGroups has those of every type.
    Packages,
    GradingYears,
    Salutations,
    Occupations,
    Nationalities,
    // The only query with a placeholder; reloadlists binds the current user to it.
    Views,
    Venues,
    FeeGroups,
    // Gives the size of both arrays, so it has to stay last.
    ListCount
};

const char* const dojangsNoZero = "select k, dojang from [Dojangs] where k<>'0' order by dojang";

// The queries in reloadlists' order. The views list binds the current user.
const std::array<const char*, ListCount> queries{
    "select k, name  from accounts where deleted is null order by name",
    "select description, description from ledger where amt>0 and deleted is null and srctype "
    "is null order by description",
    "select description, description from ledger where amt<0 and deleted is null and srctype "
    "is null order by description",
    "Select k,name from art order by name",
    "Select k,name from art where display order by name",
    "Select k,dojang from [Dojangs Sorted ALL]",
    "Select k,dojang from [Dojangs] order by dojang",
    "Select k,name from inputdevices where deleted is null order by name",
    "Select k,name,color from tagtypes where deleted is null order by name",
    "Select * from ratings where deleted is null order by points desc",
    "Select * from [sizegroups] a,sizes b where b.deleted is null and a.k = b.sizegroup order "
    "by a.description,a.k,b.listorder",
    "Select k, Description from [sizegroups] order by description",
    "select k, name from [item types] where [frequency] = 5",
    "select id, name from [item categories] order by name",
    "select k, name from taxgroup order by name",
    "select k, name from [external suppliers] where k<>'Adjustment' order by name",
    "select k, name from [stock locations] where deleted is null order by name",
    "select k, name from [stock locations] order by name",
    "select suburb,suburb from postcodes group by suburb",
    "select state,state from postcodes group by state",
    nullptr, // the values in use: inUseColumn
    "select k, Description from Classes group by Description,k",
    dojangsNoZero,
    "select k, room from rooms group by room,k",
    dojangsNoZero,
    "select k, [Given Names] & ' ' & [Surname] from [members] order by [Given Names] & ' ' & "
    "[Surname]",
    "select k, fName from [Family] order by fname",
    "select id, [marital status] from [marital status] order by [marital status]",
    "select k,description from [Fee Groups] where [type]=1 order by description",
    "select year([date and time]), year([date and time]) from [grading calendar] where "
    "year([date and time]) > 1810 GROUP BY Year([date and time]) order by year([date and "
    "time]) desc",
    nullptr, // the values in use: inUseColumn
    nullptr, // the values in use: inUseColumn
    nullptr, // the values in use: inUseColumn
    "select k, name from [views] where [type]=1 and memberk=? and deleted is null order by name",
    "select venue, venue from [grading calendar] group by venue",
    "select * from [fee groups] order by description",
};

// The lists of the values members have in a column of theirs, read from its index.
const char* inUseColumn(List which)
{
    // Asked only for lists whose query is null. A further list of that kind needs a case here,
    // since the default gives no column to read.
    switch (which) {
    case Countries:
        return "country";
    case Salutations:
        return "salutation";
    case Occupations:
        return "occupation";
    case Nationalities:
        return "nationality";
    default:
        return "";
    }
}

// The lists and the guard of one login; closedb drops them with their recordsets.
struct Lists
{
    // The slots start empty and are filled by list() on first use.
    std::array<std::unique_ptr<cComboData>, ListCount> all;
    bool loading = false;
};

Lists& session()
{
    return Session::current().part<Lists>();
}

// The object stays the same over later reloads, which replace only its source, so a reference
// remains good until the session ends. Before reloadlists has run, a list exists but has no
// source.
cComboData& list(List which)
{
    auto& slot = session().all[which];
    if (!slot)
        slot = std::make_unique<cComboData>();
    return *slot;
}

bool& guard()
{
    return session().loading;
}

} // namespace

// Like the accessors after it, this returns the session's own list; the reference must not be kept
// past closedb.
cComboData& gAccounts()
{
    return list(Accounts);
}
cComboData& gIncomeDescs()
{
    return list(IncomeDescs);
}
cComboData& gExpenseDescs()
{
    return list(ExpenseDescs);
}
cComboData& gArtsAll()
{
    return list(ArtsAll);
}
cComboData& gArts()
{
    return list(Arts);
}
cComboData& gDojangsAll()
{
    return list(DojangsAll);
}
cComboData& gDojangs()
{
    return list(Dojangs);
}
cComboData& gInputDevices()
{
    return list(InputDevices);
}
cComboData& gTagTypes()
{
    return list(TagTypes);
}
cComboData& gRatings()
{
    return list(Ratings);
}
cComboData& gSizes()
{
    return list(Sizes);
}
cComboData& gSizeGroups()
{
    return list(SizeGroups);
}
cComboData& gFreq5Items()
{
    return list(Freq5Items);
}
cComboData& gItemCategories()
{
    return list(ItemCategories);
}
cComboData& gTaxGroups()
{
    return list(TaxGroups);
}
cComboData& gSuppliers()
{
    return list(Suppliers);
}
cComboData& gStockLocations()
{
    return list(StockLocations);
}
cComboData& gStockLocationsAll()
{
    return list(StockLocationsAll);
}
cComboData& gSuburbs()
{
    return list(Suburbs);
}
cComboData& gStates()
{
    return list(States);
}
cComboData& gCountries()
{
    return list(Countries);
}
cComboData& gClasses()
{
    return list(Classes);
}
cComboData& gDojangsNoZero()
{
    return list(DojangsNoZero);
}
cComboData& gRooms()
{
    return list(Rooms);
}
cComboData& gDojangsNoZero2()
{
    return list(DojangsNoZero2);
}
cComboData& gMemberNames()
{
    return list(MemberNames);
}
cComboData& gFamilies()
{
    return list(Families);
}
cComboData& gMaritalStatus()
{
    return list(MaritalStatus);
}
cComboData& gPackages()
{
    return list(Packages);
}
cComboData& gGradingYears()
{
    return list(GradingYears);
}
cComboData& gSalutations()
{
    return list(Salutations);
}
cComboData& gOccupations()
{
    return list(Occupations);
}
cComboData& gNationalities()
{
    return list(Nationalities);
}
cComboData& gViews()
{
    return list(Views);
}
cComboData& gVenues()
{
    return list(Venues);
}
cComboData& gFeeGroups()
{
    return list(FeeGroups);
}

void reloadlists()
{
    for (int i = 0; i < ListCount; ++i) {
        const auto which = List(i);
        // The user is bound at this moment. After a change of user the views stay those of the
        // previous one until reloadlists runs again.
        const QVariantList params =
            which == Views ? QVariantList{Routines::gUser()} : QVariantList{};
        // A null entry marks a list of values in use, whose statement is built from the column
        // name instead.
        if (const char* sql = queries[size_t(i)])
            list(which).setRecordsource(QString::fromLatin1(sql), params);
        else
            list(which).setNativeSource(valuesInUseSql(QString::fromLatin1(inUseColumn(which))));
    }
    // Clears the flag even when a LoadingListsGuard of the caller is still alive. An error in the
    // loop skips this line, and then only such a guard resets it.
    guard() = false;
}

bool gLoadingLists()
{
    return guard();
}

// The flag is a plain bool and not a count: the end of an inner guard would clear it for the outer
// one too, so guards are not to be nested.
LoadingListsGuard::LoadingListsGuard()
{
    guard() = true;
}

// Runs on an error as well, so a failed load does not leave the flag set. It must end in the
// session it began in, as the flag is looked up anew.
LoadingListsGuard::~LoadingListsGuard()
{
    guard() = false;
}

// A blank state or country does not narrow the search. No order is asked for, so when several rows
// match, the database decides which one comes first.
std::optional<PostcodeRow> firstPostcodeRow(const QString& suburb, const QString& state,
                                            const QString& country)
{
    QString sql = QStringLiteral("select * from postcodes where suburb=?");
    QVariantList params{suburb};
    if (!state.trimmed().isEmpty()) {
        // Each condition is added together with its value, which keeps the placeholders and the
        // bound values in the same order. With only a country given, the values are suburb and
        // country.
        sql += QStringLiteral(" and state=?");
        params << state;
    }
    if (!country.trimmed().isEmpty()) {
        sql += QStringLiteral(" and country=?");
        params << country;
    }
    const auto rs = DBCalls::gConn().openRecordset(sql, params);
    if (rs->eof())
        return std::nullopt;
    // Null columns come back as empty text, so a found row with gaps differs from no row at all.
    return PostcodeRow{rs->textOr(QStringLiteral("state"), {}),
                       rs->textOr(QStringLiteral("country"), {}),
                       rs->textOr(QStringLiteral("postcode"), {})};
}

} // namespace DataLinks
