// Item families in the item editor: the size query, a family's first and later saves, sizes
// added, renamed, moved and removed in a group two families share, barcodes of new sizes, the
// one editor of a family, and a family save that fails at any statement.
#include "core/ui/EventGuard.h"
#include "platform/db/Command.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/stock/ItemEditSchool.h"
#include "tests/support/FailingStatements.h"
#include "tests/support/TypedCellInput.h"

#include <functional>

// Drives the item editor's size list as a user would and checks both what the list then shows and
// what the database holds. Helpers find a size's row by its displayed name, change cells and send
// the signal the editor listens to; others read a family's live items back by SQL. A typical test
// stores families, puts their items in one size group, opens an editor, edits, presses OK and
// compares the stored rows, the dialogs shown and whether the window has gone. A family is
// addressed by the key of its first item, so "HQ.u.1" names both an item and its family.
class ItemFamilyTest : public ItemEditSchool
{
protected:
    // The base fixture must be set up first, because the lookup below reads the size group from
    // its database.
    void SetUp() override
    {
        ItemEditSchool::SetUp();
        m_uniforms = db().scalarNative(QStringLiteral("select k from sizegroups where "
                                                      "Description = 'Uniforms'"))
                         .toString();
    }

    static Grid& sizes(frmItemEdit* editor) { return editor->sizeList()->grid(); }
    // The column index is asked of the level that the given row belongs to, so the row must be a
    // valid one.
    static int column(frmItemEdit* editor, int row, const char* key)
    {
        return sizes(editor).columnLevelOfRow(row).columnIndex(QLatin1String(key));
    }
    // The row the list shows with the size's name.
    static int sizeRow(frmItemEdit* editor, const QString& name)
    {
        // The match is on displayed text and the first hit wins. After a rename in the list, a row
        // must be looked up by its new name: once "2" is edited to "Two", later calls have to say
        // "Two".
        Grid& grid = sizes(editor);
        for (int row = 0; row < grid.rowCount(); ++row) {
            if (grid.cell(row, QStringLiteral("desc")).displayText() == name)
                return row;
        }
        // A missing name is recorded as a non-fatal failure, because a function that returns a
        // value cannot use the ASSERT macros. The caller goes on with -1.
        ADD_FAILURE() << "no size " << name.toStdString();
        return -1;
    }
    // What the list shows: each size's name, in list order, "-" after a removed one.
    static QStringList shownSizes(frmItemEdit* editor)
    {
        // Removed sizes stay in the list struck out, so they are reported too. An unset strike-out
        // counts as not removed.
        Grid& grid = sizes(editor);
        QStringList shown;
        for (int row = 0; row < grid.rowCount(); ++row)
            shown << grid.cell(row, QStringLiteral("desc")).displayText() +
                         (grid.rowStyle(row).strikeOut.value_or(false) ? QStringLiteral("-")
                                                                       : QString());
        return shown;
    }
    // As the cell editors leave a cell.
    static void edit(frmItemEdit* editor, const QString& size, const char* key,
                     const QVariant& value)
    {
        // The row is found before the value is written. When the edited cell is the name itself, a
        // lookup afterwards by the old name would no longer find it.
        const int row = sizeRow(editor, size);
        sizes(editor).setValue(row, QLatin1String(key), value);
        // The signal is sent by hand, as a cell editor would do when it closes. Tests that merely
        // want to plant a value in the grid call setValue and leave the signal out.
        emit sizes(editor).cellEdited(row, column(editor, row, key));
    }
    static void tick(frmItemEdit* editor, const QString& size, bool on)
    {
        // Works like edit, but through the check state of the "stock" cell. Ticking means the
        // family is made in that size; unticking gives up the item, not the size.
        const int row = sizeRow(editor, size);
        sizes(editor).cell(row, QStringLiteral("stock")).setCheck(on ? Qt::Checked : Qt::Unchecked);
        emit sizes(editor).cellEdited(row, column(editor, row, "stock"));
    }
    static void current(frmItemEdit* editor, const QString& size)
    {
        const int row = sizeRow(editor, size);
        // Selection and current row are set together. The old selection is cleared first so that
        // buttons and barcodes act on this one size.
        sizes(editor).clearSelection();
        sizes(editor).setRowSelected(row, true);
        sizes(editor).setCurrentRow(row);
    }
    // Add opens the new size's name for typing.
    static void addSize(frmItemEdit* editor, const QString& name)
    {
        // Clicking Add puts a line edit inside the size list, already holding "New Size". The
        // typed name replaces that text and Return commits it. The ASSERTs leave just this helper,
        // not the test that called it.
        child<QPushButton>(editor, "cmdAdd")->click();
        auto* typing = editor->sizeList()->findChild<QLineEdit*>();
        ASSERT_NE(typing, nullptr);
        ASSERT_TRUE(typing->isVisible());
        EXPECT_EQ(typing->text(), QStringLiteral("New Size"));
        typing->selectAll();
        QTest::keyClicks(typing, name);
        QTest::keyClick(typing, Qt::Key_Return);
        // Lets the cell editor finish closing, so that the next lookup by name finds the new row.
        QCoreApplication::processEvents();
    }
    static void chooseGroup(frmItemEdit* editor, const QString& description)
    {
        auto* combo = child<QComboBox>(editor, "cmbsizegroups");
        const int index = combo->findText(description);
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        // QComboBox sends activated for a user's choice but not for setCurrentIndex, so the test
        // has to send it itself for the editor to take the new group.
        emit combo->activated(index);
    }
    static void ok(frmItemEdit* editor)
    {
        child<QPushButton>(editor, "btnOK")->click();
        // Tests look straight afterwards at whether the window is gone, through a QPointer or the
        // list of loaded windows, so the closing has to be worked off here.
        QCoreApplication::processEvents();
    }
    // A new family in the "Uniforms" sizes, made in the sizes given at a buy price of 10.
    frmItemEdit* newFamily(const QString& name, const QStringList& made)
    {
        // An empty key with a folder opens the editor for a new item. The editor is returned
        // unsaved; the caller makes further changes and then presses OK.
        frmItemEdit* editor = openItem(QString(), m_folder);
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // null is returned for the caller's own ASSERT to stop on.
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return nullptr;
        retype(box(editor, "txtname"), name);
        // The group comes before the ticks, because the size rows that tick and edit look for are
        // those of the chosen group.
        chooseGroup(editor, QStringLiteral("Uniforms"));
        for (const QString& size : made) {
            tick(editor, size, true);
            edit(editor, size, "buy", 10.0);
        }
        return editor;
    }
    // Each live item of the family: "size-name buy family".
    QStringList familyRows(const QString& family)
    {
        // Rows come in the sizes' list order, not in the order the items were stored. A null buy
        // price turns into 0, so an item that never got a price reads as "4 0".
        QStringList rows;
        const auto rs = db().openNative(
            QStringLiteral("select s.size, i.[default buy], i.family, i.k from [item types] i "
                           "join sizes s on s.k = i.size where i.family = ? and i.deleted is null "
                           "order by s.listorder"),
            {family});
        for (; !rs->eof(); rs->moveNext())
            rows << rs->text(QStringLiteral("size")) + QLatin1Char(' ') +
                        QString::number(rs->value(QStringLiteral("default buy")).toDouble()) +
                        (rs->text(QStringLiteral("family")) == family
                             ? QString()
                             : QStringLiteral(" other family"));
        return rows;
    }
    QString itemOf(const QString& family, const QString& size)
    {
        // Finds live items alone, by the size's stored name. A test that needs the key of an item
        // after giving it up must fetch it beforehand.
        return db()
            .scalarNative(QStringLiteral("select i.k from [item types] i join sizes s on s.k = "
                                         "i.size where i.family = ? and s.size = ? and "
                                         "i.deleted is null"),
                          {family, size})
            .toString();
    }

    // Key of the "Uniforms" size group, read anew for each test; most tests write it to their
    // items so that the families share that group.
    QString m_uniforms;
};

TEST_F(ItemFamilyTest, TheSizeQueryListsLiveSizesWithTheFamilysLiveItems)
{
    // Two families, so that the query has the chance to mix them up: "Uniform" is made in 1 to 3,
    // "Other" in 4.
    family(QStringLiteral("HQ.u"), QStringLiteral("Uniform"), m_folder, {"1", "2", "3"}, 40.0);
    family(QStringLiteral("HQ.o"), QStringLiteral("Other"), m_folder, {"4"});
    db().execNative(QStringLiteral("update [item types] set [default buy] = 7, reorderlevel = 2, "
                                   "minimumreorder = 5 where k = 'HQ.u.1'"));
    // Any non-null value in "deleted" marks a row as removed. Here one item is given up while its
    // size lives on, and below a size itself is removed.
    db().execNative(QStringLiteral("update [item types] set deleted = 45600 where k = 'HQ.u.3'"));
    db().execNative(QStringLiteral("update sizes set deleted = 45600 where size = '0'"));
    // The family parameter is the key of the family's first item, HQ.u.1, and not the HQ.u prefix
    // given to the helper.
    auto rows = Db::Command::named(db(), Stock::itemsAndSizesQuery)
                    .addParameter(QStringLiteral("thefamily"), QStringLiteral("HQ.u.1"))
                    .addParameter(QStringLiteral("thesizegroup"), m_uniforms)
                    .open();
    QStringList seen;
    for (; !rows->eof(); rows->moveNext()) {
        QStringList cells;
        for (const char* name : {"Sizes.Size", "listorder", "sizek", "k", "default buy",
                                 "default sell", "reorderlevel", "minimumreorder"})
            cells << (rows->isNull(QLatin1String(name)) ? QStringLiteral("-")
                                                        : rows->text(QLatin1String(name)));
        seen << cells.join(QLatin1Char(' '));
    }
    const QString one = uniformSize(QStringLiteral("1"));
    const QString two = uniformSize(QStringLiteral("2"));
    // Size 1 at place 4 carries its item's own figures: buy 7, sell 40, reorder level 2, minimum
    // 5. Size 2 below has an item with a sell price but no buy price or reorder figures, so these
    // stay null.
    EXPECT_TRUE(seen.contains(QStringLiteral("1 4 %1 HQ.u.1 7 40 2 5").arg(one)))
        << seen.join('|').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("2 5 %1 HQ.u.2 - 40 - -").arg(two)))
        << seen.join('|').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("3 6 %1 - - - - -").arg(uniformSize("3"))))
        << "a given-up item leaves its size unmade";
    EXPECT_TRUE(seen.contains(QStringLiteral("4 7 %1 - - - - -").arg(uniformSize("4"))))
        << "another family's item is not this family's";
    // One row for each live size of the group. The count catches what the checks above would miss:
    // a size listed twice, or the deleted size 0 still listed.
    EXPECT_EQ(seen.size(),
              db().scalarNative(QStringLiteral("select count(*) from sizes where sizegroup = ? "
                                               "and deleted is null"),
                                {m_uniforms})
                  .toInt());
}

TEST_F(ItemFamilyTest, AFamilyIsFoundedByItsFirstRowAndKeepsItsKeyAsSizesComeAndGo)
{
    // The family is not stored yet, so its key cannot be known in advance; it is read back after
    // the save.
    frmItemEdit* editor = newFamily(QStringLiteral("Uniform"), {"1", "2"});
    ASSERT_NE(editor, nullptr);
    tick(editor, QStringLiteral("3"), true);
    tick(editor, QStringLiteral("3"), false); // never stored: writes nothing
    edit(editor, QStringLiteral("2"), "reorder", 4);
    // A scanned barcode goes to the size that is current at that moment, so size 2 has to be made
    // current before the scan.
    current(editor, QStringLiteral("2"));
    EXPECT_TRUE(codes(editor)->enabled()) << "a ticked size takes barcodes";
    codes(editor)->addotherscan(QString(), QStringLiteral("Tag"), QStringLiteral("200"), false);
    ok(editor);
    EXPECT_TRUE(WindowFactory::loadedOfKind(StockItemKind).isEmpty());
    // The row with the lowest id was inserted first. Its key is the family key, which the second
    // row and the founder itself both carry.
    const QString founder =
        db().scalarNative(QStringLiteral("select k from [item types] order by id limit 1"))
            .toString();
    EXPECT_EQ(familyRows(founder), QStringList({"1 10", "2 10"}));
    // Two rows in the whole table, deleted ones counted as well, which shows that size 3, ticked
    // and unticked before the save, left no trace.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [item types]")), 2);
    // Typing a reorder level for size 2 writes both of its figures, the blank minimum as 0. Size 1
    // had neither typed, so its level stays null.
    EXPECT_EQ(stored(itemOf(founder, "2"), QStringLiteral("reorderlevel")).toInt(), 4);
    EXPECT_EQ(stored(itemOf(founder, "2"), QStringLiteral("minimumreorder")).toInt(), 0);
    EXPECT_TRUE(stored(itemOf(founder, "1"), QStringLiteral("reorderlevel")).isNull());
    EXPECT_EQ(stored(itemOf(founder, "1"), QStringLiteral("sizegroup")).toString(), m_uniforms);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [item barcodes] where data = '200' and "
                                   "item = '") +
                    itemOf(founder, "2") + QStringLiteral("'")),
              1)
        << "scanned while size 2 was current";

    // Later: 1 given up, 4 taken on; the family keeps the founder's key.
    editor = openItem(itemOf(founder, "2"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->family(), founder);
    EXPECT_EQ(sizes(editor).currentRow(), sizeRow(editor, "2")) << "the opened item is current";
    EXPECT_EQ(shownCodes(editor), QStringList({"Tag=200"}));
    // Taken while the item is live, since itemOf no longer finds it once the save has marked it
    // deleted.
    const QString two = itemOf(founder, "2");
    tick(editor, QStringLiteral("2"), false);
    // Size 1 is the founder's own. Giving it up must not move the family to another key, or the
    // rows would lose each other.
    tick(editor, QStringLiteral("1"), false);
    tick(editor, QStringLiteral("4"), true);
    ok(editor);
    // Size 4 was ticked without a price, hence the 0. It is found under the founder's key although
    // the founder's row is deleted by now.
    EXPECT_EQ(familyRows(founder), QStringList({"4 0"}));
    EXPECT_FALSE(stored(two, QStringLiteral("deleted")).isNull());
    EXPECT_EQ(count(QStringLiteral("select count(*) from [item barcodes] where deleted is null")),
              0)
        << "a given-up size's barcodes go with it";
    EXPECT_EQ(count(QStringLiteral("select count(*) from sizes where deleted is not null")), 0)
        << "unticking leaves the size in its group";
}

TEST_F(ItemFamilyTest, UpAndDownExchangeListOrdersWithTheNeighbourAndAddGoesAfterTheHighest)
{
    // A group of its own with gaps in the list orders, 1, 5 and 9, so that an exchange of numbers
    // can be told from a renumbering to 1, 2, 3.
    db().execNative(QStringLiteral("insert into sizegroups (db, k, Description) values ('HQ', "
                                   "'HQ.belts', 'Belt lengths')"));
    const struct
    {
        const char* name;
        int order;
    } stored[] = {{"Short", 1}, {"Middle", 5}, {"Long", 9}};
    // The order number is also part of the size's key, so sorting by key further down gives the
    // sizes as they stood at the start.
    for (const auto& s : stored)
        db().execNative(
            QStringLiteral("insert into sizes (db, k, sizegroup, size, listorder) "
                           "values ('HQ', ?, 'HQ.belts', ?, ?)"),
            {QStringLiteral("HQ.s%1").arg(s.order), QString::fromLatin1(s.name), s.order});
    frmItemEdit* editor = openItem(QString(), m_folder);
    ASSERT_NE(editor, nullptr);
    retype(box(editor, "txtname"), QStringLiteral("Belt"));
    chooseGroup(editor, QStringLiteral("Belt lengths"));
    EXPECT_EQ(shownSizes(editor), QStringList({"Short", "Middle", "Long"}));
    auto* up = child<QPushButton>(editor, "cmdup");
    auto* down = child<QPushButton>(editor, "cmddown");
    // Reads the place from the editor's grid, not from the database, where nothing has changed
    // yet.
    const auto order = [&](const char* size) {
        return sizes(editor)
            .value(sizeRow(editor, QString::fromLatin1(size)), QStringLiteral("listorder"))
            .toInt();
    };

    current(editor, QStringLiteral("Long"));
    EXPECT_TRUE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled()) << "at the end";
    // Long (9) and Middle (5) swap their numbers, giving Short 1, Long 5, Middle 9. The moved size
    // stays current, so that repeated clicks go on moving it.
    up->click();
    EXPECT_EQ(shownSizes(editor), QStringList({"Short", "Long", "Middle"}));
    EXPECT_EQ(order("Long"), 5);
    EXPECT_EQ(order("Middle"), 9);
    EXPECT_EQ(sizes(editor).currentRow(), sizeRow(editor, "Long"));
    current(editor, QStringLiteral("Short"));
    EXPECT_FALSE(up->isEnabled()) << "at the top";
    // Short (1) swaps with Long (5), leaving Long 1, Short 5, Middle 9.
    down->click();
    EXPECT_EQ(shownSizes(editor), QStringList({"Long", "Short", "Middle"}));

    // Equal places are never exchanged.
    sizes(editor).setValue(sizeRow(editor, "Middle"), QStringLiteral("listorder"), 5);
    current(editor, QStringLiteral("Short"));
    // Short and Middle both hold 5 now, so a swap would change nothing; both must keep their
    // number.
    down->click();
    EXPECT_EQ(order("Short"), 5);
    EXPECT_EQ(order("Middle"), 5);

    // A removed size still counts for the next place.
    sizes(editor).setValue(sizeRow(editor, "Long"), QStringLiteral("listorder"), 7);
    // The places are now Short 5, Long 7 and Middle 3, which makes Long, about to be removed, the
    // highest.
    sizes(editor).setValue(sizeRow(editor, "Middle"), QStringLiteral("listorder"), 3);
    current(editor, QStringLiteral("Long"));
    // The answer is set before the click, because the confirmation opens and is answered while the
    // click is being handled.
    dialogs().answer(Dialogs::Ok);
    child<QPushButton>(editor, "cmdDelete")->click();
    EXPECT_TRUE(shownSizes(editor).contains(QStringLiteral("Long-")));
    child<QPushButton>(editor, "cmdAdd")->click();
    // The removed Long still counts with its 7, so the new size gets 7 + 1 = 8. Counting the
    // remaining sizes alone would give 5 + 1 = 6.
    EXPECT_EQ(order("New Size"), 8);
    EXPECT_EQ(shownSizes(editor).last(), QStringLiteral("New Size"));

    // Nothing of it is stored until OK; Cancel leaves the group as it was.
    child<QPushButton>(editor, "btnCancel")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(count(QStringLiteral("select count(*) from sizes where sizegroup = 'HQ.belts' and "
                                   "deleted is null")),
              3);
    // The stored places are still the original ones, although the list had swapped, planted,
    // removed and added sizes before Cancel.
    EXPECT_EQ(db().scalarNative(QStringLiteral("select group_concat(listorder) from sizes where "
                                               "sizegroup = 'HQ.belts' order by k"))
                  .toString(),
              QStringLiteral("1,5,9"));
}

TEST_F(ItemFamilyTest, SizesAreSharedByTheFamiliesOfAGroupAndOneInUseStays)
{
    family(QStringLiteral("HQ.u"), QStringLiteral("Uniform"), m_folder, {"1", "2"});
    // Made in size 2 alone, so the pants' single item, HQ.p.1, is in the size that Uniform also
    // uses.
    family(QStringLiteral("HQ.p"), QStringLiteral("Pants"), m_folder, {"2"});
    // Both families are put in the same group, which makes a size row common to them: a rename or
    // removal in one editor concerns the other.
    db().execNative(QStringLiteral("update [item types] set sizegroup = ?"), {m_uniforms});

    // A rename reaches the other family.
    frmItemEdit* uniform = openItem(QStringLiteral("HQ.u.1"));
    ASSERT_NE(uniform, nullptr);
    // The name belongs to the size row, not to the item, so saving it from the Uniform editor
    // changes what the Pants editor lists when it is opened.
    edit(uniform, QStringLiteral("1"), "desc", QStringLiteral("Junior"));
    ok(uniform);
    frmItemEdit* pants = openItem(QStringLiteral("HQ.p.1"));
    ASSERT_NE(pants, nullptr);
    EXPECT_TRUE(shownSizes(pants).contains(QStringLiteral("Junior")));

    // Size 2 is what Pants are made in: it stays, and the user is told why.
    uniform = openItem(QStringLiteral("HQ.u.1"));
    ASSERT_NE(uniform, nullptr);
    current(uniform, QStringLiteral("2"));
    // Cleared so that the count below covers just the message that this click brings up.
    dialogs().clear();
    child<QPushButton>(uniform, "cmdDelete")->click();
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Size In Use"));
    EXPECT_TRUE(dialogs().messages().first().text.contains(QStringLiteral("Pants")));
    // The refusal leaves the size unmarked; a struck-out size would show as "2-".
    EXPECT_FALSE(shownSizes(uniform).contains(QStringLiteral("2-")));

    // Size 3 is nobody's: it is marked, but nothing is written until a save.
    current(uniform, QStringLiteral("3"));
    dialogs().clear();
    dialogs().answer(Dialogs::Ok);
    child<QPushButton>(uniform, "cmdDelete")->click();
    EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Confirm Deletion"));
    EXPECT_TRUE(shownSizes(uniform).contains(QStringLiteral("3-")));
    // Answers the question that closing raises about unsaved changes. The removal of size 3 was a
    // mark in the list and goes with the window.
    dialogs().answer(Dialogs::No);
    uniform->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(count(QStringLiteral("select count(*) from sizes where deleted is not null")), 0);
    EXPECT_EQ(db().scalarNative(QStringLiteral("select size from sizes where k = ?"),
                                {uniformSize(QStringLiteral("Junior"))})
                  .toString(),
              QStringLiteral("Junior"));
    child<QPushButton>(pants, "btnCancel")->click();
}

TEST_F(ItemFamilyTest, ANewSizeKeepsItsBarcodesAndAFamilyNeedsItsGroup)
{
    frmItemEdit* editor = openItem(QString(), m_folder);
    ASSERT_NE(editor, nullptr);
    retype(box(editor, "txtname"), QStringLiteral("Headguard"));
    // Sizes belong to a group, so there is nothing to add one to until a group is chosen. The
    // tooltip of OK tells the user what is still lacking, first the group and later a ticked size.
    EXPECT_FALSE(child<QPushButton>(editor, "cmdAdd")->isEnabled()) << "no size group yet";
    EXPECT_FALSE(child<QPushButton>(editor, "btnOK")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(editor, "btnOK")->toolTip().contains("Size Group"));
    chooseGroup(editor, QStringLiteral("Uniforms"));
    addSize(editor, QStringLiteral("XL"));
    EXPECT_FALSE(child<QPushButton>(editor, "btnOK")->isEnabled()) << "nothing ticked";
    EXPECT_TRUE(child<QPushButton>(editor, "btnOK")->toolTip().contains("Tick a size"));
    tick(editor, QStringLiteral("XL"), true);
    current(editor, QStringLiteral("XL"));
    EXPECT_TRUE(codes(editor)->enabled());
    // At this point neither the size XL nor its item is stored. The barcode has to wait in the
    // editor until the save has given both their keys.
    codes(editor)->addotherscan(QString(), QStringLiteral("XL tag"), QStringLiteral("991"), false);
    ok(editor);
    ASSERT_TRUE(WindowFactory::loadedOfKind(StockItemKind).isEmpty());
    const QString size = uniformSize(QStringLiteral("XL"));
    EXPECT_EQ(db().scalarNative(QStringLiteral("select sizegroup from sizes where k = ?"), {size})
                  .toString(),
              m_uniforms);
    // Follows the chain the save had to build: the group on the size, the size on the item, the
    // item on the barcode.
    const QString item =
        db().scalarNative(QStringLiteral("select k from [item types] where size = ?"), {size})
            .toString();
    EXPECT_EQ(db().scalarNative(QStringLiteral("select item from [item barcodes] where data = "
                                               "'991'"))
                  .toString(),
              item);
    // Without this the comparison above could pass with two empty strings, if neither the item nor
    // the barcode had been stored.
    EXPECT_FALSE(item.isEmpty());
}

TEST_F(ItemFamilyTest, AnotherSizeOfAnOpenFamilyBringsThatEditorForwardWithTheSizeCurrent)
{
    family(QStringLiteral("HQ.u"), QStringLiteral("Uniform"), m_folder, {"1", "2", "3"});
    db().execNative(QStringLiteral("update [item types] set sizegroup = ?"), {m_uniforms});
    frmItemEdit* editor = openItem(QStringLiteral("HQ.u.1"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(sizes(editor).currentRow(), sizeRow(editor, "1"));
    // Minimised so that bringing the window forward can be seen: it must be restored, not merely
    // found.
    editor->showMinimized();
    Routines::openstockitem(QStringLiteral("HQ.u.3"), QString());
    QCoreApplication::processEvents();
    // Exactly the one window: asking for size 3 opens no second editor, which could otherwise save
    // the same family over the first.
    EXPECT_EQ(WindowFactory::loadedOfKind(StockItemKind), QList<QWidget*>({editor}));
    EXPECT_FALSE(editor->isMinimized());
    EXPECT_EQ(sizes(editor).currentRow(), sizeRow(editor, "3"));
    // The reuse key is the family's key. It stays HQ.u.1 although the item asked for was HQ.u.3,
    // and that is how any size finds the same window.
    EXPECT_EQ(editor->reuseKey(), QStringLiteral("HQ.u.1"));
}

TEST_F(ItemFamilyTest, ASizesPricesAndReorderFiguresAreSavedAsShownOrNamedWithNothingSaved)
{
    // Each case types one text into one cell. A non-empty "shown" means it is accepted, and
    // "field" and "stored" tell where it lands; an empty one means the save is refused. 12.505
    // must be stored as the 12.50 on show, not at the precision typed. A comma is taken as a
    // thousands separator in 1,200.00 but refused in 12,50. For reorder figures 9,999,999 is the
    // last number accepted and 10000000 the first refused.
    const struct
    {
        const char* key;
        const char* caption;
        const char* typed;
        const char* shown; // "" when refused
        const char* field;
        double stored;
    } cases[] = {
        {"buy", "Default Buy", "12.505", "$12.50", "default buy", 12.5},
        {"sell", "Sell", "1,200.00", "$1,200.00", "default sell", 1200},
        {"buy", "Default Buy", "+5", "", "", 0},
        {"buy", "Default Buy", "12,50", "", "", 0},
        {"sell", "Sell", "abc", "", "", 0},
        {"sell", "Sell", "1e3", "", "", 0},
        // Reorder figures are whole units, up to what the single item's boxes take.
        {"reorder", "Reorder", "12", "12", "reorderlevel", 12},
        {"minorder", "Number", "0", "0", "minimumreorder", 0},
        {"minorder", "Number", "9,999,999", "9999999", "minimumreorder", 9999999},
        {"reorder", "Reorder", "-1", "", "", 0},
        {"minorder", "Number", "abc", "", "", 0},
        {"reorder", "Reorder", "2.5", "", "", 0},
        {"reorder", "Reorder", "10000000", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.typed);
        // Each case starts without items, so that the queries below need no key: a saved family is
        // the single row in the table.
        db().execNative(QStringLiteral("delete from [item types]"));
        dialogs().clear();
        QPointer<frmItemEdit> editor = newFamily(QStringLiteral("Gi"), {QStringLiteral("1")});
        ASSERT_TRUE(editor);
        const int row = sizeRow(editor, QStringLiteral("1"));
        typeIntoCell(*editor->sizeList(), row, QLatin1String(c.key), QLatin1String(c.typed));
        // Read before OK, since a successful save destroys the editor and its list.
        const QString shown = shownInCell(*editor->sizeList(), row, QLatin1String(c.key));
        ok(editor);
        if (*c.shown) {
            EXPECT_EQ(shown, QLatin1String(c.shown));
            EXPECT_TRUE(dialogs().messages().isEmpty());
            EXPECT_TRUE(editor.isNull());
            EXPECT_DOUBLE_EQ(
                db().scalarNative(
                        QStringLiteral("select [%1] from [item types]").arg(QLatin1String(c.field)))
                    .toDouble(),
                c.stored);
            continue;
        }
        // A refused entry stays in the cell exactly as typed, where the user can correct it.
        EXPECT_EQ(shown, QLatin1String(c.typed)) << "never dressed as a number";
        ASSERT_EQ(dialogs().messages().size(), 1);
        // The message names the column by its caption and counts rows from 1, while the grid
        // counts from 0.
        EXPECT_TRUE(dialogs().messages().first().text.startsWith(
            QStringLiteral("\"%1\" in row %2 holds").arg(QLatin1String(c.caption)).arg(row + 1)))
            << dialogs().messages().first().text.toStdString();
        // The name, the group and the good default price of 10 were valid, yet nothing is stored:
        // one bad cell holds back the whole family.
        EXPECT_EQ(count(QStringLiteral("select count(*) from [item types]")), 0);
        ASSERT_FALSE(editor.isNull());
        child<QPushButton>(editor, "btnCancel")->click();
        QCoreApplication::processEvents();
    }
}

TEST_F(ItemFamilyTest, AFamilySaveThatFailsAtAnyStatementLeavesEverythingAsItWas)
{
    family(QStringLiteral("HQ.u"), QStringLiteral("Uniform"), m_folder, {"1", "2"});
    // The price must not be null for the snapshot: in SQL, joining a null with || gives null, and
    // group_concat then skips the whole item. The ifnull calls in the snapshot guard the other
    // nullable columns in the same way.
    db().execNative(QStringLiteral("update [item types] set sizegroup = ?, [default buy] = 10"),
                    {m_uniforms});
    // Three pieces in stock, so that a changed buy price also has ledger lines to write within the
    // same save.
    receive(QStringLiteral("HQ.u.1"), 3);
    // Everything the save may touch, as text: items and sizes with their contents, barcodes and
    // ledger by their number of rows.
    const auto snapshot = [&] {
        QStringList rows;
        for (const char* sql :
             {"select group_concat(k || ':' || ifnull(deleted, '') || ':' || [default buy] || "
              "':' || ifnull(family, ''), ',') from [item types]",
              "select group_concat(k || ':' || size || ':' || listorder || ':' || "
              "ifnull(deleted, ''), ',') from sizes",
              "select count(*) from [item barcodes]", "select count(*) from ledger"})
            rows << db().scalarNative(QString::fromLatin1(sql)).toString();
        return rows;
    };
    const QStringList before = snapshot();
    QPointer<frmItemEdit> editor = openItem(QStringLiteral("HQ.u.1"));
    ASSERT_TRUE(editor);
    // The edits together make the save do each kind of work: a new price with its revaluation, a
    // renamed size, an item given up, a new size, its item and a barcode.
    edit(editor, QStringLiteral("1"), "buy", 12.0);
    edit(editor, QStringLiteral("2"), "desc", QStringLiteral("Two"));
    // The size goes by its new name from here on, because tick looks up what the list displays.
    tick(editor, QStringLiteral("Two"), false);
    addSize(editor, QStringLiteral("XL"));
    tick(editor, QStringLiteral("XL"), true);
    current(editor, QStringLiteral("XL"));
    codes(editor)->addotherscan(QString(), QStringLiteral("XL tag"), QStringLiteral("991"), false);
    // The same editor saves again and again, with another statement failing each time. After each
    // failure the database must equal the first snapshot and the editor must still know its
    // family, or the next try would start from a false state.
    const int failed = saveFailingEachStatement(editor, [&] {
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(editor->family(), QStringLiteral("HQ.u.1"));
    });
    // Guards against a run in which hardly anything was made to fail, which would leave the checks
    // in the callback without effect.
    EXPECT_GT(failed, 5);
    ASSERT_TRUE(editor.isNull()) << "the save never got through";
    // The final save went through in full. Size Two is absent because its item was given up, and
    // XL has no price.
    EXPECT_EQ(familyRows(QStringLiteral("HQ.u.1")), QStringList({"1 12", "XL 0"}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from [item barcodes] where data = '991' and "
                                   "item = '") +
                    itemOf(QStringLiteral("HQ.u.1"), QStringLiteral("XL")) + QStringLiteral("'")),
              1);
    // Three pieces at 12 instead of 10 are worth 3 × 2 = 6 more, booked once on each side. Failed
    // attempts must not have left further lines.
    EXPECT_EQ(ledgerRows(), QStringList({"#6 -6.00 Item Cost Change", "#2 6.00 Item Cost Change"}));
    // One row despite the repeated saves, so no failed attempt left a size behind.
    EXPECT_EQ(db().scalarNative(QStringLiteral("select count(*) from sizes where size = 'XL' "
                                               "and sizegroup = ?"),
                                {m_uniforms})
                  .toInt(),
              1);
}

// Saved without closing, so that every statement after the commit is the save's own reading.
TEST_F(ItemFamilyTest, AnItemOrFamilySavedIsToldAsSavedWhenItCannotBeReadAgain)
{
    // A single item and a family are tried side by side, as they read themselves back separately
    // and report it in different words.
    item({.k = QStringLiteral("HQ.gi"),
          .name = QStringLiteral("Gi"),
          .parent = m_folder,
          .buy = 10.0});
    family(QStringLiteral("HQ.u"), QStringLiteral("Uniform"), m_folder, {"1", "2"});
    // The condition keeps the group off the single item, which has no family and must still open
    // as a single item.
    db().execNative(QStringLiteral("update [item types] set sizegroup = ? where family is not null"),
                    {m_uniforms});
    const struct
    {
        const char* what;
        QString key;
        std::function<void(frmItemEdit*)> edit;
        const char* told;
    } cases[] = {
        {"an item's cost", QStringLiteral("HQ.gi"),
         [](frmItemEdit* editor) { retype(box(editor, "txtbuy"), QStringLiteral("12")); },
         "The item was saved, but the item as stored could not be read again"},
        {"a family's size cost", QStringLiteral("HQ.u.1"),
         [](frmItemEdit* editor) { edit(editor, QStringLiteral("1"), "buy", 12.0); },
         "The item family was saved, but its sizes as stored could not be read again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives outside the callbacks because each reset closes the last editor and opens another,
        // which the next save then uses.
        QPointer<frmItemEdit> editor;
        bool toldOnce = false;
        // Each round calls reset and save with one statement failing. The callbacks share the
        // editor and toldOnce by reference, so both must outlive the call.
        const int afterCommit = failEachStatementAfterTheCommit(
            db(), dialogs(),
            {.reset =
                 [&] {
                     // An editor left from the round before is closed without saving. The stored
                     // price then goes back to 10, so that the same edit is a real change again.
                     if (editor) {
                         dialogs().answer(Dialogs::No);
                         editor->close();
                     }
                     QCoreApplication::processEvents();
                     db().execNative("update [item types] set [default buy] = 10");
                     editor = openItem(c.key);
                     ASSERT_TRUE(editor);
                     c.edit(editor);
                 },
             .save = [&] { EventGuard::run([&] { editor->dosave(); }); },
             .stored =
                 [&] {
                     // The prices as stored, which show whether the change to 12 was committed
                     // even though something failed afterwards.
                     return db()
                         .scalarNative("select group_concat([default buy]) from [item types]")
                         .toString();
                 },
             .expectShown =
                 [&] {
                     // Collected over all rounds, since a failing statement need not belong to the
                     // editor's own reading and may be reported differently. One round with the
                     // expected text is enough.
                     for (const Dialogs::Message& message : dialogs().messages())
                         toldOnce = toldOnce || message.text.startsWith(QLatin1String(c.told));
                 },
             .toldWhenUnread = true});
        EXPECT_GE(afterCommit, 1) << "a statement after the commit was failed";
        EXPECT_TRUE(toldOnce) << "its own reading failed once";
        if (editor) {
            dialogs().answer(Dialogs::No);
            editor->close();
            QCoreApplication::processEvents();
        }
    }
}

TEST_F(ItemFamilyTest, ASizeSavesWhatWasChangedHereAndRevaluesOnlyAPriceReallyChangedOnALiveRow)
{
    // Five situations for the same editor. "elsewhere" is run by a second connection after the
    // editor has read its figures. A price changed elsewhere blocks the save if that price was
    // edited here too; a sell price edited beside it is saved and leaves the other's 11 alone. A
    // row deleted elsewhere blocks the save in any case.
    const struct
    {
        const char* what;
        const char* elsewhere; // "" none
        const char* cell;
        double typed;
        const char* said;   // how the refusal starts; "" saved
        QStringList booked; // the ledger afterwards
        double buy;         // of size 1 afterwards
    } cases[] = {
        {"a buy price",
         "",
         "buy",
         12.0,
         "",
         {"#6 -6.00 Item Cost Change", "#2 6.00 Item Cost Change"},
         12.0},
        {"a sell price beside a buy price changed elsewhere",
         "update [item types] set [default buy] = 11 where k = 'HQ.u.1'",
         "sell",
         55.0,
         "",
         {},
         11.0},
        {"a buy price changed elsewhere too",
         "update [item types] set [default buy] = 11 where k = 'HQ.u.1'",
         "buy",
         12.0,
         "The item \"Uniform\" in size 1 was changed elsewhere since it was shown here: its "
         "Default Buy Price is no longer what was shown",
         {},
         11.0},
        {"the item given up elsewhere",
         "update [item types] set deleted = 46000 where k = 'HQ.u.1'",
         "buy",
         12.0,
         "The item \"Uniform\" in size 1 was deleted elsewhere",
         {},
         10.0},
        {"the size deleted elsewhere",
         "update sizes set deleted = 46000 where k = (select size from [item types] where k = "
         "'HQ.u.1')",
         "buy",
         12.0,
         "The size \"1\" was deleted elsewhere",
         {},
         10.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database, so items, ledger and deletion marks are reset each time;
        // the last case deletes a size that the others need.
        db().execNative(QStringLiteral("delete from [item types]"));
        db().execNative(QStringLiteral("delete from ledger"));
        db().execNative(QStringLiteral("update sizes set deleted = null"));
        family(QStringLiteral("HQ.u"), QStringLiteral("Uniform"), m_folder, {"1", "2"});
        db().execNative(QStringLiteral("update [item types] set sizegroup = ?, [default buy] = 10"),
                        {m_uniforms});
        // With 3 in stock, going from 10 to 12 books 3 × 2 = 6. The cases that do not change the
        // price here must book nothing.
        receive(QStringLiteral("HQ.u.1"), 3);
        dialogs().clear();
        QPointer<frmItemEdit> editor = openItem(QStringLiteral("HQ.u.1"));
        ASSERT_TRUE(editor);
        // Has to come after the editor is opened and before the save, so that the editor still
        // shows the old values. A separate connection stands for another user.
        if (*c.elsewhere) {
            Db::Connection other;
            other.open(db().connectionString());
            other.execNative(QString::fromLatin1(c.elsewhere));
        }
        edit(editor, QStringLiteral("1"), c.cell, c.typed);
        ok(editor);

        if (*c.said) {
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Changed Elsewhere"));
            EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Warning);
            EXPECT_TRUE(dialogs().messages().first().text.startsWith(QLatin1String(c.said)))
                << dialogs().messages().first().text.toStdString();
            ASSERT_TRUE(editor);
            // After the refusal the editor shows the stored values and has nothing left to save,
            // so Cancel closes it without a question.
            EXPECT_FALSE(editor->changed()) << "what is stored shows";
            child<QPushButton>(editor, "btnCancel")->click();
            QCoreApplication::processEvents();
        } else {
            EXPECT_TRUE(dialogs().messages().isEmpty())
                << dialogs().messages().value(0).text.toStdString();
            EXPECT_TRUE(editor.isNull());
        }
        EXPECT_EQ(ledgerRows(), c.booked);
        // The ledger must balance whatever the outcome. The sum over no rows is null, which ifnull
        // turns into 0 for the cases that book nothing.
        EXPECT_EQ(db().scalarNative(QStringLiteral("select printf('%.2f', ifnull(sum(amt), 0)) "
                                                   "from ledger"))
                      .toString(),
                  QStringLiteral("0.00"));
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("HQ.u.1"), QStringLiteral("default buy")).toDouble(),
                         c.buy);
    }
}

TEST_F(ItemFamilyTest, ASizeDeletedOrRenamedInAnotherFamilysEditorIsNamedWhenThisOneSavesIt)
{
    family(QStringLiteral("HQ.u"), QStringLiteral("Uniform"), m_folder, {"1"});
    family(QStringLiteral("HQ.p"), QStringLiteral("Pants"), m_folder, {"1"});
    db().execNative(QStringLiteral("update [item types] set sizegroup = ?"), {m_uniforms});
    // The key is kept now, because the size is renamed twice below and can then no longer be found
    // as "3".
    const QString three = uniformSize(QStringLiteral("3"));
    QPointer<frmItemEdit> uniform = openItem(QStringLiteral("HQ.u.1"));
    ASSERT_TRUE(uniform);
    // What the other family's editor saves while this one is open.
    const auto inPants = [&](const std::function<void(frmItemEdit*)>& change) {
        QPointer<frmItemEdit> pants = openItem(QStringLiteral("HQ.p.1"));
        ASSERT_TRUE(pants);
        change(pants);
        ok(pants);
        ASSERT_TRUE(pants.isNull()) << dialogs().messages().value(0).text.toStdString();
    };
    // Checks a refused save of a family that already exists: one message, the editor reloaded and
    // without changes, and the family still made in size 1 alone.
    const auto refused = [&](const char* said) {
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Changed Elsewhere"));
        EXPECT_TRUE(dialogs().messages().first().text.startsWith(QLatin1String(said)))
            << dialogs().messages().first().text.toStdString();
        ASSERT_TRUE(uniform);
        EXPECT_FALSE(uniform->changed());
        EXPECT_EQ(familyRows(QStringLiteral("HQ.u.1")), QStringList({"1 0"}));
    };

    // Size 4, which neither family is made in, deleted there; made in here.
    inPants([&](frmItemEdit* pants) {
        current(pants, QStringLiteral("4"));
        dialogs().answer(Dialogs::Ok);
        child<QPushButton>(pants, "cmdDelete")->click();
        edit(pants, QStringLiteral("3"), "desc", QStringLiteral("Junior"));
    });
    dialogs().clear();
    // The Uniform editor still lists size 4, since it has not read again since Pants removed it.
    // The refused save makes it reload, which also brings in the rename of 3 to Junior.
    tick(uniform, QStringLiteral("4"), true);
    ok(uniform);
    refused("The size \"4\" was deleted elsewhere");
    EXPECT_FALSE(shownSizes(uniform).contains(QStringLiteral("4"))) << "as stored";
    EXPECT_TRUE(shownSizes(uniform).contains(QStringLiteral("Junior")));

    // Size 3 renamed there, and here.
    inPants([&](frmItemEdit* pants) {
        edit(pants, QStringLiteral("Junior"), "desc", QStringLiteral("Kids"));
    });
    dialogs().clear();
    // Both editors start from "Junior". Kids was saved first, so Senior is refused and the stored
    // name stays Kids.
    edit(uniform, QStringLiteral("Junior"), "desc", QStringLiteral("Senior"));
    ok(uniform);
    refused("The size \"Junior\" was changed elsewhere since it was shown here: its Description "
            "is no longer what was shown");
    EXPECT_EQ(
        db().scalarNative(QStringLiteral("select size from sizes where k = ?"), {three}).toString(),
        QStringLiteral("Kids"));
    EXPECT_TRUE(shownSizes(uniform).contains(QStringLiteral("Kids")));
    child<QPushButton>(uniform, "btnCancel")->click();
    QCoreApplication::processEvents();

    // A new family made in a size deleted there: nothing of it is stored, and what was typed
    // for it stays to be saved again.
    QPointer<frmItemEdit> belt = newFamily(QStringLiteral("Belt"), {QStringLiteral("5")});
    ASSERT_TRUE(belt);
    inPants([&](frmItemEdit* pants) {
        current(pants, QStringLiteral("5"));
        dialogs().answer(Dialogs::Ok);
        child<QPushButton>(pants, "cmdDelete")->click();
    });
    dialogs().clear();
    ok(belt);
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages().first().text.startsWith(
        QStringLiteral("The size \"5\" was deleted elsewhere")))
        << dialogs().messages().first().text.toStdString();
    ASSERT_TRUE(belt);
    // Unlike a stored family, a new one has nothing to reload, so the typed name must survive and
    // the editor must still count as changed. The removed size leaves the list, and the family key
    // stays empty because no first row was stored.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [item types] where name = 'Belt'")), 0);
    EXPECT_FALSE(shownSizes(belt).contains(QStringLiteral("5")));
    EXPECT_EQ(box(belt, "txtname")->text(), QStringLiteral("Belt"));
    EXPECT_TRUE(belt->changed());
    EXPECT_TRUE(belt->family().isEmpty());
    dialogs().answer(Dialogs::No);
    belt->close();
}

TEST_F(ItemFamilyTest, ASizesReorderFiguresAreWrittenOnlyWhenTypedAndThenBothByTheRule)
{
    family(QStringLiteral("HQ.u"), QStringLiteral("Uniform"), m_folder, {"1", "2"});
    db().execNative(QStringLiteral("update [item types] set sizegroup = ?"), {m_uniforms});
    // Size 1 gets a level but keeps a null minimum, a half-filled pair that the save must not
    // complete unasked.
    db().execNative(QStringLiteral("update [item types] set reorderlevel = 2 where k = 'HQ.u.1'"));
    QPointer<frmItemEdit> editor = openItem(QStringLiteral("HQ.u.1"));
    ASSERT_TRUE(editor);
    // In size 1 just the sell price is touched. In size 2 one reorder figure is typed, which
    // brings both figures of that row into the save.
    edit(editor, QStringLiteral("1"), "sell", 60.0);
    edit(editor, QStringLiteral("2"), "reorder", 3);
    ok(editor);
    EXPECT_TRUE(editor.isNull()) << dialogs().messages().value(0).text.toStdString();
    // Level, minimum and sell price in one text, with a null shown as "-" so that it differs from
    // a written 0.
    const auto figures = [&](const char* key) {
        return db()
            .scalarNative(QStringLiteral("select ifnull(reorderlevel, '-') || '|' || "
                                         "ifnull(minimumreorder, '-') || '|' || [default sell] "
                                         "from [item types] where k = ?"),
                          {QString::fromLatin1(key)})
            .toString();
    };
    // Size 1 keeps 2 and null while its sell price goes to 60. Size 2 gets the typed 3, and its
    // blank minimum is written as 0.
    EXPECT_EQ(figures("HQ.u.1"), QStringLiteral("2|-|60.0")) << "figures not typed stay";
    EXPECT_EQ(figures("HQ.u.2"), QStringLiteral("3|0|50.0")) << "a blank one beside a figure";
}
