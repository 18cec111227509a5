// The login's lookup lists behind combo boxes (accounts, arts, locations, sizes, suburbs, ...):
// each is a cComboData whose query runs at its first use after reloadlists, and stays open until
// a window asks it to re-query or closedb ends the session. Also the postcode lookup's query.
#pragma once

#include "core/cComboData.h"

#include <QString>
#include <optional>

namespace DataLinks {

// --- The lookup lists, created on first use. ------------------------------------------------
cComboData& gAccounts();
cComboData& gIncomeDescs();
cComboData& gExpenseDescs();
cComboData& gArtsAll();
cComboData& gArts(); // the arts shown in lists
cComboData& gDojangsAll();
cComboData& gDojangs();
cComboData& gInputDevices();
cComboData& gTagTypes();
cComboData& gRatings();
cComboData& gSizes();
cComboData& gSizeGroups();
cComboData& gFreq5Items();
cComboData& gItemCategories();
cComboData& gTaxGroups();
cComboData& gSuppliers();
cComboData& gStockLocations();
cComboData& gStockLocationsAll();
cComboData& gSuburbs();
cComboData& gStates();
cComboData& gCountries();
cComboData& gClasses();
cComboData& gDojangsNoZero();
cComboData& gRooms();
cComboData& gDojangsNoZero2();
cComboData& gMemberNames();
cComboData& gFamilies();
cComboData& gMaritalStatus();
cComboData& gPackages();
cComboData& gGradingYears();
cComboData& gSalutations();
cComboData& gOccupations();
cComboData& gNationalities();
cComboData& gViews(); // the current user's saved schedule views
cComboData& gVenues();
cComboData& gFeeGroups();

// Gives every list its query (the views list for the user current now) and closes what was
// open; nothing runs until a list is used. Clears the postcode lookup's guard.
void reloadlists();

// --- The postcode lookup's guard: true only while a lookup writes to its boxes, so that the
// change events those writes raise do not start another lookup. --------------------------------
bool gLoadingLists();

class LoadingListsGuard
{
public:
    LoadingListsGuard();
    ~LoadingListsGuard(); // always clears the guard
    LoadingListsGuard(const LoadingListsGuard&) = delete;
    LoadingListsGuard& operator=(const LoadingListsGuard&) = delete;
};

// The first postcodes row of a suburb; a state or country that is not blank narrows the
// search. Values are bound, so any text is safe to look up.
struct PostcodeRow
{
    QString state;
    QString country;
    QString postcode;
};
std::optional<PostcodeRow> firstPostcodeRow(const QString& suburb, const QString& state,
                                            const QString& country);

} // namespace DataLinks
