/*
 * Drives the Taxes page of the options dialog against a real test database: rows are seeded, the
 * dialog is opened, its combos, grid and buttons are worked, and the tables and settings are read
 * back. Edits wait in the dialog until Apply, so many tests compare a snapshot of the tax tables
 * from before the save with one from after it. The page starts on the location held in
 * DBCalls::settings().gLocation, which therefore has to be set before open(). Message boxes are
 * scripted: an answer is queued before the step that asks, and the messages shown are examined
 * afterwards.
 */
#include "billing/TaxRate.h"
#include "billing/cTax.h"
#include "core/DBCalls.h"
#include "core/ui/ComboItems.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "settings/ui/GeneralPage.h"
#include "settings/ui/TaxesPage.h"
#include "tests/settings/OptionsFixture.h"
#include "tests/support/CellEditorLeaving.h"
#include "tests/support/TypedCellInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Two locations, three groups and the tax accounts of a school that sells in Victoria.
class TaxesTest : public OptionsFixture
{
protected:
    void SetUp() override
    {
        OptionsFixture::SetUp();
        db().execNative(QStringLiteral(
            "INSERT INTO taxlocation (db, k, name) VALUES ('HQ', 'HQ.l1', 'New South Wales'), "
            "('HQ', 'HQ.l2', 'Victoria')"));
        db().execNative(
            QStringLiteral("INSERT INTO taxgroup (db, k, name) VALUES ('HQ', 'HQ.g1', 'Food'), "
                           "('HQ', 'HQ.g2', 'Goods'), ('HQ', 'HQ.g3', 'Services')"));
        db().execNative(QStringLiteral(
            "INSERT INTO accounts (db, k, name, acctype, display) VALUES "
            "('HQ', 'HQ.gst', 'GST Collected', 7, 1), ('HQ', 'HQ.levy', 'Levy Payable', 7, 1)"));
        // The spread of these rates matters to the tests: Victoria has one rate in Goods and one
        // in Services but none in Food, while New South Wales has a rate in Food alone.
        addRate("HQ.r1", "GST", 0.1, "HQ.g2", "HQ.l2", "HQ.gst");
        addRate("HQ.r2", "Service Levy", 0.02, "HQ.g3", "HQ.l2", "HQ.levy");
        addRate("HQ.r3", "Food GST", 0.05, "HQ.g1", "HQ.l1", "HQ.gst");
    }
    // The rate is given as the fraction that is stored, so 0.1 stands for 10%. Parameters are
    // bound in the order of the column list, and k must not yet be in the table, which is why
    // tests that add a row again first delete the old one.
    void addRate(const char* k, const char* name, double rate, const char* group,
                 const char* location, const char* account)
    {
        db().execNative(QStringLiteral("INSERT INTO taxrate (db, k, name, rate, taxgroupk, "
                                       "taxlocationk, accountk) VALUES ('HQ',?,?,?,?,?,?)"),
                        {k, name, rate, group, location, account});
    }

    TaxesPage* page(frmOptions& dialog)
    {
        return static_cast<TaxesPage*>(dialog.page(frmOptions::Taxes));
    }
    Grid& grid(frmOptions& dialog) { return page(dialog)->tlstTaxes->grid(); }
    // Rows of other groups and locations can sit hidden in the grid and still count in rowCount(),
    // so only rows that are shown are gathered. rowNamed() below makes no such check and finds
    // hidden rows too.
    QStringList shownRates(frmOptions& dialog)
    {
        QStringList names;
        for (int row = 0; row < grid(dialog).rowCount(); ++row)
            if (grid(dialog).isRowShown(row))
                names << grid(dialog).text(row, QStringLiteral("name"));
        return names;
    }
    // The fatal assertion only leaves this helper; the calling test carries on with the old
    // choice, so later failures in the same test may come from here.
    void choose(QComboBox* combo, const QString& key)
    {
        ASSERT_TRUE(ComboItems::selectKey(combo, key)) << key.toStdString();
    }
    // Types a name into a combo and leaves it, answering the question to create it.
    void typeNew(QComboBox* combo, const QString& name, bool location)
    {
        // Clearing the index also clears the edit text, so it has to come before the name is set.
        // The combo is then left with text that belongs to no chosen entry, and the page's handler
        // is called directly instead of moving the focus.
        combo->setCurrentIndex(-1);
        combo->setEditText(name);
        dialogs().answer(Dialogs::Yes);
        if (location)
            page(*static_cast<frmOptions*>(combo->window()))->cmbtaxlocation_LostFocus();
        else
            page(*static_cast<frmOptions*>(combo->window()))->cmbtaxgroup_LostFocus();
    }
    // A cell edit committed as the cell's editor commits it, on the row of that id (rows move
    // as the list sorts them).
    void commit(frmOptions& dialog, int id, const char* key, const QVariant& value)
    {
        Grid& g = grid(dialog);
        g.flushView();
        g.itemModel()->setData(
            g.itemModel()->indexOfRow(g.rowOfId(id), g.topLevel().columnIndex(QLatin1String(key))),
            value, Qt::EditRole);
    }
    // A new rate through the menu, edited cell by cell; its row id, as the list sorts it.
    int newRate(frmOptions& dialog, const QString& name, const QString& rate,
                const QString& account)
    {
        page(dialog)->taxcommand(TaxesPage::NewTax);
        Grid& g = grid(dialog);
        // The id is taken at once, while the added row is still where it was put: the edits below
        // can re-sort the list, after which a row number would point at another rate.
        const int id = g.rowId(g.lastAddedRow());
        commit(dialog, id, "name", name);
        commit(dialog, id, "rate", rate);
        // An empty account leaves the cell untouched, which gives a rate that is not yet fit to be
        // saved.
        if (!account.isEmpty())
            commit(dialog, id, "account", account);
        return id;
    }
    // Gives the first row of that name, or -1 when there is none, so callers check the result
    // before using it as a row. The number holds only until the list is next sorted.
    int rowNamed(frmOptions& dialog, const char* name)
    {
        for (int row = 0; row < grid(dialog).rowCount(); ++row)
            if (grid(dialog).text(row, QStringLiteral("name")) == QLatin1String(name))
                return row;
        return -1;
    }
    QStringList stored(const char* sql) { return rowsOf(QLatin1String(sql)); }
    QStringList taxTables()
    {
        return stored("SELECT 'L', k, name, deleted IS NULL FROM taxlocation UNION ALL "
                      "SELECT 'G', k, name, deleted IS NULL FROM taxgroup UNION ALL "
                      "SELECT 'R', k, name || '@' || taxlocationk || '/' || taxgroupk || '=' || "
                      "rate || ':' || coalesce(accountk, ''), deleted IS NULL FROM taxrate "
                      "ORDER BY 1, 2");
    }
    void apply(frmOptions& dialog)
    {
        click(dialog.findChild<QPushButton*>(QStringLiteral("cmdApply")));
    }
};

TEST_F(TaxesTest, ChoosingALocationChoosesTheFirstGroupWithRatesThere)
{
    auto dialog = open();
    TaxesPage* p = page(*dialog);
    EXPECT_EQ(p->frpLocation->title(), QStringLiteral("No Location Selected"));
    EXPECT_FALSE(p->frpLocation->isEnabled());
    // Food has no rate in Victoria, so choosing Victoria next has to move the group on to Goods,
    // the first one that has.
    choose(p->cmbtaxgroup, "HQ.g1");

    choose(p->cmbtaxlocation, "HQ.l2");
    EXPECT_EQ(ComboItems::currentKey(p->cmbtaxgroup), QStringLiteral("HQ.g2"));
    EXPECT_EQ(p->frpLocation->title(), QStringLiteral("Tax settings for Victoria"));
    // The icon marks groups with rates in the chosen location: Food at index 0 has none in
    // Victoria, Goods and Services each have one.
    EXPECT_TRUE(p->cmbtaxgroup->itemIcon(0).isNull());
    EXPECT_FALSE(p->cmbtaxgroup->itemIcon(1).isNull());
    EXPECT_FALSE(p->cmbtaxgroup->itemIcon(2).isNull());
    EXPECT_EQ(shownRates(*dialog), QStringList{"GST"});

    choose(p->cmbtaxgroup, "HQ.g3");
    EXPECT_EQ(shownRates(*dialog), QStringList{"Service Levy"});

    // A group with rates here stays chosen; none at all leaves the choice alone.
    db().execNative(QStringLiteral("DELETE FROM taxrate"));
    // The old dialog is destroyed before the new one is made; a plain assignment would build the
    // second while the first still existed. The new dialog then reads the emptied rate table.
    dialog.reset();
    dialog = open();
    p = page(*dialog);
    choose(p->cmbtaxgroup, "HQ.g3");
    choose(p->cmbtaxlocation, "HQ.l1");
    EXPECT_EQ(ComboItems::currentKey(p->cmbtaxgroup), QStringLiteral("HQ.g3"));
}

TEST_F(TaxesTest, ARateNeedsAnAccountBeforeTheDialogCanBeSaved)
{
    DBCalls::settings().gLocation = QStringLiteral("HQ.l2");
    auto dialog = open();
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"));
    auto* applyButton = dialog->findChild<QPushButton*>(QStringLiteral("cmdApply"));
    // Name and rate are both valid, so the missing account is the only thing left that can hold
    // back the save.
    const int id = newRate(*dialog, "Stamp Duty", "1%", QString());
    const QString why =
        QStringLiteral("Choose the Account of the tax \"Stamp Duty\" on the Taxes tab.");
    EXPECT_FALSE(applyButton->isEnabled());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(ok->toolTip().contains(why)) << ok->toolTip().toStdString();
    EXPECT_TRUE(applyButton->toolTip().contains(why));
    // Filling in the account lifts the block at once, on both buttons, without reopening the
    // dialog.
    commit(*dialog, id, "account", QStringLiteral("HQ.levy"));
    EXPECT_TRUE(applyButton->isEnabled());
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_FALSE(ok->toolTip().contains(why));
}

TEST_F(TaxesTest, RatesAreTypedAsPercentagesAndStoredAsFractionsInEveryLocale)
{
    struct Case
    {
        // Serves as the name of the rate as well as the text typed into its cell, so the stored
        // row and the reloaded row can both be found by it.
        const char* typed;
        double fraction;
        // At least two decimals are shown and further ones are kept: "7" gives 7.00%, while
        // "0.004" stays 0.004%.
        const char* shown;
    };
    const std::pair<QLocale, std::vector<Case>> locales[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates),
         {{"7", 0.07, "7.00%"},
          {"7%", 0.07, "7.00%"},
          {"7.25 %", 0.0725, "7.25%"},
          {"0.004", 0.00004, "0.004%"},
          {"12.3456789", 0.123456789, "12.3456789%"}}},
        {QLocale(QLocale::German, QLocale::Germany),
         {{"7", 0.07, "7,00%"}, {"12,5%", 0.125, "12,50%"}, {"0,5 %", 0.005, "0,50%"}}},
    };
    for (const auto& [locale, cases] : locales) {
        // Set before the dialog opens, so that typing, display and reading back all happen under
        // the same decimal sign.
        useLocale(locale);
        // Clears the rates left by the previous locale and keeps the seeded HQ.r1 to HQ.r3. "7"
        // occurs in both lists, so a leftover row of that name would make the lookups by name
        // ambiguous.
        db().execNative(QStringLiteral("DELETE FROM taxrate WHERE k NOT LIKE 'HQ.r%'"));
        DBCalls::settings().gLocation = QStringLiteral("HQ.l2");
        auto dialog = open();
        for (const Case& c : cases) {
            // Starts each rate at 1%, which is none of the expected values, so the text typed
            // below has to be what changes it.
            const int id = newRate(*dialog, QLatin1String(c.typed), QStringLiteral("1"),
                                   QStringLiteral("HQ.gst"));
            GridView& view = *page(*dialog)->tlstTaxes;
            // The row is looked up by id each time, because adding and naming rates can move it.
            QLineEdit* editor = typeIntoOpenEditor(view, grid(*dialog).rowOfId(id),
                                                   QStringLiteral("rate"), QLatin1String(c.typed));
            ASSERT_NE(editor, nullptr);
            EXPECT_FALSE(looksRefused(*editor)) << c.typed;
            commitEditor(editor);
            EXPECT_EQ(shownInCell(view, grid(*dialog).rowOfId(id), QStringLiteral("rate")),
                      QLatin1String(c.shown))
                << c.typed;
        }
        apply(*dialog);
        EXPECT_EQ(dialogs().messages().size(), 0);
        for (const Case& c : cases) {
            const auto rs = db().openNative(
                QStringLiteral("SELECT typeof(rate), rate FROM taxrate WHERE name = ?1"),
                {QLatin1String(c.typed)});
            ASSERT_FALSE(rs->eof()) << c.typed;
            // SQLite can keep text in a numeric column, so the storage class is checked as well as
            // the value.
            EXPECT_EQ(rs->value(0).toString(), QStringLiteral("real")) << c.typed;
            // Both sides become a TaxRate first, so the comparison is that type's equality and not
            // one of raw doubles. For "12.3456789" the expected fraction is 0.123456789.
            EXPECT_EQ(Billing::TaxRate::fromDouble(rs->value(1).toDouble()),
                      Billing::TaxRate::fromDouble(c.fraction))
                << c.typed;
        }
        // Read back, each rate shows every decimal it was stored with.
        dialog.reset();
        auto again = open();
        for (const Case& c : cases) {
            const int row = rowNamed(*again, c.typed);
            ASSERT_GE(row, 0) << c.typed;
            EXPECT_EQ(shownInCell(*page(*again)->tlstTaxes, row, QStringLiteral("rate")),
                      QLatin1String(c.shown))
                << c.typed;
        }
    }
}

TEST_F(TaxesTest, ARateThatIsNoPercentageIsNamedAndNothingIsSaved)
{
    // Four hundred nines are far beyond the largest double, about 1.8e308, so this text cannot be
    // turned into a finite number.
    const QString fourHundredDigits(400, u'9');
    // Covers a comma as decimal sign, plain words, NaN, an exponent, a leading sign and 101, which
    // is just over one hundred percent.
    const QString refused[] = {"12,50", "8,25%",          "abc", "NaN", "1e3", "+5", "-7",
                               "101",   fourHundredDigits};
    DBCalls::settings().gLocation = QStringLiteral("HQ.l2");
    // One snapshot serves the whole loop, since no pass may change the tables.
    const QString before = taxTables().join(u'\n');
    for (const QString& typed : refused) {
        // Cut to 20 characters so that the four hundred digits do not flood a failure report.
        SCOPED_TRACE(typed.left(20).toStdString());
        auto dialog = open();
        choose(page(*dialog)->cmbtaxgroup, QStringLiteral("HQ.g2"));
        GridView& view = *page(*dialog)->tlstTaxes;
        const int row = rowNamed(*dialog, "GST");
        ASSERT_GE(row, 0);
        QLineEdit* editor = typeIntoOpenEditor(view, row, QStringLiteral("rate"), typed);
        ASSERT_NE(editor, nullptr);
        // Shown refused as it is typed, before the edit ends.
        EXPECT_TRUE(looksRefused(*editor));
        commitEditor(editor);
        // The cell shows what was typed, never an amount made of it.
        EXPECT_EQ(shownInCell(view, row, QStringLiteral("rate")), typed);
        // Drops earlier messages so that the count below covers only what Apply says.
        dialogs().clear();
        apply(*dialog);
        ASSERT_EQ(dialogs().messages().size(), 1);
        const QString said = dialogs().messages().first().text;
        // Grid rows count from 0 and the message counts from 1, so row 0 is named as row 1.
        EXPECT_TRUE(said.startsWith(QStringLiteral("\"Rate\" in row %1 holds").arg(row + 1)))
            << said.toStdString();
        EXPECT_EQ(taxTables().join(u'\n'), before);
    }
    // Sales in the group are taxed at the stored rate as before.
    Billing::cTax tax;
    tax.setTaxgroupk(QStringLiteral("HQ.g2"));
    // Goods in Victoria still carries the seeded 0.1: 25.00 plus 2.50 makes 27.50.
    EXPECT_EQ(tax.applytaxes(false, *Db::Currency::fromString(QStringLiteral("25.00"))).inclusive,
              Db::Currency::fromString(QStringLiteral("27.50")));
}

// A rate's editor opens on the rate as it is typed, never on the fraction it is kept as: left
// without typing, however it is left, or typed over with what it shows, the rate stays what the
// list shows and what is stored, saved or new, in the locales of either decimal point.
TEST_F(TaxesTest, ARateOpenedAndLeftWithoutTypingStaysAsShownAndStored)
{
    using CellEditorLeaving::Leave;
    // 0.07 has no exact binary form, and 0.07 * 100 in doubles gives 7.000000000000001. The editor
    // has to open on "7 %" all the same, and leaving it must not store a changed rate.
    addRate("HQ.r7", "Seven", 0.07, "HQ.g2", "HQ.l2", "HQ.gst");
    struct Case
    {
        QLocale locale;
        const char* name;
        // The editor shows the rate without padding, "7 %", while the cell shows two decimals in
        // the locale's own style, "7.00%" or "7,00%".
        const char* editorText;
        const char* shown;
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const Case cases[] = {
        {english, "Seven", "7 %", "7.00%"},     {english, "GST", "10 %", "10.00%"},
        {english, "New Tax", "10 %", "10.00%"}, {german, "Seven", "7 %", "7,00%"},
        {german, "New Tax", "10 %", "10,00%"},
    };
    DBCalls::settings().gLocation = QStringLiteral("HQ.l2");
    for (const Case& c : cases) {
        useLocale(c.locale);
        const QString before = taxTables().join(u'\n');
        auto dialog = open();
        choose(page(*dialog)->cmbtaxgroup, QStringLiteral("HQ.g2"));
        // This rate is not among the seeded ones, so it is made here and stays unsaved until
        // Apply; that covers the editor on a row that has no stored value yet.
        if (QLatin1String(c.name) == QLatin1String("New Tax")) {
            const int id = newRate(*dialog, QStringLiteral("New Tax"), QStringLiteral("10"),
                                   QStringLiteral("HQ.gst"));
            grid(*dialog).setCurrentRow(grid(*dialog).rowOfId(id));
        }
        GridView& view = *page(*dialog)->tlstTaxes;
        const int row = rowNamed(*dialog, c.name);
        ASSERT_GE(row, 0) << c.name;
        const int column = grid(*dialog).topLevel().columnIndex(QStringLiteral("rate"));
        // Runs one step past the end of kLeaves on purpose: the indexes inside the array are the
        // ways of leaving the editor untouched, and the extra pass types its own text over it and
        // leaves with Return. kLeaves must not be indexed in that last pass.
        for (int how = 0; how <= int(std::size(CellEditorLeaving::kLeaves)); ++how) {
            const bool typedOver = how == int(std::size(CellEditorLeaving::kLeaves));
            const char* way = typedOver
                                  ? "typed over with its own text"
                                  : CellEditorLeaving::nameOf(CellEditorLeaving::kLeaves[how]);
            SCOPED_TRACE(QStringLiteral("%1 in %2, %3")
                             .arg(QLatin1String(c.name), c.locale.name(), QLatin1String(way))
                             .toStdString());
            QWidget* editor = CellEditorLeaving::open(view, row, column);
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(CellEditorLeaving::textBox(editor)->text(), QLatin1String(c.editorText));
            if (typedOver)
                CellEditorLeaving::retype(editor);
            CellEditorLeaving::leave(view, editor,
                                     typedOver ? Leave::Return : CellEditorLeaving::kLeaves[how]);
            EXPECT_FALSE(view.editing());
            // Checked after each way of leaving, because all passes work on the same cell and a
            // drift in one would carry into the next.
            EXPECT_EQ(shownInCell(view, row, QStringLiteral("rate")), QLatin1String(c.shown));
        }
        apply(*dialog);
        EXPECT_EQ(dialogs().messages().size(), 0);
        dialogs().clear();
        if (QLatin1String(c.name) == QLatin1String("New Tax")) {
            // Stored at the rate it was given, and taken out again for the next case.
            const QStringList added =
                stored("SELECT rate FROM taxrate WHERE name = 'New Tax' AND deleted IS NULL");
            ASSERT_EQ(added.size(), 1);
            EXPECT_EQ(Billing::TaxRate::fromDouble(added.first().toDouble()),
                      Billing::TaxRate::fromDouble(0.1));
            // Deleted outright and not just stamped, since taxTables() lists stamped rows too and
            // the comparison with the earlier snapshot would fail.
            db().execNative(QStringLiteral("DELETE FROM taxrate WHERE name = 'New Tax'"));
        }
        EXPECT_EQ(taxTables().join(u'\n'), before);
    }
}

TEST_F(TaxesTest, RatesUnderANewLocationAreStoredUnderItsNewKeyAndRemovedOnesNever)
{
    auto dialog = open();
    TaxesPage* p = page(*dialog);
    typeNew(p->cmbtaxlocation, "Tasmania", true);
    // Entries not yet stored carry temporary keys from one counter shared by locations and groups:
    // Tasmania takes new.1 and Books takes new.2.
    EXPECT_EQ(ComboItems::currentKey(p->cmbtaxlocation), QStringLiteral("new.1"));
    typeNew(p->cmbtaxgroup, "Books", false);
    EXPECT_EQ(ComboItems::currentKey(p->cmbtaxgroup), QStringLiteral("new.2"));
    newRate(*dialog, "Book Tax", "3%", QStringLiteral("HQ.gst"));
    // Removed again before the save: neither it nor its rate is ever stored.
    dialogs().answer(Dialogs::Ok);
    p->cmdDelTaxLocation_Click();

    typeNew(p->cmbtaxlocation, "Queensland", true);
    choose(p->cmbtaxgroup, "HQ.g2");
    // Filed under the temporary key of Queensland; the save has to replace that key in the rate as
    // well as in the location.
    newRate(*dialog, "Queensland GST", "10%", QStringLiteral("HQ.gst"));
    dialogs().answer(Dialogs::Yes); // the machine's location changes
    apply(*dialog);

    const QString queensland =
        db().scalarNative(QStringLiteral("SELECT k FROM taxlocation WHERE name='Queensland'"))
            .toString();
    // A stored key is the database's prefix followed by the row's own id, so a row with id 3 would
    // have the key HQ.3.
    EXPECT_EQ(queensland, QStringLiteral("HQ.") +
                              db().scalarNative(QStringLiteral("SELECT id FROM taxlocation WHERE "
                                                               "name='Queensland'"))
                                  .toString());
    // Finds three kinds of leftovers at once: the removed location, its rate, and any rate still
    // pointing at a temporary key.
    EXPECT_EQ(stored("SELECT name FROM taxlocation WHERE name IN ('Tasmania') UNION ALL "
                     "SELECT name FROM taxrate WHERE name = 'Book Tax' OR taxlocationk LIKE "
                     "'new.%' OR taxgroupk LIKE 'new.%'"),
              QStringList());
    EXPECT_EQ(stored("SELECT taxlocationk || '/' || taxgroupk FROM taxrate WHERE name = "
                     "'Queensland GST'"),
              QStringList{queensland + "/HQ.g2"});
    // The dialog goes on with the stored keys: a second save inserts nothing again.
    EXPECT_EQ(ComboItems::currentKey(p->cmbtaxlocation), queensland);
    EXPECT_EQ(DBCalls::settings().gLocation, queensland);
    // Changes an option on another page so that the second Apply has something to save while the
    // taxes stay as they are.
    dialog->general()->chkCalls->click();
    apply(*dialog);
    EXPECT_EQ(stored("SELECT count(*) FROM taxrate WHERE name = 'Queensland GST'"),
              QStringList{"1"});
    EXPECT_EQ(stored("SELECT count(*) FROM taxlocation WHERE name = 'Queensland'"),
              QStringList{"1"});
}

TEST_F(TaxesTest, EnterOnANewLocationOrGroupOffersToCreateItAsTabDoes)
{
    auto dialog = open();
    TaxesPage* p = page(*dialog);
    // The page has to be in front before its combos can take the focus and the typed keys.
    dialog->selectTab(frmOptions::Taxes);
    const struct
    {
        QComboBox* combo;
        const char* typed;
        const char* question;
        const char* key;
    } cases[] = {{p->cmbtaxlocation, "Tasmania", "Create new tax location 'Tasmania'?", "new.1"},
                 {p->cmbtaxgroup, "Books", "Create new tax group 'Books'?", "new.2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        c.combo->setFocus();
        // Selects what is there so that the typed name replaces it instead of being added to it.
        c.combo->lineEdit()->selectAll();
        QTest::keyClicks(c.combo->lineEdit(), QLatin1String(c.typed));
        dialogs().answer(Dialogs::Yes);
        // In a dialog, Return normally presses the default button, so the combo has to use up the
        // key. The answer is queued beforehand because the question comes up while the key is
        // being handled.
        QTest::keyClick(c.combo->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(dialogs().wasAsked(QLatin1String(c.question)));
        EXPECT_EQ(ComboItems::currentKey(c.combo), QLatin1String(c.key));
        EXPECT_TRUE(dialog->isVisible()) << "Enter pressed OK";
    }
}

TEST_F(TaxesTest, RemovingAStoredLocationOrGroupSoftDeletesItWithItsRates)
{
    struct Case
    {
        const char* what;
        bool location;
        const char* key;
        QStringList deleted;  // keys stamped deleted
        bool locationChanges; // the machine's location goes with it: the save asks first
    };
    const Case cases[] = {
        {"the group Goods, in every location", false, "HQ.g2", {"HQ.g2", "HQ.r1", "HQ.r4"}, false},
        {"the location Victoria", true, "HQ.l2", {"HQ.l2", "HQ.r1", "HQ.r2"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the stamps of the previous case. HQ.r4 is deleted as a row, because it is
        // inserted again just below under the same key.
        db().execNative(QStringLiteral("UPDATE taxrate SET deleted = NULL"));
        db().execNative(QStringLiteral("UPDATE taxlocation SET deleted = NULL"));
        db().execNative(QStringLiteral("UPDATE taxgroup SET deleted = NULL"));
        db().execNative(QStringLiteral("DELETE FROM taxrate WHERE k = 'HQ.r4'"));
        addRate("HQ.r4", "NSW Goods", 0.1, "HQ.g2", "HQ.l1", "HQ.gst");
        // The location is kept both in the stored variable and in the settings in memory, and a
        // case can change it, so both are put back before the dialog reads them.
        DBCalls::setsysvar(QStringLiteral("Location"), QStringLiteral("HQ.l1"));
        DBCalls::settings().gLocation = QStringLiteral("HQ.l1");
        auto dialog = open();
        TaxesPage* p = page(*dialog);
        QComboBox* combo = c.location ? p->cmbtaxlocation : p->cmbtaxgroup;
        choose(combo, QLatin1String(c.key));
        dialogs().answer(Dialogs::Ok);
        if (c.location)
            p->cmdDelTaxLocation_Click();
        else
            p->cmdDelTaxGroup_Click();
        // The entry leaves the combo at once, although the tables change only with Apply.
        EXPECT_EQ(ComboItems::indexOfKey(combo, QLatin1String(c.key)), -1);
        if (c.locationChanges)
            dialogs().answer(Dialogs::Yes);
        apply(*dialog);
        // Sorting the joined result by key puts groups and locations ahead of rates, which is the
        // order the expected lists are written in.
        const QStringList stamped = stored(
            "SELECT k FROM taxlocation WHERE deleted IS NOT NULL UNION ALL SELECT k FROM "
            "taxgroup WHERE deleted IS NOT NULL UNION ALL SELECT k FROM taxrate WHERE deleted "
            "IS NOT NULL ORDER BY 1");
        EXPECT_EQ(stamped, c.deleted);
        // Shows that the queued questions were really asked, among them the one about the
        // machine's location when Victoria goes.
        EXPECT_EQ(dialogs().unusedAnswers(), 0);
    }
}

TEST_F(TaxesTest, ARateOrGroupDeletedElsewhereIsNamedAtApplyAndNothingIsSaved)
{
    const struct
    {
        const char* what;
        const char* elsewhere;
        const char* said;
        bool ratesAsStored; // a rate found gone: the list shows the rates as stored
    } cases[] = {
        {"a renamed rate", "DELETE FROM taxrate WHERE k = 'HQ.r1'",
         "The tax rate \"GST\" was deleted elsewhere", true},
        {"a removed group", "DELETE FROM taxgroup WHERE k = 'HQ.g3'",
         "The tax group \"Services\" was deleted elsewhere", false},
        {"a rate deleted in another window, renamed",
         "UPDATE taxrate SET deleted = 46000 WHERE k = 'HQ.r1'",
         "The tax rate \"GST\" was deleted elsewhere", true},
        {"a group deleted in another window, removed",
         "UPDATE taxgroup SET deleted = 46000 WHERE k = 'HQ.g3'",
         "The tax group \"Services\" was deleted elsewhere", false},
    };
    DBCalls::settings().gLocation = QStringLiteral("HQ.l2");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto dialog = open();
        TaxesPage* p = page(*dialog);
        // Two edits are pending in every case, the renamed rate and the removed group below, while
        // the deletion elsewhere hits just one of them. The other must not be saved on its own.
        commit(*dialog, grid(*dialog).rowId(rowNamed(*dialog, "GST")), "name",
               QStringLiteral("VAT"));
        choose(p->cmbtaxgroup, QStringLiteral("HQ.g3"));
        dialogs().answer(Dialogs::Ok);
        p->cmdDelTaxGroup_Click();
        // Comes after the dialog has read its rows and before Apply, so the dialog is working from
        // outdated data. The snapshot that follows already contains this change.
        db().execNative(QString::fromLatin1(c.elsewhere));
        const QString before = taxTables().join(u'\n');
        dialogs().clear();

        apply(*dialog);

        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_TRUE(dialogs().messages().first().text.contains(QLatin1String(c.said)))
            << dialogs().messages().first().text.toStdString();
        EXPECT_EQ(taxTables().join(u'\n'), before);
        // The dialog stays open, for the user to cancel or mend: a gone rate leaves the list
        // (applying it again would fail again), other refusals keep the edits.
        EXPECT_TRUE(dialog->isVisible());
        // With the rate gone, its renamed row leaves the list; with only the group gone, the row
        // stays and still reads VAT. No row reads GST in either case.
        EXPECT_EQ(rowNamed(*dialog, "VAT") >= 0, !c.ratesAsStored);
        EXPECT_EQ(rowNamed(*dialog, "GST"), -1);
        // Restores the seeded rows for the next case. HQ.g3 may be missing or merely stamped by
        // now, so it is deleted first and then inserted afresh.
        db().execNative(QStringLiteral("DELETE FROM taxrate"));
        db().execNative(QStringLiteral("DELETE FROM taxgroup WHERE k = 'HQ.g3'"));
        db().execNative(QStringLiteral(
            "INSERT INTO taxgroup (db, k, name) VALUES ('HQ', 'HQ.g3', 'Services')"));
        addRate("HQ.r1", "GST", 0.1, "HQ.g2", "HQ.l2", "HQ.gst");
        addRate("HQ.r2", "Service Levy", 0.02, "HQ.g3", "HQ.l2", "HQ.levy");
        addRate("HQ.r3", "Food GST", 0.05, "HQ.g1", "HQ.l1", "HQ.gst");
    }
}

TEST_F(TaxesTest, TheMachinesLocationChangesOnlyWhenConfirmed)
{
    DBCalls::setsysvar(QStringLiteral("Location"), QStringLiteral("HQ.l1"));
    DBCalls::settings().gLocation = QStringLiteral("HQ.l1");
    const QString before = storedSettings();
    const QStringList taxes = taxTables();
    auto dialog = open();
    TaxesPage* p = page(*dialog);
    EXPECT_EQ(ComboItems::currentKey(p->cmbtaxlocation), QStringLiteral("HQ.l1"));
    choose(p->cmbtaxlocation, "HQ.l2");
    // An unrelated option is changed too, so that answering No is seen to hold back the whole save
    // and not just the location.
    dialog->general()->chkCalls->click();

    dialogs().answer(Dialogs::No);
    apply(*dialog);
    EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("Confirm Location Change")));
    EXPECT_EQ(storedSettings(), before);
    EXPECT_EQ(taxTables(), taxes);
    // The refused save keeps the edits pending, which is why the next Apply needs nothing but the
    // other answer.
    EXPECT_TRUE(dialog->isChanged());

    dialogs().answer(Dialogs::Yes);
    apply(*dialog);
    EXPECT_EQ(sysvar(QStringLiteral("Location")), QStringLiteral("HQ.l2"));
    Billing::cTax tax;
    tax.setTaxgroupk(QStringLiteral("HQ.g3"));
    // Only the group is set on this object, so the location comes from the settings. Services has
    // no rate in New South Wales and one in Victoria, so a count of 1 shows that the new location
    // is in use.
    ASSERT_EQ(tax.count(), 1);
    EXPECT_EQ(tax.components().front().name, QStringLiteral("Service Levy"));

    // Removing the machine's location leaves it with none.
    dialogs().answer(Dialogs::Ok);
    p->cmdDelTaxLocation_Click();
    EXPECT_EQ(p->frpLocation->title(), QStringLiteral("No Location Selected"));
    dialogs().answer(Dialogs::Yes);
    apply(*dialog);
    // The stored variable and the settings in memory are both emptied, so neither keeps the key of
    // a location that was removed.
    EXPECT_EQ(sysvar(QStringLiteral("Location")), QString());
    EXPECT_EQ(DBCalls::settings().gLocation, QString());
}

} // namespace
