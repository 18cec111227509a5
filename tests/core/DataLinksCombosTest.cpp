// Filling combo boxes from recordsets and lookup lists (one model shared by the combos of a long
// list), the day combo, and the postcode lookup.
#include "core/ui/DataLinksCombos.h"

#include "core/DataLinks.h"
#include "core/ui/ComboItems.h"
#include "core/ui/SharedComboList.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/support/SchemaTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>

class DataLinksCombosTest : public SchemaTest
{
protected:
    // The lists belong to DataLinks and not to the fixture, so they are reloaded for each test
    // once the base class has set up the database they read.
    void SetUp() override
    {
        SchemaTest::SetUp();
        DataLinks::reloadlists();
    }
    // An icon source may refer to a test's local variables. It is taken out here so that no later
    // fill calls it after those are gone.
    void TearDown() override
    {
        DataLinks::setIconSource({});
        SchemaTest::TearDown();
    }

    void exec(const QString& sql, const QVariantList& params = {}) { db().execNative(sql, params); }
    // The caller owns the set. In a call such as fillcombo(&combo, *open(...), false) the
    // temporary lives until the whole statement ends, which is long enough for the fill.
    std::unique_ptr<Db::Recordset> open(const QString& sql) { return db().openRecordset(sql); }

    static QStringList texts(const QComboBox& combo)
    {
        QStringList all;
        for (int i = 0; i < combo.count(); ++i)
            all << combo.itemText(i);
        return all;
    }
    static QStringList keys(const QComboBox& combo)
    {
        QStringList all;
        for (int i = 0; i < combo.count(); ++i)
            all << ComboItems::key(&combo, i);
        return all;
    }

    // Hidden has display 0 and must not appear in the art list. Aikido is added after Karate, so a
    // list in name order differs from one in key order.
    void addArts()
    {
        exec("INSERT INTO art (db, k, name, display) VALUES ('HQ','A.1','Karate',1), "
             "('HQ','A.2','Aikido',1), ('HQ','A.3','Hidden',0)");
    }
    // Sydney occurs in two countries, so state or country has to decide. NS is also the start of
    // NSW, which would expose a match on part of a state. The quotes in the last suburb test how
    // the name gets into the query.
    void addPostcodes()
    {
        exec("INSERT INTO postcodes (suburb, state, country, postcode) VALUES "
             "('Perth','WA','Australia','6000'), ('Sydney','NSW','Australia','2000'), "
             "('Sydney','NS','Canada','B1P'), ('Say \"when\"','VIC','Australia','3999')");
    }
};

// --- fillcombo -------------------------------------------------------------------------------

TEST_F(DataLinksCombosTest, FillcomboWithBlankOnAnEmptyRecordsetGivesOneBlankItem)
{
    QComboBox combo;
    // This old item must be gone after the fill, even though the recordset brings no rows.
    combo.addItem("old");
    const auto rs = open("select k, name from art");
    DataLinks::fillcombo(&combo, *rs, true);
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), "");
    EXPECT_EQ(ComboItems::key(&combo, 0), "");
}

TEST_F(DataLinksCombosTest, FillcomboSkipsRowsWithANullKeyOrText)
{
    // Of the four rows, 3000 has no text and Nowhere has no key, so two remain.
    exec("INSERT INTO postcodes (postcode, suburb) VALUES ('2000','Sydney'), ('3000',NULL), "
         "(NULL,'Nowhere'), ('6000','Perth')");
    QComboBox combo;
    const auto rs = open("select postcode, suburb from postcodes order by rowid");
    rs->moveLast(); // the filler starts from the first record wherever the set stands
    DataLinks::fillcombo(&combo, *rs, false);
    EXPECT_EQ(texts(combo), QStringList({"Sydney", "Perth"}));
    EXPECT_EQ(keys(combo), QStringList({"2000", "6000"}));
    // With no blank item and nothing remembered, the fill leaves the combo without a choice.
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(DataLinksCombosTest, FillcomboChoosesTheRememberedKeyAgainEvenWhenTextsRepeat)
{
    // Two locations share a name: restoring by text would pick the wrong one.
    exec("INSERT INTO dojangs (db, k, Dojang) VALUES ('HQ','D.1','Central'), "
         "('HQ','D.2','Central'), ('HQ','D.3','North')");
    QComboBox combo;
    DataLinks::fillcombo(&combo, *open("select k, dojang from dojangs order by id"), false);
    ASSERT_TRUE(ComboItems::selectKey(&combo, "D.2"));
    // The spy starts after the choice above, so it counts the second fill alone.
    QSignalSpy changes(&combo, &QComboBox::currentIndexChanged);
    // In reverse the rows are D.3, D.2, D.1, so D.2 is at index 1 again.
    DataLinks::fillcombo(&combo, *open("select k, dojang from dojangs order by id desc"), false);
    EXPECT_EQ(ComboItems::currentKey(&combo), "D.2");
    EXPECT_EQ(combo.currentIndex(), 1);
    // Clearing and filling raised nothing; choosing the item again raised one event.
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(DataLinksCombosTest, FillcomboFallsBackToTheTextWhenTheKeyIsGone)
{
    QComboBox combo;
    exec("INSERT INTO dojangs (db, k, Dojang) VALUES ('HQ','D.1','North')");
    DataLinks::fillcombo(&combo, *open("select k, dojang from dojangs"), false);
    combo.setCurrentIndex(0);
    // The remembered key D.1 no longer exists, but the text North does, and the combo must take
    // the new key along with it.
    exec("UPDATE dojangs SET k='D.9'");
    DataLinks::fillcombo(&combo, *open("select k, dojang from dojangs"), false);
    EXPECT_EQ(combo.currentText(), "North");
    EXPECT_EQ(ComboItems::currentKey(&combo), "D.9");
}

TEST_F(DataLinksCombosTest, AnEditableComboKeepsTypedTextOverAStaleChoice)
{
    exec("INSERT INTO postcodes (suburb) VALUES ('Sydney'), ('Perth')");
    QComboBox combo;
    combo.setEditable(true);
    const QString sql = "select suburb, suburb from postcodes group by suburb";
    DataLinks::fillcombo(&combo, *open(sql), false);
    combo.setCurrentIndex(1);
    // Typing leaves the current index at 1, so index and text now disagree. Restoring the choice
    // by its key would overwrite what the user typed.
    combo.setEditText("Syd");
    DataLinks::fillcombo(&combo, *open(sql), false);
    EXPECT_EQ(combo.currentText(), "Syd");
}

// --- fillcombodata, fillartcombo, filldojangcombo ----------------------------------------------

TEST_F(DataLinksCombosTest, FillcombodataRequeriesAndLeavesTheListOnItsFirstRecord)
{
    addArts();
    QComboBox combo;
    DataLinks::fillcombodata(&combo, DataLinks::gArts(), "k", "name", false);
    EXPECT_EQ(texts(combo), QStringList({"Aikido", "Karate"}));
    EXPECT_EQ(keys(combo), QStringList({"A.2", "A.1"}));
    // Positions count from 1. The list is shared, so a fill must not leave it standing past its
    // last record for the next reader.
    EXPECT_EQ(DataLinks::gArts().Recordset().absolutePosition(), 1);

    // A window changed the table: the next fill sees it without a reload.
    exec("INSERT INTO art (db, k, name, display) VALUES ('HQ','A.4','Judo',1)");
    DataLinks::fillcombodata(&combo, DataLinks::gArts(), "k", "name", false);
    EXPECT_EQ(texts(combo), QStringList({"Aikido", "Judo", "Karate"}));
}

TEST_F(DataLinksCombosTest, FillcombodataShowsArtIconsOnlyWhenAsked)
{
    addArts();
    QStringList asked;
    // The function keeps a reference to the local list of requests; TearDown removes it from
    // DataLinks.
    DataLinks::setIconSource([&asked](const QString& key) {
        asked << key;
        // The pixmap is filled so that the icon is not null, which is what the checks below look
        // at.
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    });
    QComboBox combo;
    DataLinks::fillcombodata(&combo, DataLinks::gArts(), "k", "name", true);
    // One request for each listed row, in list order, with the table name in front of the key. The
    // hidden art is not asked for.
    EXPECT_EQ(asked, QStringList({"art|A.2", "art|A.1"}));
    EXPECT_FALSE(combo.itemIcon(0).isNull());
    DataLinks::fillcombodata(&combo, DataLinks::gArts(), "k", "name", false);
    // The same rows filled again without icons must lose the ones they had.
    EXPECT_TRUE(combo.itemIcon(0).isNull());
}

TEST_F(DataLinksCombosTest, FillcombodataOnAnEmptyOrFailingListLeavesTheComboEmpty)
{
    QComboBox combo;
    combo.setEditable(true);
    combo.addItem("old");
    combo.setEditText("typed");
    DataLinks::fillcombodata(&combo, DataLinks::gArts(), "k", "name", false);
    EXPECT_EQ(combo.count(), 0);

    // The query names a table that does not exist, so it fails when the fill runs it. The error
    // must stay inside the fill, and the old item must still be cleared.
    cComboData broken;
    broken.setRecordsource("select k, name from nosuchtable");
    combo.addItem("old");
    EXPECT_NO_THROW(DataLinks::fillcombodata(&combo, broken, "k", "name", false));
    EXPECT_EQ(combo.count(), 0);
    // Updates and signals must be on again after the failure too, or the combo would stay frozen
    // and silent.
    EXPECT_TRUE(combo.updatesEnabled());
    EXPECT_FALSE(combo.signalsBlocked());
}

TEST_F(DataLinksCombosTest, FillartcomboKeepsTheShownArtOrChoosesTheFirst)
{
    addArts();
    QComboBox blank;
    DataLinks::fillartcombo(&blank);
    // Nothing was shown before, so the first art by name is chosen: Aikido, key A.2.
    EXPECT_EQ(blank.currentIndex(), 0);
    EXPECT_EQ(ComboItems::currentKey(&blank), "A.2");

    QComboBox shown;
    DataLinks::fillartcombo(&shown);
    ASSERT_TRUE(ComboItems::selectKey(&shown, "A.1"));
    DataLinks::fillartcombo(&shown);
    // Karate is second in the list, so this would fail if the fill went back to the first art each
    // time.
    EXPECT_EQ(ComboItems::currentKey(&shown), "A.1");
    EXPECT_EQ(shown.currentText(), "Karate");
}

TEST_F(DataLinksCombosTest, FilldojangcomboKeepsTheLocationThroughARename)
{
    exec("INSERT INTO dojangs (db, k, Dojang) VALUES ('HQ','D.1','North'), ('HQ','D.2','South')");
    // The combo's query joins these links with the locations, so both tables need rows.
    exec("INSERT INTO [Instructor Display] (instructor, dojang) VALUES ('M.1','D.1'), "
         "('M.1','D.2')");
    QComboBox combo;
    DataLinks::filldojangcombo(&combo);
    EXPECT_EQ(texts(combo), QStringList({"North", "South"}));
    ASSERT_TRUE(ComboItems::selectKey(&combo, "D.2"));
    // The new name moves the location from second place to first. Neither the old index nor the
    // old text would find it again, only the key.
    exec("UPDATE dojangs SET Dojang='Alpha' WHERE k='D.2'");
    DataLinks::filldojangcombo(&combo);
    EXPECT_EQ(texts(combo), QStringList({"Alpha", "North"}));
    EXPECT_EQ(ComboItems::currentKey(&combo), "D.2");
    EXPECT_EQ(combo.currentText(), "Alpha");
}

TEST_F(DataLinksCombosTest, FilldojangcomboSurvivesAFailingQuery)
{
    exec("INSERT INTO dojangs (db, k, Dojang) VALUES ('HQ','D.1','North')");
    exec("INSERT INTO [Instructor Display] (instructor, dojang) VALUES ('M.1','D.1')");
    QComboBox combo;
    combo.setEditable(true);
    DataLinks::filldojangcombo(&combo);
    combo.setEditText("Typed");
    // Makes the next statement fail, which is the one the fill runs for its list.
    db().failStatement(1);
    EXPECT_NO_THROW(DataLinks::filldojangcombo(&combo));
    db().clearFailure();
    EXPECT_EQ(combo.count(), 0);
    // The rows are gone, but the text the user typed is not lost with them.
    EXPECT_EQ(combo.currentText(), "Typed");
}

// --- filldaycombo ----------------------------------------------------------------------------

TEST_F(DataLinksCombosTest, FilldaycomboAddsThirtyOneDaysWithTheirSuffixes)
{
    QComboBox combo;
    // The days are added behind existing items. With one item already there, day n sits at index n
    // and the count is 1 + 31 = 32.
    combo.addItem("kept");
    DataLinks::filldaycombo(&combo);
    ASSERT_EQ(combo.count(), 32);
    EXPECT_EQ(combo.itemText(0), "kept");
    // 11, 12 and 13 take "th" although they end in 1, 2 and 3, while 21, 22 and 23 follow their
    // last digit.
    const std::vector<std::pair<int, const char*>> days{
        {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {11, "11th"}, {12, "12th"},
        {13, "13th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {30, "30th"}, {31, "31st"}};
    for (const auto& [day, text] : days) {
        SCOPED_TRACE(day);
        EXPECT_EQ(combo.itemText(day), text);
        // The key is the bare number, so the day can be read back without taking the suffix off.
        EXPECT_EQ(ComboItems::key(&combo, day), QString::number(day));
    }
}

// --- lookuppostcode --------------------------------------------------------------------------

class PostcodeLookupTest : public DataLinksCombosTest
{
protected:
    // Both combos have no items, and setEditText has no effect on a combo that is not editable, so
    // the tests could not type a value otherwise.
    void SetUp() override
    {
        DataLinksCombosTest::SetUp();
        addPostcodes();
        state.setEditable(true);
        country.setEditable(true);
    }
    QComboBox state;
    QComboBox country;
    QLineEdit postcode;
};

TEST_F(PostcodeLookupTest, FillsABlankStateAndCountryAndAlwaysThePostcode)
{
    // State and country are filled here because they are blank; the postcode is replaced although
    // it already holds a value.
    postcode.setText("9999");
    DataLinks::lookuppostcode(&state, &country, &postcode, "Perth");
    EXPECT_EQ(state.currentText(), "WA");
    EXPECT_EQ(country.currentText(), "Australia");
    EXPECT_EQ(postcode.text(), "6000");
}

TEST_F(PostcodeLookupTest, ATypedStateOrCountryNarrowsAndIsKept)
{
    const std::vector<std::pair<QString, QString>> narrowed{{"Canada", "NS"}, {"Australia", "NSW"}};
    for (const auto& [typedCountry, expectedState] : narrowed) {
        SCOPED_TRACE(typedCountry.toStdString());
        // The state must be blank again on each pass. The NS found for Canada would otherwise
        // narrow the Australian search to no row at all.
        state.setEditText("");
        country.setEditText(typedCountry);
        DataLinks::lookuppostcode(&state, &country, &postcode, "Sydney");
        EXPECT_EQ(state.currentText(), expectedState);
        EXPECT_EQ(country.currentText(), typedCountry);
    }
    // The last pass was Australia, so 2000 has replaced Canada's B1P.
    EXPECT_EQ(postcode.text(), "2000");
    // NS must match as a whole. A match on the beginning would also find NSW and could give the
    // Australian row.
    state.setEditText("NS");
    country.setEditText("");
    DataLinks::lookuppostcode(&state, &country, &postcode, "Sydney");
    EXPECT_EQ(country.currentText(), "Canada");
    EXPECT_EQ(postcode.text(), "B1P");
}

TEST_F(PostcodeLookupTest, AStateNoRowMatchesFillsNothing)
{
    state.setEditText("QLD");
    postcode.setText("4000");
    DataLinks::lookuppostcode(&state, &country, &postcode, "Sydney");
    EXPECT_EQ(state.currentText(), "QLD");
    EXPECT_EQ(country.currentText(), "");
    // The postcode is replaced only when a row is found, so the typed 4000 stays.
    EXPECT_EQ(postcode.text(), "4000");
}

TEST_F(PostcodeLookupTest, ADoubleQuoteInTheSuburbIsLookedUpAndLaterLookupsStillWork)
{
    DataLinks::lookuppostcode(&state, &country, &postcode, "Say \"when\"");
    EXPECT_EQ(postcode.text(), "3999");
    EXPECT_FALSE(DataLinks::gLoadingLists());

    // A suburb with a single quote mark and no matching row. The lookup must still end normally
    // and release the loading flag.
    DataLinks::lookuppostcode(&state, &country, &postcode, "Bad \" suburb");
    EXPECT_FALSE(DataLinks::gLoadingLists());

    // The first lookup filled in VIC and Australia. Left there, VIC would match no row for Perth.
    state.setEditText("");
    country.setEditText("");
    DataLinks::lookuppostcode(&state, &country, &postcode, "Perth");
    EXPECT_EQ(postcode.text(), "6000");
}

TEST_F(PostcodeLookupTest, ADatabaseFailureNeverReachesTheCallerAndClearsTheGuard)
{
    postcode.setText("1234");
    db().failStatement(1);
    EXPECT_NO_THROW(DataLinks::lookuppostcode(&state, &country, &postcode, "Perth"));
    db().clearFailure();
    EXPECT_FALSE(DataLinks::gLoadingLists());
    EXPECT_EQ(postcode.text(), "1234");
    // The same lookup works once the failure is cleared. With the loading flag still set it would
    // return without doing anything.
    DataLinks::lookuppostcode(&state, &country, &postcode, "Perth");
    EXPECT_EQ(postcode.text(), "6000");
}

TEST_F(PostcodeLookupTest, ItsOwnWritesDoNotStartAnotherLookup)
{
    // A window that runs a lookup for another address whenever the state changes.
    QComboBox otherState;
    QComboBox otherCountry;
    QLineEdit otherPostcode;
    otherState.setEditable(true);
    otherCountry.setEditable(true);
    int events = 0;
    // Writing WA into the state raises this event in the middle of the outer lookup. The loading
    // flag is set at that point, so the inner lookup returns at once and its postcode stays empty.
    QObject::connect(&state, &QComboBox::editTextChanged, [&] {
        ++events;
        DataLinks::lookuppostcode(&otherState, &otherCountry, &otherPostcode, "Say \"when\"");
    });
    DataLinks::lookuppostcode(&state, &country, &postcode, "Perth");
    EXPECT_EQ(events, 1);
    EXPECT_EQ(otherPostcode.text(), "");
    EXPECT_EQ(postcode.text(), "6000");
    EXPECT_EQ(state.currentText(), "WA");
    // Once the lookup is over, the window's own lookups run again.
    state.setEditText("NSW");
    // This change comes from outside a lookup, so the handler's own lookup runs in full and finds
    // 3999.
    EXPECT_EQ(otherPostcode.text(), "3999");
}

TEST_F(PostcodeLookupTest, NothingHappensWhileAListLoads)
{
    DataLinks::LoadingListsGuard loading;
    DataLinks::lookuppostcode(&state, &country, &postcode, "Perth");
    EXPECT_EQ(postcode.text(), "");
    // The lookup must leave a flag it did not set alone; the guard in this scope still holds it.
    EXPECT_TRUE(DataLinks::gLoadingLists());
}

TEST_F(DataLinksCombosTest, ASharedListIsOneModelAndEachComboKeepsItsRowsUntilItsNextFill)
{
    addPostcodes();
    // The suburb serves as both key and text, so keys() and texts() give the same list.
    const auto suburbs = [](QComboBox* combo) {
        SharedComboList::fill(combo, DataLinks::gSuburbs(), QStringLiteral("suburb"),
                              QStringLiteral("suburb"));
    };
    // Held by pointer so that the combo can be destroyed before the test ends, which the check on
    // the old model needs.
    auto first = std::make_unique<QComboBox>();
    QComboBox second;
    second.setEditable(true);
    suburbs(first.get());
    suburbs(&second);
    // Four rows give three names, since Sydney is listed once.
    const QStringList before{QStringLiteral("Perth"), QStringLiteral("Say \"when\""),
                             QStringLiteral("Sydney")};
    EXPECT_EQ(texts(*first), before);
    EXPECT_EQ(keys(second), before);
    // The same model object and not an equal copy; the chosen item and the typed text still belong
    // to each combo.
    EXPECT_EQ(first->model(), second.model());
    ASSERT_TRUE(ComboItems::selectKey(first.get(), QStringLiteral("Sydney")));
    second.setEditText(QStringLiteral("Typed"));

    // The list changes: the combo filled again lists it and keeps what it showed; the other
    // keeps its rows and its choice.
    exec("INSERT INTO postcodes (suburb, state, country, postcode) VALUES "
         "('Albany','WA','Australia','6330')");
    suburbs(&second);
    EXPECT_EQ(texts(second), QStringList{QStringLiteral("Albany")} + before);
    EXPECT_EQ(second.currentText(), QStringLiteral("Typed"));
    EXPECT_EQ(texts(*first), before);
    EXPECT_EQ(ComboItems::currentKey(first.get()), QStringLiteral("Sydney"));

    // The old rows go with the last combo that reads them; a new combo reads the new ones.
    const QPointer<QAbstractItemModel> old = first->model();
    // The second combo has already moved to the new model, which makes the first the last reader
    // of the old one.
    ASSERT_NE(old.data(), second.model());
    first.reset();
    EXPECT_TRUE(old.isNull());
    QComboBox third;
    suburbs(&third);
    EXPECT_EQ(third.model(), second.model());
    // The three names from before and Albany.
    EXPECT_EQ(third.count(), 4);
}
