// The Contract Types tab of the fees window and the window itself: its menu bar and tabs, the
// contract type editor opened for a new and an existing type, deleting a type with its live
// payment options, and the registration that enables the Settings command.
#include "billing/ui/BillingWindows.h"
#include "billing/ui/ContractTypesTab.h"
#include "billing/ui/dlgcontracttype.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "menus/ui/menusServices.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "tests/billing/EditorDialogs.h"
#include "tests/billing/FeesWindowFixture.h"

#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>

// Checks the fees window and its Contract Types tab against two contract types, their payment
// options and one signed contract put in by SetUp. A test calls open(), which the list helpers
// rely on, then presses buttons or sends the list's signals and compares the rows shown with the
// rows stored. The type editor is modal, so the work to do in it must be handed to whenEditorOpens
// before the action that opens it. The registration test works on the shared WindowFactory and
// resets it before and after.
class frmFeesContractTypesTest : public FeesWindowTest
{
protected:
    // Yearly gets one live option, one deleted earlier and a contract; Casual gets one live
    // option. The delete test's counts rest on exactly these rows.
    void SetUp() override
    {
        FeesWindowTest::SetUp();
        addType(QStringLiteral("HQ.yearly"), QStringLiteral("Yearly"));
        addType(QStringLiteral("HQ.casual"), QStringLiteral("Casual"));
        addOption(QStringLiteral("HQ.yearly"), QStringLiteral("HQ.o1"), false);
        addOption(QStringLiteral("HQ.yearly"), QStringLiteral("HQ.o2"), true);
        addOption(QStringLiteral("HQ.casual"), QStringLiteral("HQ.o3"), false);
        db().execute(QStringLiteral("insert into [contract] (db, k, contracttypek) "
                                    "values ('HQ', 'HQ.c1', 'HQ.yearly')"));
    }

    void addType(const QString& key, const QString& name)
    {
        db().execute(QStringLiteral("insert into [contract type] (db, contracttypek, "
                                    "description) values ('HQ', ?, ?)"),
                     {key, name});
    }
    // A null deleted value means live. The fixed 45000 lets a test tell an option deleted long
    // before from one stamped by the window.
    void addOption(const QString& type, const QString& key, bool deleted)
    {
        db().execute(QStringLiteral("insert into [contract type bill options] (db, billoptionk, "
                                    "contracttypek, deleted) values ('HQ', ?, ?, ?)"),
                     {key, type, deleted ? QVariant(45000.0) : QVariant()});
    }

    Grid& typeList() const { return window->contractTypes()->list()->grid(); }
    // Reads the rows as the list shows them, so both the names and their order are compared.
    QStringList typeRows() const
    {
        QStringList rows;
        for (int row = 0; row < typeList().rowCount(); ++row)
            rows << typeList().rowText(row);
        return rows;
    }

    // Runs `work` on the contract type editor once it is shown modally.
    static void whenEditorOpens(std::function<void(dlgcontracttype&)> work)
    {
        // The call that opens the editor does not return until it closes, so the work is queued
        // first and run by the editor's own event loop. The function object is copied because this
        // helper has returned by then; locals that the work refers to must live until the editor
        // closes.
        QTimer::singleShot(0, [work] {
            auto* editor = qobject_cast<dlgcontracttype*>(QApplication::activeModalWidget());
            if (!editor) {
                ADD_FAILURE() << "the contract type editor is not open";
                return;
            }
            work(*editor);
            // Work that leaves the editor open would keep the test waiting for good, so it is
            // cancelled here.
            if (editor->isVisible())
                editor->cmdCancel_Click();
        });
    }
};

TEST_F(frmFeesContractTypesTest, TheWindowHasItsMenuBarAndThreeTabs)
{
    open();
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabs"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "&Packages");
    EXPECT_EQ(tabs->tabText(1), "Family &Discounts");
    EXPECT_EQ(tabs->tabText(2), "&Contract Types");
    EXPECT_EQ(tabs->currentIndex(), 0);
    QStringList menus;
    for (QAction* menu : window->findChild<QMenuBar*>(QStringLiteral("ctbmenu"))->actions())
        menus << menu->text();
    EXPECT_EQ(menus, (QStringList{"&File", "Settings", "&Windows", "&Help"}));
    // At 96 dots per inch a pixel is 15 twips: 3000 / 15 = 200 and 2000 / 15 = 133, the fraction
    // dropped.
    EXPECT_EQ(window->minimumSize(), QSize(200, 133)) << "3000 by 2000 twips";
}

TEST_F(frmFeesContractTypesTest, TheEditorOpensForNewAndExistingTypesAndTheListIsRefilled)
{
    open();
    EXPECT_EQ(typeRows(), (QStringList{"Casual", "Yearly"}));
    whenEditorOpens([](dlgcontracttype& editor) {
        // A new type has no key yet, which tells this opening from that of an existing type.
        EXPECT_EQ(editor.contractType().contractk(), "");
        type(editor, "txtfee", "Family");
        click(editor, "OKButton");
    });
    clickButton("cmdAddContractType");
    // The new type appears in order of name, which moves Yearly from row 1 to row 2 for the double
    // click below.
    EXPECT_EQ(typeRows(), (QStringList{"Casual", "Family", "Yearly"}));

    QString opened;
    // Only reads the key; the helper then cancels the editor, so nothing is saved.
    whenEditorOpens([&](dlgcontracttype& editor) { opened = editor.contractType().contractk(); });
    emit window->contractTypes()->list()->rowDoubleClicked(2, 0);
    EXPECT_EQ(opened, "HQ.yearly");
}

TEST_F(frmFeesContractTypesTest, ADeletedTypeTakesItsLiveOptionsButNoSignedContract)
{
    open();
    // Row 1 is Yearly, the type that has both the signed contract and the option deleted earlier.
    typeList().setRowSelected(1, true);
    // The selection is made in code, so the buttons are brought up to date by an explicit call.
    window->enablebuttons();
    EXPECT_TRUE(window->contractTypes()->deleteButton()->isEnabled());

    dialogs().answer(Dialogs::Cancel);
    clickButton("cmdDelContractType");
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].text,
              "Are you sure you want to delete the 'Yearly' contract type?");
    // Cancel must leave both types live, so the deletion waits for the answer.
    EXPECT_EQ(count("select count(*) from [contract type] where deleted is null"), 2);

    dialogs().answer(Dialogs::Ok);
    clickButton("cmdDelContractType");
    EXPECT_EQ(typeRows(), (QStringList{"Casual"}));
    EXPECT_EQ(count("select count(*) from [contract type] where deleted is null"), 1);
    // Of the live options o1 and o3, o1 goes with its type and o3 of Casual remains.
    EXPECT_EQ(count("select count(*) from [contract type bill options] where deleted is null"), 1);
    EXPECT_EQ(count("select count(*) from [contract type bill options] where deleted = 45000"), 1)
        << "an option deleted before keeps its stamp";
    EXPECT_EQ(count("select count(*) from [contract] where deleted is null"), 1);
    EXPECT_FALSE(window->contractTypes()->deleteButton()->isEnabled());

    // Deleted from another computer since the list was read: refused by its listed name as a
    // warning, nothing of its options stamped here, and the list shows what is stored.
    {
        // A second connection plays the other computer. The block closes it before the window
        // tries its own deletion, while the list still shows Casual.
        Db::Connection other;
        other.open(db().connectionString());
        other.execNative(QStringLiteral("UPDATE [contract type] SET deleted = 46000 WHERE "
                                        "contracttypek = 'HQ.casual'"));
    }
    typeList().setRowSelected(0, true);
    window->enablebuttons();
    clickButton("cmdDelContractType");
    EXPECT_EQ(dialogs().messages().back().title, "Changed Elsewhere");
    EXPECT_EQ(dialogs().messages().back().text,
              "The contract type \"Casual\" was deleted elsewhere since it was shown here, so "
              "nothing was saved.");
    // The option of Casual stays live: the refusal has to come before the options are stamped, or
    // be undone with them.
    EXPECT_EQ(count("select count(*) from [contract type bill options] where deleted is null"), 1);
    // The other computer's stamp is still 46000, so it was not overwritten by a second deletion.
    EXPECT_EQ(count("select count(*) from [contract type] where deleted = 46000"), 1);
    EXPECT_EQ(typeRows(), QStringList());
}

TEST_F(frmFeesContractTypesTest, RegisteringTheWindowsEnablesTheirCommands)
{
    // Registrations are shared by the whole program, so they are emptied first to prove that the
    // commands start out unavailable, and again at the end so that later tests do not inherit
    // them.
    WindowFactory::reset();
    EXPECT_FALSE(menus::commandAvailable(QStringLiteral("manfees")));
    EXPECT_FALSE(menus::commandAvailable(QStringLiteral("newfee")));
    Billing::registerWindows();
    EXPECT_TRUE(menus::commandAvailable(QStringLiteral("manfees")));
    EXPECT_TRUE(menus::commandAvailable(QStringLiteral("newfee")));
    std::unique_ptr<QWidget> made(WindowFactory::create(FeesKind));
    EXPECT_NE(qobject_cast<frmFees*>(made.get()), nullptr);
    WindowFactory::reset();
}

TEST_F(frmFeesContractTypesTest, AListOnATabNotShownYetShowsItsNamesWholeWhenTheTabShows)
{
    const QString longName = QStringLiteral("12 Months Black Belt Club");
    // Added before open(), so the list is filled with the long name while its tab is still hidden.
    addType(QStringLiteral("HQ.club"), longName);
    open();
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabs"));
    tabs->setCurrentIndex(2);
    // Lets the tab be shown and laid out first; widths read before that would not be those the
    // user sees.
    QCoreApplication::processEvents();
    GridView* view = window->contractTypes()->list();
    const int needed = view->fontMetrics().horizontalAdvance(longName);
    // The column must be wider than the bare text, measured in the list's own font, as a cell also
    // needs some margin.
    EXPECT_GT(view->columnWidth(0), needed);
    EXPECT_GE(view->viewport()->width(), view->columnWidth(0)) << "the name is not scrolled off";
}
