// The cached lookup lists: every list's query on the school database, opening at first use,
// re-querying on request, and what the lists with conditions leave out.
#include "core/DataLinks.h"

#include "core/RoutinesUser.h"
#include "core/cComboData.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "tests/support/SchemaTest.h"

#include <utility>
#include <vector>

namespace {

// Opens the shared DataLinks lists through a table of their accessor functions, then reads a few
// of them against rows each test inserts, and ends with separate cComboData objects built inside
// the tests. An open list keeps the rows of its opening, so the order matters: insert rows, set
// the user, call reloadlists(), and only then read. Reading a list is also what opens it. The
// DataLinks lists are handed out by reference and are not owned by a test, so tests reload rather
// than assume a closed list.
struct NamedList
{
    const char* name;
    // Holds the accessor itself, not its list, so building the table calls none of them.
    cComboData& (*list)();
};

const std::vector<NamedList>& allLists()
{
    using namespace DataLinks;
    // Each name is written beside its function so that a failure in a loop can say which list it
    // came from. The object test below expects 36 distinct lists, so a new entry here means
    // raising that number too.
    static const std::vector<NamedList> lists{
        {"gAccounts", gAccounts},
        {"gIncomeDescs", gIncomeDescs},
        {"gExpenseDescs", gExpenseDescs},
        {"gArtsAll", gArtsAll},
        {"gArts", gArts},
        {"gDojangsAll", gDojangsAll},
        {"gDojangs", gDojangs},
        {"gInputDevices", gInputDevices},
        {"gTagTypes", gTagTypes},
        {"gRatings", gRatings},
        {"gSizes", gSizes},
        {"gSizeGroups", gSizeGroups},
        {"gFreq5Items", gFreq5Items},
        {"gItemCategories", gItemCategories},
        {"gTaxGroups", gTaxGroups},
        {"gSuppliers", gSuppliers},
        {"gStockLocations", gStockLocations},
        {"gStockLocationsAll", gStockLocationsAll},
        {"gSuburbs", gSuburbs},
        {"gStates", gStates},
        {"gCountries", gCountries},
        {"gClasses", gClasses},
        {"gDojangsNoZero", gDojangsNoZero},
        {"gRooms", gRooms},
        {"gDojangsNoZero2", gDojangsNoZero2},
        {"gMemberNames", gMemberNames},
        {"gFamilies", gFamilies},
        {"gMaritalStatus", gMaritalStatus},
        {"gPackages", gPackages},
        {"gGradingYears", gGradingYears},
        {"gSalutations", gSalutations},
        {"gOccupations", gOccupations},
        {"gNationalities", gNationalities},
        {"gViews", gViews},
        {"gVenues", gVenues},
        {"gFeeGroups", gFeeGroups},
    };
    return lists;
}

} // namespace

class DataLinksTest : public SchemaTest
{
protected:
    void exec(const QString& sql, const QVariantList& params = {}) { db().execNative(sql, params); }

    // Column `column` of every row, in the list's order.
    static QStringList column(cComboData& list, int column)
    {
        QStringList values;
        // Opens the list if it is closed. Both eof and bof true means there are no rows, and the
        // function returns before trying to move.
        Db::Recordset& rs = list.Recordset();
        if (rs.eof() && rs.bof())
            return values;
        // Every caller shares one recordset, and this loop leaves it at the end. Without moveFirst
        // a second read of the same list, as with gGradingYears below, would find nothing.
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            values << rs.value(column).toString();
        return values;
    }
};

TEST_F(DataLinksTest, EveryListRunsOnTheSchemaOnlyWhenFirstUsed)
{
    // Closes whatever an earlier test in the same process may have opened; otherwise the first
    // opened() check could fail.
    DataLinks::reloadlists();
    for (const NamedList& named : allLists()) {
        SCOPED_TRACE(named.name);
        cComboData& list = named.list();
        EXPECT_FALSE(list.opened());
        // This call runs the list's query, so a table or column the schema lacks shows up here as
        // an exception.
        EXPECT_NO_THROW(list.Recordset());
        EXPECT_TRUE(list.opened());
    }
    // A second reload closes them all again; nothing runs until a list is used.
    DataLinks::reloadlists();
    for (const NamedList& named : allLists()) {
        SCOPED_TRACE(named.name);
        EXPECT_FALSE(named.list().opened());
    }
}

TEST_F(DataLinksTest, EveryListHasItsOwnObject)
{
    // Collects addresses, so two accessors returning the same object would count once and give 35.
    QSet<const cComboData*> seen;
    for (const NamedList& named : allLists())
        seen.insert(&named.list());
    EXPECT_EQ(seen.size(), 36);
}

TEST_F(DataLinksTest, ListsWithConditionsLeaveOutWhatTheyShould)
{
    // The names go in out of alphabetical order, so the expected lists also prove the sorting.
    // Aikido, with display 0, should appear only in gArtsAll.
    exec("INSERT INTO art (db, k, name, display) VALUES ('HQ','A.1','Karate',1), "
         "('HQ','A.2','Aikido',0), ('HQ','A.3','Judo',1)");
    exec("INSERT INTO dojangs (db, k, Dojang) VALUES ('HQ','D.1','North'), ('HQ','D.2','East'), "
         "('HQ','D.3','Central')");
    // Central is shown to two instructors and East to none: gDojangsAll must give Central once and
    // drop East, while gDojangs keeps all three.
    exec("INSERT INTO [Instructor Display] (instructor, dojang) VALUES ('M.1','D.1'), "
         "('M.1','D.3'), ('M.2','D.3')");
    exec("INSERT INTO [External Suppliers] (db, k, name, active) VALUES ('HQ','S.1','Budo',1)");
    // The rows are not in date order. 45300 comes out as 2024, 45000.5 as 2023 and 44000 as 2020;
    // the negative value is the one left out.
    exec("INSERT INTO [grading calendar] (db, k, [date and time], venue) VALUES "
         "('HQ','G.1',45000.5,'Hall'), ('HQ','G.2',44000,'Hall'), ('HQ','G.3',45300,'Gym'), "
         "('HQ','G.4',-36000,'Old')");
    // Only V.1 meets every condition. V.2 belongs to another member, V.3 has another type and V.4
    // has a value in deleted.
    exec("INSERT INTO views (db, k, [type], memberk, name, deleted) VALUES "
         "('HQ','V.1',1,'HQ.7','Mine',NULL), ('HQ','V.2',1,'HQ.8','Theirs',NULL), "
         "('HQ','V.3',2,'HQ.7','Other kind',NULL), ('HQ','V.4',1,'HQ.7','Gone',45000)");
    // Must come before the reload, because gViews shows the views of the user who was set at that
    // time.
    Routines::setUser(QStringLiteral("HQ.7"));
    DataLinks::reloadlists();

    EXPECT_EQ(column(DataLinks::gArts(), 1), QStringList({"Judo", "Karate"}));
    EXPECT_EQ(column(DataLinks::gArtsAll(), 1), QStringList({"Aikido", "Judo", "Karate"}));
    // Locations shown to an instructor, once each, by name.
    EXPECT_EQ(column(DataLinks::gDojangsAll(), 1), QStringList({"Central", "North"}));
    EXPECT_EQ(column(DataLinks::gDojangs(), 1), QStringList({"Central", "East", "North"}));
    EXPECT_FALSE(column(DataLinks::gSuppliers(), 0).contains("Adjustment"));
    // An empty list would pass the check above as well; finding S.1 shows that the list has rows.
    EXPECT_TRUE(column(DataLinks::gSuppliers(), 0).contains("S.1"));
    // Years before 1810 are left out; newest first; key and text the same value.
    EXPECT_EQ(column(DataLinks::gGradingYears(), 0), QStringList({"2024", "2023", "2020"}));
    EXPECT_EQ(column(DataLinks::gGradingYears(), 1), column(DataLinks::gGradingYears(), 0));
    EXPECT_EQ(column(DataLinks::gViews(), 1), QStringList({"Mine"}));
}

TEST_F(DataLinksTest, TheViewsListFollowsTheUserOfTheLastReload)
{
    exec("INSERT INTO views (db, k, [type], memberk, name) VALUES ('HQ','V.1',1,'HQ.7','Mine'), "
         "('HQ','V.2',1,'HQ.8','Theirs')");
    Routines::setUser(QStringLiteral("HQ.7"));
    DataLinks::reloadlists();
    EXPECT_EQ(column(DataLinks::gViews(), 1), QStringList({"Mine"}));
    // Changing the user alone leaves the list as it was; it takes the reload below to bring in
    // HQ.8's views.
    Routines::setUser(QStringLiteral("HQ.8"));
    EXPECT_EQ(column(DataLinks::gViews(), 1), QStringList({"Mine"}));
    DataLinks::reloadlists();
    EXPECT_EQ(column(DataLinks::gViews(), 1), QStringList({"Theirs"}));
}

TEST_F(DataLinksTest, ReloadClearsThePostcodeGuard)
{
    DataLinks::LoadingListsGuard guard;
    EXPECT_TRUE(DataLinks::gLoadingLists());
    // The guard is still in scope here, so the flag is cleared by the reload and not by the
    // guard's destructor.
    DataLinks::reloadlists();
    EXPECT_FALSE(DataLinks::gLoadingLists());
}

TEST_F(DataLinksTest, TheGuardIsClearedHoweverTheScopeEnds)
{
    try {
        DataLinks::LoadingListsGuard guard;
        ASSERT_TRUE(DataLinks::gLoadingLists());
        // Unwinding destroys the guard before the handler is entered, so the flag is already down
        // at the check below.
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(DataLinks::gLoadingLists());
}

TEST_F(DataLinksTest, FirstPostcodeRowBindsEveryValue)
{
    // Two rows share the suburb Sydney, so state and country have something to choose between. The
    // doubled apostrophe is SQL's way of writing one inside a literal.
    exec("INSERT INTO postcodes (suburb, state, country, postcode) VALUES "
         "('Sydney','NSW','Australia','2000'), ('Say \"when\"','VIC','Australia','3999'), "
         "('O''Connor','ACT','Australia','2602'), ('Sydney','NS','Canada','B1P')");
    const auto quoted = DataLinks::firstPostcodeRow("Say \"when\"", "", "");
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->postcode, "3999");
    const auto apostrophe = DataLinks::firstPostcodeRow("O'Connor", "", "");
    ASSERT_TRUE(apostrophe);
    EXPECT_EQ(apostrophe->postcode, "2602");
    // A blank state or country does not narrow; a typed one does.
    const auto canada = DataLinks::firstPostcodeRow("Sydney", "  ", "Canada");
    ASSERT_TRUE(canada);
    EXPECT_EQ(canada->postcode, "B1P");
    // Sydney exists but not in QLD: a state that does not match gives no row, not the nearest one.
    EXPECT_FALSE(DataLinks::firstPostcodeRow("Sydney", "QLD", ""));
    // Taken as a value, the whole text is one suburb name, which no row has.
    EXPECT_FALSE(DataLinks::firstPostcodeRow("Sydney\" or \"1\"=\"1", "", ""));
}

// --- cComboData ----------------------------------------------------------------------------

class ComboDataTest : public DataLinksTest
{
protected:
    // Counting opens a closed list, so check opened() before calling this.
    int rows(cComboData& list) { return list.Recordset().recordCount(); }
};

TEST_F(ComboDataTest, RecordsetOpensOnceAndHandsOutTheSameObject)
{
    cComboData list;
    list.setRecordsource("select k, name from art order by name");
    EXPECT_FALSE(list.opened());
    // Opened while art is still empty, so the row inserted next can only be seen by running the
    // query again.
    Db::Recordset* first = &list.Recordset();
    exec("INSERT INTO art (db, k, name) VALUES ('HQ','A.1','Karate')");
    Db::Recordset* second = &list.Recordset();
    EXPECT_EQ(first, second);
    // Still the rows of the first open: the query did not run again.
    EXPECT_EQ(second->recordCount(), 0);
    list.Requery();
    EXPECT_EQ(rows(list), 1);
}

TEST_F(ComboDataTest, RequeryBeforeAnyUseOpensTheList)
{
    exec("INSERT INTO art (db, k, name) VALUES ('HQ','A.1','Karate')");
    cComboData list;
    list.setRecordsource("select k, name from art");
    list.Requery();
    EXPECT_TRUE(list.opened());
    EXPECT_EQ(rows(list), 1);
}

TEST_F(ComboDataTest, ANewQueryClosesTheListUntilItsNextUse)
{
    exec("INSERT INTO art (db, k, name, display) VALUES ('HQ','A.1','Karate',1), "
         "('HQ','A.2','Aikido',0)");
    cComboData list;
    list.setRecordsource("select k, name from art");
    EXPECT_EQ(rows(list), 2);
    // The 1 is bound to the question mark. The open list of two rows is closed by the new query,
    // and the next count reopens it with Karate alone.
    list.setRecordsource("select k, name from art where display=?", {1});
    EXPECT_FALSE(list.opened());
    EXPECT_EQ(rows(list), 1);
    EXPECT_EQ(list.Recordset().value(1).toString(), "Karate");
}

TEST_F(ComboDataTest, AFailingOpenRaisesAndLeavesTheListClosed)
{
    cComboData list;
    // Setting a query does not run it, so the missing table is reported only at the first use.
    list.setRecordsource("select k, name from nosuchtable");
    EXPECT_THROW(list.Recordset(), Db::DbError);
    EXPECT_FALSE(list.opened());
    EXPECT_THROW(list.Requery(), Db::DbError);
    EXPECT_FALSE(list.opened());
}

TEST_F(ComboDataTest, AFailingRequeryClosesTheListAndTheNextUseOpensItAgain)
{
    exec("INSERT INTO art (db, k, name) VALUES ('HQ','A.1','Karate')");
    cComboData list;
    list.setRecordsource("select k, name from art");
    ASSERT_EQ(rows(list), 1);
    // Makes a valid query fail while the list is open, unlike the missing table above, which never
    // opens.
    db().failStatement(1);
    EXPECT_THROW(list.Requery(), Db::DbError);
    EXPECT_FALSE(list.opened());
    // Lifted before the insert, so that the insert and the reopening can run. Two rows then prove
    // a fresh query, since the old result had one.
    db().clearFailure();
    exec("INSERT INTO art (db, k, name) VALUES ('HQ','A.2','Judo')");
    EXPECT_EQ(rows(list), 2);
}
