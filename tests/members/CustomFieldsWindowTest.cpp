// The Custom Fields page of open member windows: the field menu as the selection's look sets
// it, marks re-evaluated after edits, mandatory changes shown in every window, the add-field
// dialog, renames in place, deletion that leaves no marks behind and values saved with the
// member.
#include "core/DBCalls.h"
#include "core/ui/StartupHooks.h"
#include "members/customfieldmarks.h"
#include "members/customfields.h"
#include "members/fieldhandler.h"
#include "members/ui/CustomFieldWindows.h"
#include "members/ui/CustomFieldsTab.h"
#include "members/ui/FieldLabels.h"
#include "members/ui/MembersWindows.h"
#include "members/ui/dlgAddCustomField.h"
#include "menus/ui/menusRecord.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/members/OwedRows.h"
#include "tests/members/StudentWindowFixture.h"
#include "tests/support/FailingStatements.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

using namespace customfields;

// Windows for Ann and Ben stay open side by side on one database, so a test can act in one and
// look at the other. Helpers drive the Custom Fields page through its menu and the grid's editor
// entry point; stored() and the other queries then show what reached the tables. Ben has values
// for both fields and Ann has none, which is why the same command often marks them differently.
class CustomFieldsWindowTest : public StudentWindowTest
{
protected:
    void SetUp() override
    {
        StudentWindowTest::SetUp();
        // Done before the windows are opened, so that they come up with the custom field support
        // in place.
        Members::registerCustomFields();
        db().execNative(QStringLiteral(
            "INSERT INTO members (db, k, [Membership Number], [Given Names], Surname, Family, "
            "active) VALUES ('HQ','HQ.m2','1043','Ben','Ode','HQ.f1',1)"));
        db().execNative(QStringLiteral("INSERT INTO [meta-field] (db, metak, type, name) VALUES "
                                       "('HQ','HQ.t',1,'Nickname'), ('HQ','HQ.y',3,'Insured')"));
        // Ben has a nickname and is insured; Ann has neither.
        db().execNative(QStringLiteral("INSERT INTO [meta-data] (memberk, metak, value) VALUES "
                                       "('HQ.m2','HQ.t','Benny'), ('HQ.m2','HQ.y','Y')"));
        // Read before the windows open, as their rows are marked from this list.
        fieldhandler::loadmandatory();
        ann = open(annKey());
        ben = open(QStringLiteral("HQ.m2"));
        // A fatal failure in SetUp keeps the test body from running, so tests may use both
        // pointers unchecked.
        ASSERT_TRUE(ann && ben);
    }
    void TearDown() override
    {
        // The field menu's handler is set outside the fixture and would outlive this test, so it
        // is emptied here.
        menus::setFieldHandler({});
        StudentWindowTest::TearDown();
    }

    static Grid& fields(frmStudent* window) { return window->customfields()->grid(); }
    // Returns -1 quietly, unlike its namesake in the test without a window, because some tests
    // check that a field is not listed.
    static int rowOf(frmStudent* window, const QString& name)
    {
        Grid& grid = fields(window);
        for (int row = 0; row < grid.rowCount(); ++row) {
            if (grid.text(row, kNameKey) == name)
                return row;
        }
        return -1;
    }
    // "bold" and "red" as the Field cell shows them.
    static QString look(frmStudent* window, const QString& name)
    {
        // Gives one of "black", "red", "bold black" or "bold red". Bold stands for mandatory;
        // "black" just means not red.
        const Grid& grid = fields(window);
        const int row = rowOf(window, name);
        return QStringLiteral("%1%2").arg(fieldhandler::isBold(grid, row) ? "bold " : "",
                                          fieldhandler::isRed(grid, row) ? "red" : "black");
    }
    static void select(frmStudent* window, const QStringList& names)
    {
        Grid& grid = fields(window);
        // The old selection goes first, so the names given are the whole selection and an empty
        // list leaves nothing selected.
        grid.clearSelection();
        for (const QString& name : names)
            grid.setRowSelected(rowOf(window, name), true);
    }
    // Chooses a menu item as the right click would, the menu prepared from the selection.
    static void choose(frmStudent* window, const char* key)
    {
        CustomFieldsTab* tab = window->customfields();
        // Must come before the command: it sets the enabled and ticked states from the current
        // selection, and the menu handed to doFieldMenu would otherwise still describe the
        // previous one.
        tab->preparemenu();
        menus::doFieldMenu(tab->menu().indexOfKey(QLatin1String(key)), tab->menu(), tab->grid());
    }
    // An edit of a cell as the grid's editor makes it.
    static void edit(frmStudent* window, const QString& name, int column, const QVariant& value)
    {
        Grid& grid = fields(window);
        GridNode* node = grid.nodeAt(rowOf(window, name));
        // The last argument tells the grid that a check state was written instead of a cell value,
        // and it is worked out from the type of the variant.
        grid.editorWrote(node, column, value, value.typeId() == qMetaTypeId<Qt::CheckState>());
    }
    QString stored(const QString& member, const QString& field)
    {
        const QVariant value = db().scalarNative(
            QStringLiteral("SELECT coalesce(value, '<null>') FROM [meta-data] WHERE memberk = ? "
                           "AND metak = ? AND deleted IS NULL"),
            {member, field});
        return value.isNull() ? QStringLiteral("<none>") : value.toString();
    }

    // Every value row of Nickname: member|value|stamped.
    QStringList nicknameRows()
    {
        // Keeps stamped rows in, with 0 or 1 as the third part, as in "HQ.m2|Benny|0". Comparing
        // two such lists shows any row that was changed, added or stamped between them.
        const auto rs = db().openNative(QStringLiteral(
            "SELECT memberk, coalesce(value, '<null>'), deleted IS NOT NULL FROM [meta-data] "
            "WHERE metak = 'HQ.t' ORDER BY 1, 3"));
        QStringList out;
        for (; !rs->eof(); rs->moveNext())
            out << QStringLiteral("%1|%2|%3")
                       .arg(rs->value(0).toString(), rs->value(1).toString(),
                            rs->value(2).toString());
        return out;
    }

    frmStudent* ann = nullptr;
    frmStudent* ben = nullptr;
};

TEST_F(CustomFieldsWindowTest, TheMenuFollowsTheSelectionsLook)
{
    // Reads the menu as it stands, so preparemenu has to be called first. An item without a suffix
    // is enabled and not ticked.
    const auto state = [&](frmStudent* window) {
        PopupMenu& menu = window->customfields()->menu();
        QStringList items;
        for (const char* key : {"newfield", "clearfield", "mandatory", "requested", "delfield"}) {
            const int index = menu.indexOfKey(QLatin1String(key));
            items << QStringLiteral("%1%2%3").arg(QLatin1String(key),
                                                  menu.isEnabled(index) ? "" : " off",
                                                  menu.isChecked(index) ? " ticked" : "");
        }
        return items.join(QLatin1String(", "));
    };
    // With nothing selected only New Field can be used, since the other commands act on selected
    // rows.
    fields(ann).clearSelection();
    ann->customfields()->preparemenu();
    EXPECT_EQ(state(ann), "newfield, clearfield off, mandatory off, requested off, delfield off");

    select(ann, {"Nickname"});
    choose(ann, "mandatory");
    // Ann's Nickname is empty, so making it mandatory has already turned it red, and the Requested
    // tick follows red. This second command is turned down, as
    // ARequestOfAnEmptyMandatoryFieldCannotBeWithdrawn shows, and the tick remains.
    choose(ann, "requested");
    ann->customfields()->preparemenu();
    EXPECT_EQ(state(ann), "newfield, clearfield, mandatory ticked, requested ticked, delfield");
    // One of two selected rows lacks the marks: neither item is ticked.
    select(ann, {"Nickname", "Insured"});
    ann->customfields()->preparemenu();
    EXPECT_EQ(state(ann), "newfield, clearfield, mandatory, requested, delfield");
}

TEST_F(CustomFieldsWindowTest, TheMandatoryCommandTurnsEachSelectedRowAroundInEveryWindow)
{
    // Run from Ben's window, where the field is filled: he gets bold alone, while Ann, without a
    // value, also gets red and an owed row.
    select(ben, {"Nickname"});
    choose(ben, "mandatory");
    EXPECT_EQ(look(ben, "Nickname"), "bold black");
    EXPECT_EQ(look(ann, "Nickname"), "bold red");
    EXPECT_EQ(owedRows(db()), QStringList({"HQ.m1 Nickname 2"}));

    // One mandatory and one not: each turns to the opposite of its own state.
    select(ann, {"Nickname", "Insured"});
    // Nickname is mandatory and Insured is not, so one command removes the first and adds the
    // second. The list in memory ends with one entry, HQ.y, and Ann's owed row changes from
    // Nickname to Insured.
    choose(ann, "mandatory");
    EXPECT_EQ(look(ann, "Nickname"), "black");
    EXPECT_EQ(look(ann, "Insured"), "bold red");
    EXPECT_EQ(look(ben, "Nickname"), "black");
    EXPECT_EQ(look(ben, "Insured"), "bold black");
    ASSERT_EQ(fieldhandler::gMandatory().size(), 1);
    EXPECT_EQ(fieldhandler::gMandatory().first().fieldk, "HQ.y");
    EXPECT_EQ(owedRows(db()), QStringList({"HQ.m1 Insured 2"}));

    // A window loaded later marks it from the stored rows.
    int tab = 0;
    // Loads Ann into Ben's window. The same row goes from bold black to bold red because the marks
    // belong to the member shown, not to the window.
    ben->set_student(annKey(), QString(), tab, QString());
    EXPECT_EQ(look(ben, "Insured"), "bold red");
}

TEST_F(CustomFieldsWindowTest, ARightClickShowsTheMenuAndRunsTheChoice)
{
    // The page has to be the current one, so that the cell has a place on screen to click.
    ann->selecttab(frmStudent::Custom);
    select(ann, {"Insured"});
    Grid& grid = fields(ann);
    GridView* list = ann->customfields()->list();
    const QModelIndex cell = grid.itemModel()->indexOfRow(rowOf(ann, "Insured"), kFieldColumn);
    QStringList shown;
    // The popup runs its own event loop inside the click below, so the code that drives it is
    // queued beforehand and runs while the menu is open. If no popup appears, shown stays empty
    // and the comparison fails.
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
            return;
        for (QAction* action : popup->actions()) {
            if (action->isSeparator())
                continue;
            shown << action->text() + (action->isEnabled() ? "" : " off") +
                         (action->isChecked() ? " ticked" : "");
            // Makes the item active without triggering it; the Return key sent afterwards chooses
            // it.
            if (action->text() == QLatin1String("&Mandatory"))
                popup->setActiveAction(action);
        }
        QTest::keyClick(popup, Qt::Key_Return);
        // Closes any popup still open, since the mouse click would not return while one is showing
        // and the test would hang.
        while (QWidget* open = QApplication::activePopupWidget())
            open->close();
    });
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualRect(cell).center());
    // No suffixes are expected: with one unmarked row selected, all items are enabled and neither
    // mark is ticked.
    EXPECT_EQ(shown, QStringList({"&New Field...", "&Clear Field", "&Mandatory", "&Requested",
                                  "&Delete Field"}));
    EXPECT_EQ(look(ann, "Insured"), "bold red");
    EXPECT_EQ(look(ben, "Insured"), "bold black");
    // The right click leaves the selection as it was.
    EXPECT_EQ(grid.selectedCount(), 1);
}

TEST_F(CustomFieldsWindowTest, EditsReMarkTheRowByItsKind)
{
    select(ann, {"Nickname", "Insured"});
    // Makes both fields mandatory while Ann has no values, so both rows start bold red.
    choose(ann, "mandatory");
    ann->selecttab(frmStudent::Custom);

    edit(ann, "Insured", kValueColumn, QVariant::fromValue(Qt::Checked));
    EXPECT_EQ(look(ann, "Insured"), "bold black");
    edit(ann, "Insured", kValueColumn, QVariant::fromValue(Qt::PartiallyChecked));
    EXPECT_EQ(look(ann, "Insured"), "bold red");
    // Unticked is an answer too. For a Yes/No field only the undetermined state counts as empty.
    edit(ann, "Insured", kValueColumn, QVariant::fromValue(Qt::Unchecked));
    EXPECT_EQ(look(ann, "Insured"), "bold black");

    edit(ann, "Nickname", kValueColumn, QStringLiteral("Annie"));
    EXPECT_EQ(look(ann, "Nickname"), "bold black");
    // A text of blanks counts as empty, so the red comes back.
    edit(ann, "Nickname", kValueColumn, QStringLiteral("  "));
    EXPECT_EQ(look(ann, "Nickname"), "bold red");
    // The edits also have to reach the window, marking this page as changed and the member as
    // unsaved.
    EXPECT_TRUE(ann->tabinfo().changed(frmStudent::Custom));
    EXPECT_TRUE(ann->dirty());

    // A requested field stays red whatever its value.
    select(ben, {"Nickname"});
    // Nickname is already bold here because Ann's window made it mandatory; the request adds the
    // red, and typing a value does not remove it.
    choose(ben, "requested");
    ben->selecttab(frmStudent::Custom);
    edit(ben, "Nickname", kValueColumn, QStringLiteral("Ben"));
    EXPECT_EQ(look(ben, "Nickname"), "bold red");
}

TEST_F(CustomFieldsWindowTest, ARequestOfAnEmptyMandatoryFieldCannotBeWithdrawn)
{
    select(ann, {"Nickname"});
    choose(ann, "mandatory");
    // Red and so ticked: the command would withdraw it.
    choose(ann, "requested");
    // The refusal is a message and nothing else: the field stays red, and no owed row with source
    // 1 is written.
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, "Field Mandatory");
    EXPECT_EQ(look(ann, "Nickname"), "bold red");
    EXPECT_FALSE(owedRows(db()).contains("HQ.m1 Nickname 1"));

    // Ben's is filled: his request goes and comes back.
    select(ben, {"Nickname"});
    // Ben's value satisfies the mandatory field, so his red comes from the request alone. The
    // first command adds the row with source 1 and the second takes it away again.
    choose(ben, "requested");
    EXPECT_EQ(look(ben, "Nickname"), "bold red");
    EXPECT_TRUE(owedRows(db()).contains("HQ.m2 Nickname 1"));
    choose(ben, "requested");
    EXPECT_EQ(look(ben, "Nickname"), "bold black");
    EXPECT_FALSE(owedRows(db()).contains("HQ.m2 Nickname 1"));
    // Still the one message from Ann's refusal: neither of Ben's commands raised another.
    EXPECT_EQ(dialogs().messages().size(), 1);
}

TEST_F(CustomFieldsWindowTest, TheFirstOwedCustomFieldIsShownWhenNoOtherFieldIsOwed)
{
    // Written straight to the table, so the open window knows nothing of it until set_student
    // loads the member again.
    db().execNative(QStringLiteral("INSERT INTO datareq (student, field, fieldk, src) VALUES "
                                   "('HQ.m1', 'Nickname', 'HQ.t', 1)"));
    int tab = 0;
    ann->set_student(annKey(), QString(), tab, QString());
    // Red without bold: requested from this member, but not mandatory for all.
    EXPECT_EQ(look(ann, "Nickname"), "red");
    // Returns true when it found something to show. It also switches to the page and makes the row
    // both current and selected.
    EXPECT_TRUE(fieldhandler::showfirstmissing(*ann));
    EXPECT_EQ(ann->currentTab(), frmStudent::Custom);
    Grid& grid = fields(ann);
    EXPECT_EQ(grid.currentRow(), rowOf(ann, "Nickname"));
    EXPECT_TRUE(grid.isRowSelected(rowOf(ann, "Nickname")));
    // Ben owes nothing, so there is nothing to show.
    EXPECT_FALSE(fieldhandler::showfirstmissing(*ben));
}

TEST_F(CustomFieldsWindowTest, DeletingAFieldLeavesNoMarksBehind)
{
    // One mark of each kind, set from different windows, so the deletion has both a mandatory
    // entry and a request to clear.
    select(ann, {"Nickname"});
    choose(ann, "mandatory");
    select(ben, {"Insured"});
    choose(ben, "requested");
    ASSERT_FALSE(owedRows(db()).isEmpty());

    select(ann, {"Nickname", "Insured"});
    // The answer is queued before the command, because the question is asked while choose is still
    // running.
    dialogs().answer(Dialogs::Ok);
    choose(ann, "delfield");
    EXPECT_EQ(dialogs().messages().first().text,
              "Are you sure you want to delete the selected fields from ALL members?");
    EXPECT_EQ(fields(ann).rowCount(), 0);
    EXPECT_TRUE(owedRows(db()).isEmpty());
    EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT count(*) FROM datamand")).toInt(), 0);
    EXPECT_TRUE(fieldhandler::gMandatory().isEmpty());
    // Ben's value is no longer live, although the deletion was made in Ann's window.
    EXPECT_EQ(stored(QStringLiteral("HQ.m2"), QStringLiteral("HQ.t")), "<none>");
    EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT count(*) FROM [meta-field] WHERE "
                                               "deleted IS NULL"))
                  .toInt(),
              0);
}

TEST_F(CustomFieldsWindowTest, AFailedDeletionKeepsTheFieldsAndTheirMarks)
{
    StartupHooks::hooks().loadmandatory = &fieldhandler::loadmandatory;
    select(ann, {"Insured"});
    choose(ann, "mandatory");
    dialogs().answer(Dialogs::Ok);
    // Insured goes first (four statements); Nickname's first statement fails.
    db().failStatement(5);
    select(ann, {"Nickname", "Insured"});
    // The error comes out through the menu command to the caller instead of being swallowed on the
    // way.
    EXPECT_THROW(choose(ann, "delfield"), talvora::Error);
    // Cleared before the checks, which run statements of their own.
    db().clearFailure();
    // Insured's statements had succeeded before the failure, yet its row, its mandatory entry and
    // Ann's owed row are all still there: the selected fields are deleted together or not at all.
    EXPECT_EQ(fields(ann).rowCount(), 2);
    ASSERT_EQ(fieldhandler::gMandatory().size(), 1);
    EXPECT_EQ(owedRows(db()), QStringList({"HQ.m1 Insured 2"}));
    EXPECT_EQ(stored(QStringLiteral("HQ.m2"), QStringLiteral("HQ.t")), "Benny");
}

TEST_F(CustomFieldsWindowTest, ANameEditedInPlaceIsTheFieldsNameEverywhere)
{
    select(ann, {"Nickname"});
    choose(ann, "mandatory");
    ann->selecttab(frmStudent::Custom);
    // Writing to the name column renames the field at once. No save of the member is involved, and
    // the definition is already changed on the next line.
    edit(ann, "Nickname", kFieldColumn, QStringLiteral("Ann's nickname"));
    EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT name FROM [meta-field] WHERE metak = "
                                               "'HQ.t'")),
              "Ann's nickname");
    EXPECT_EQ(owedRows(db()), QStringList({"HQ.m1 Ann's nickname 2"}));
    // The row's "field" value has to follow the visible name, or the two would disagree after an
    // edit in place.
    EXPECT_EQ(fields(ann).text(rowOf(ann, "Ann's nickname"), QStringLiteral("field")),
              "Ann's nickname");
    // A rename is no edit of the member.
    EXPECT_FALSE(ann->tabinfo().changed(frmStudent::Custom));

    // A blank name is refused, and the field keeps its name.
    edit(ann, "Ann's nickname", kFieldColumn, QStringLiteral("   "));
    // The refusal gives one message, and the row can still be found under the earlier name.
    EXPECT_EQ(dialogs().messages().size(), 1);
    EXPECT_GE(rowOf(ann, "Ann's nickname"), 0);
    EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT field FROM datamand")), "Ann's nickname");
}

TEST_F(CustomFieldsWindowTest, TheDialogAddsFieldsToTheWindowThatOpenedIt)
{
    // The dialog is modal and blocks inside choose, so its input is queued first. An ASSERT in
    // here leaves the lambda only, not the test.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<dlgAddCustomField*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), "New Custom Field");
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("txtname"));
        auto* type = dialog->findChild<QComboBox*>(QStringLiteral("cmbtype"));
        auto* add = dialog->findChild<QPushButton*>(QStringLiteral("cmdAdd"));
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"));
        EXPECT_FALSE(add->isEnabled());
        // Blanks alone do not make a name, so the buttons stay disabled.
        name->setText(QStringLiteral("   "));
        EXPECT_FALSE(ok->isEnabled());
        name->setText(QStringLiteral("Belt size"));
        type->setCurrentText(QStringLiteral("Number"));
        // Add stores the field and keeps the dialog open with the name emptied, ready for another
        // one.
        add->click();
        EXPECT_TRUE(name->text().isEmpty());
        EXPECT_FALSE(add->isEnabled());
        // The leading blank is intended: names are stored as typed, and the blank appears in the
        // query result and in the grid below.
        name->setText(QStringLiteral(" Allergies checked"));
        type->setCurrentText(QStringLiteral("Yes/No"));
        // OK adds the name still in the box before it closes the dialog, so two fields result.
        ok->click();
    });
    select(ann, {});
    choose(ann, "newfield");
    // Ordered by id, which gives the order of adding: Number is stored as type 4 and Yes/No as
    // type 3. The blank after the bar belongs to the second name.
    EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT group_concat(name || ':' || type, '|') "
                                               "FROM (SELECT * FROM [meta-field] WHERE metak "
                                               "NOT IN ('HQ.t','HQ.y') ORDER BY id)"))
                  .toString(),
              "Belt size:4| Allergies checked:3");
    EXPECT_GE(rowOf(ann, "Belt size"), 0);
    EXPECT_GE(rowOf(ann, " Allergies checked"), 0);
    // A new field goes to the window that opened the dialog; Ben's list does not get it here.
    EXPECT_EQ(rowOf(ben, "Belt size"), -1);
    EXPECT_FALSE(ann->tabinfo().changed(frmStudent::Custom));
}

TEST_F(CustomFieldsWindowTest, ValuesAreSavedWithTheMemberAndClearedOnesToo)
{
    ben->selecttab(frmStudent::Custom);
    select(ben, {"Nickname", "Insured"});
    choose(ben, "clearfield");
    EXPECT_TRUE(ben->tabinfo().changed(frmStudent::Custom));
    // Clearing changes the grid alone. The table keeps its value until the member is saved.
    EXPECT_EQ(stored(QStringLiteral("HQ.m2"), QStringLiteral("HQ.y")), "Y");
    ASSERT_TRUE(ben->dosave());
    EXPECT_EQ(stored(QStringLiteral("HQ.m2"), QStringLiteral("HQ.t")), "<null>");
    // A cleared Yes/No field is stored as "N", while the cleared text became Null.
    EXPECT_EQ(stored(QStringLiteral("HQ.m2"), QStringLiteral("HQ.y")), "N");

    // A new member's values are filed under its new key.
    ann->close();
    settle();
    // An empty key opens a window for a new member, which has no key to file values under until it
    // is saved.
    auto* fresh = open(QString());
    ASSERT_TRUE(fresh);
    fresh->findChild<QLineEdit*>(QStringLiteral("txtgiven"))->setText(QStringLiteral("Cy"));
    fresh->findChild<QLineEdit*>(QStringLiteral("txtsurname"))->setText(QStringLiteral("Lee"));
    chooseFamily(fresh, QStringLiteral("HQ.f1"));
    fresh->selecttab(frmStudent::Custom);
    edit(fresh, "Nickname", kValueColumn, QStringLiteral("Cee"));
    ASSERT_TRUE(fresh->dosave());
    // The key is asked from the window after the save, once the member has one.
    EXPECT_EQ(stored(fresh->k(), QStringLiteral("HQ.t")), "Cee");
    // A Yes/No field left undetermined was not touched: it gets no row.
    EXPECT_EQ(stored(fresh->k(), QStringLiteral("HQ.y")), "<none>");
}

TEST_F(CustomFieldsWindowTest, AMemberSavedIsToldAsSavedWhenItsFieldsCannotBeReadAgain)
{
    // Becomes null when the window is destroyed, so reset can tell whether there is one to close.
    // The fixture's ben must not be used after the first reset, which closes that window.
    QPointer<frmStudent> window = ben;
    const int afterCommit = failEachStatementAfterTheCommit(
        db(), dialogs(),
        {.reset =
             [&] {
                 if (window) {
                     dialogs().answer(Dialogs::No); // a refused save is dropped on closing
                     window->close();
                     settle();
                 }
                 // Puts the old value back before the window is opened again, so that "Bee" is a
                 // real change in each round.
                 db().execNative(QStringLiteral("UPDATE [meta-data] SET value = 'Benny' WHERE "
                                                "memberk = 'HQ.m2' AND metak = 'HQ.t'"));
                 window = open(QStringLiteral("HQ.m2"));
                 ASSERT_TRUE(window);
                 window->selecttab(frmStudent::Custom);
                 edit(window, "Nickname", kValueColumn, QStringLiteral("Bee"));
             },
         .save = [&] { window->dosave(); },
         .stored = [&] { return stored(QStringLiteral("HQ.m2"), QStringLiteral("HQ.t")); },
         .expectShown = [&] { EXPECT_FALSE(window->dirty()) << "the save is not offered again"; },
         .toldWhenUnread = true});
    // Guards against a test that proves nothing: at least one round must have failed a statement
    // after the commit.
    EXPECT_GE(afterCommit, 1) << "a statement after the commit was failed";
}

// Ben's nickname is changed by another copy of the program while his window is open. Changed
// here too, his save writes nothing of him and the list shows what is stored; a field he left
// alone is not written back over a change made elsewhere.
TEST_F(CustomFieldsWindowTest, AValueChangedElsewhereRefusesTheMemberSaveOrIsKept)
{
    // Writes over a connection of its own, closed again when the lambda ends, as another copy of
    // the program would.
    const auto elsewhere = [this](const char* sql) {
        Db::Connection other;
        other.open(db().connectionString());
        other.execNative(QString::fromLatin1(sql));
    };
    const auto givenName = [this] {
        return db()
            .scalarNative(QStringLiteral("SELECT [Given Names] FROM members WHERE k = 'HQ.m2'"))
            .toString();
    };
    ben->selecttab(frmStudent::Custom);
    select(ben, {"Nickname"});
    // The request gives the row a red mark, so that there is something to lose when the refused
    // save reloads the list. The assertion below makes sure it is there.
    choose(ben, "requested");
    const QString marks = look(ben, QStringLiteral("Nickname"));
    ASSERT_NE(marks, "black");
    elsewhere("UPDATE [meta-data] SET value = 'Benno' WHERE memberk = 'HQ.m2' AND metak = 'HQ.t'");
    edit(ben, "Nickname", kValueColumn, QStringLiteral("Benji"));
    edit(ben, "Insured", kValueColumn, QVariant::fromValue(Qt::Unchecked));
    ben->findChild<QLineEdit*>(QStringLiteral("txtgiven"))->setText(QStringLiteral("Benedict"));
    // Drops earlier messages so that the count after the save covers the save alone.
    dialogs().clear();

    EXPECT_FALSE(ben->dosave());
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, "Changed Elsewhere");
    EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Warning);
    EXPECT_TRUE(dialogs().messages().first().text.startsWith(
        "The member \"Ben Ode\" was changed elsewhere since it was shown here: its custom field "
        "\"Nickname\""))
        << dialogs().messages().first().text.toStdString();
    EXPECT_EQ(stored(QStringLiteral("HQ.m2"), QStringLiteral("HQ.t")), "Benno");
    // The edit of Insured had no conflict, but it goes down with the refused save, and so does the
    // given name.
    EXPECT_EQ(stored(QStringLiteral("HQ.m2"), QStringLiteral("HQ.y")), "Y") << "one transaction";
    EXPECT_EQ(givenName(), "Ben") << "one transaction";
    Grid& list = fields(ben);
    // The refusal reloads the list, so the typed "Benji" gives way to "Benno" and Insured is
    // ticked again. Values typed on this page have to be entered anew.
    EXPECT_EQ(list.text(rowOf(ben, QStringLiteral("Nickname")), kValueKey), "Benno");
    EXPECT_EQ(list.cell(rowOf(ben, QStringLiteral("Insured")), kValueColumn).check(), Qt::Checked)
        << "the list shows what is stored";
    EXPECT_EQ(ben->findChild<QLineEdit*>(QStringLiteral("txtgiven"))->text(), "Benedict")
        << "the other pages keep their edits";
    EXPECT_EQ(look(ben, QStringLiteral("Nickname")), marks);

    // Insured changed elsewhere, Nickname here: both stay, and a second save finds what the
    // first one stored.
    elsewhere("UPDATE [meta-data] SET value = 'N' WHERE memberk = 'HQ.m2' AND metak = 'HQ.y'");
    // Accepted this time, because the reload made "Benno" the listed value that the save compares
    // with.
    edit(ben, "Nickname", kValueColumn, QStringLiteral("Benji"));
    dialogs().clear();
    ASSERT_TRUE(ben->dosave());
    EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().value(0).text.toStdString();
    EXPECT_EQ(stored(QStringLiteral("HQ.m2"), QStringLiteral("HQ.t")), "Benji");
    // The list still showed Insured as ticked, but it was not edited here, so the "N" written
    // elsewhere is kept.
    EXPECT_EQ(stored(QStringLiteral("HQ.m2"), QStringLiteral("HQ.y")), "N");
    // Typed before the refused save and kept in its box since then, the name is written by this
    // one.
    EXPECT_EQ(givenName(), "Benedict");
    // A third value without reopening the window: the save has to compare with "Benji", which it
    // stored itself, or it would take its own write for someone else's.
    edit(ben, "Nickname", kValueColumn, QStringLiteral("B"));
    ASSERT_TRUE(ben->dosave());
    EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().value(0).text.toStdString();
    EXPECT_EQ(stored(QStringLiteral("HQ.m2"), QStringLiteral("HQ.t")), "B");
}

// Ben's window is open while Nickname is deleted elsewhere; his new nickname has nowhere to go:
// the rest of his save goes on, the field's row is left as the deletion left it, and he is told
// which field it was.
TEST_F(CustomFieldsWindowTest, AFieldDeletedElsewhereIsNamedAndItsValueNotWrittenWhileTheRestSaves)
{
    // Two routes to the same situation. The first goes through the delete command in Ann's window;
    // the second removes the definition row directly and leaves the value rows as they were.
    struct Case
    {
        const char* what;
        std::function<void()> deleteNickname;
    };
    const Case cases[] = {
        {"deleted in another member window",
         [&] {
             select(ann, {"Nickname"});
             dialogs().answer(Dialogs::Ok);
             choose(ann, "delfield");
         }},
        {"deleted outright by another computer",
         [&] {
             Db::Connection other;
             other.open(db().connectionString());
             other.execNative(QStringLiteral("DELETE FROM [meta-field] WHERE metak = 'HQ.t'"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copies both tables so that the next case can start from the same fields and values.
        // Temporary tables belong to this connection, which also restores them.
        db().execScript(
            QStringLiteral("CREATE TEMP TABLE keptfields AS SELECT * FROM [meta-field]; "
                           "CREATE TEMP TABLE keptdata AS SELECT * FROM [meta-data]"));
        ben->selecttab(frmStudent::Custom);
        c.deleteNickname();
        // Taken after the deletion and before the save, so a difference later can only come from
        // the save.
        const QStringList before = nicknameRows();
        // Ben's window has not been reloaded, so it still lists Nickname and accepts the edit.
        edit(ben, "Nickname", kValueColumn, QStringLiteral("Benji"));
        edit(ben, "Insured", kValueColumn, QVariant::fromValue(Qt::Unchecked));
        ben->findChild<QLineEdit*>(QStringLiteral("txtgiven"))->setText(QStringLiteral("Benedict"));
        dialogs().clear();

        // The save succeeds, unlike one that meets a changed value: a deleted field costs its own
        // value and nothing else.
        ASSERT_TRUE(ben->dosave());
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().title, "Custom Field Deleted");
        EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Warning);
        EXPECT_EQ(dialogs().messages().first().text,
                  "The custom field \"Nickname\" was deleted elsewhere since this member was "
                  "shown, so its value was not saved; the member's other changes were saved.");
        EXPECT_EQ(nicknameRows(), before) << "no value written to the field's rows, and none added";
        EXPECT_EQ(stored(QStringLiteral("HQ.m2"), QStringLiteral("HQ.y")), "N");
        EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT [Given Names] FROM members WHERE "
                                                   "k = 'HQ.m2'"))
                      .toString(),
                  "Benedict");
        // The list is read again after the save, so the deleted field leaves it while Insured
        // stays.
        EXPECT_EQ(rowOf(ben, QStringLiteral("Nickname")), -1) << "the list shows what is stored";
        EXPECT_NE(rowOf(ben, QStringLiteral("Insured")), -1);

        // The field back, and both windows listing it, for the next case.
        db().execScript(QStringLiteral(
            "DELETE FROM [meta-field]; INSERT INTO [meta-field] SELECT * FROM keptfields; "
            "DELETE FROM [meta-data]; INSERT INTO [meta-data] SELECT * FROM keptdata; "
            "DROP TABLE keptfields; DROP TABLE keptdata"));
        // Restoring the tables does not touch the open windows. Both need Nickname in their lists
        // again, Ann's for the delete command and Ben's for the edit.
        ann->customfields()->load(annKey());
        ben->customfields()->load(QStringLiteral("HQ.m2"));
    }
}

} // namespace
