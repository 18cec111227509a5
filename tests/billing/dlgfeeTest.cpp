// The fee editor, shown for real: a new fee and an existing one, when OK may be pressed, what
// it stores, the item library told to rebuild its tree, and the question of the close box.
#include "billing/ui/dlgfee.h"

#include "core/DataLinks.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "platform/db/Connection.h"
#include "tests/billing/EditorDialogs.h"
#include "tests/support/SchemaTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace {

// The item library as the fee editor sees it.
class ListeningStockLibrary : public QWidget, public ItemTreeListener
{
    Q_OBJECT
    Q_INTERFACES(ItemTreeListener)
public:
    // Marked with the library's window kind and declared as an ItemTreeListener, so the fee editor
    // can reach it without knowing its class. The tests expect one rebuild after a stored fee and
    // none after a refused or cancelled one.
    ListeningStockLibrary() { WindowKinds::mark(this, StockLibraryKind); }
    void updatehierarchy() override { ++rebuilds; }
    int rebuilds = 0;
};

} // namespace

class dlgfeeTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        db().execute(QStringLiteral("insert into [item categories] (name) values ('Lessons')"));
        // Ids are kept as text because the category box is read back as text keys. The insert
        // below turns this one into a number again.
        lessons =
            db().scalarNative("select id from [item categories] where name = 'Lessons'").toString();
        general =
            db().scalarNative("select id from [item categories] where name = 'General'").toString();
        db().execute(QStringLiteral("insert into taxgroup (db, k, name) values ('HQ', 'HQ.gst', "
                                    "'GST')"));
        db().execute(
            QStringLiteral(
                "insert into [item types] (db, k, name, [default sell], frequency, parent, incTax, "
                "taxgroup, isstock) values ('HQ', 'HQ.monthly', 'Monthly dues', 65, 1, ?, True, "
                "'HQ.gst', False)"),
            {lessons.toInt()});
        // Comes after the inserts, so the lists behind the category and tax group boxes include
        // the rows just added.
        DataLinks::reloadlists(); // as a login does
        library = std::make_unique<ListeningStockLibrary>();
        library->show();
    }

    void TearDown() override
    {
        // The editor goes before the library it reports to, and both before the base class takes
        // down the database.
        dialog.reset();
        library.reset();
        SchemaTest::TearDown();
    }

    dlgfee& open(const QString& key, const QString& category)
    {
        dialog = std::make_unique<dlgfee>();
        // The folder matters for a new fee. An existing one is opened with an empty folder and
        // shows the category stored with it.
        dialog->set_fee(key, nullptr, category);
        dialog->show();
        return *dialog;
    }

    bool okEnabled() const { return control<QPushButton>(*dialog, "OKButton")->isEnabled(); }
    QString okTip() const { return control<QPushButton>(*dialog, "OKButton")->toolTip(); }
    QVariant stored(const QString& key, const char* column)
    {
        // The column name is put into the statement itself, in brackets because one such as
        // "default sell" contains a space. The key is bound as a parameter.
        return db().scalarNative(
            QStringLiteral("select [%1] from [item types] where k = ?").arg(QLatin1String(column)),
            {key});
    }

    QString lessons;
    QString general;
    std::unique_ptr<ListeningStockLibrary> library;
    std::unique_ptr<dlgfee> dialog;
};

TEST_F(dlgfeeTest, ANewFeeIsOnceOnlyInTheChosenFolderAndNeedsANameAndATotal)
{
    open(QString(), lessons);
    EXPECT_EQ(keyOf(*dialog, "cmbtype"), "2");
    EXPECT_TRUE(control<QComboBox>(*dialog, "cmbtype")->isEnabled());
    EXPECT_EQ(control<QComboBox>(*dialog, "cmbtype")->count(), 8);
    EXPECT_EQ(keyOf(*dialog, "cmbcategory"), lessons);
    EXPECT_EQ(keyOf(*dialog, "cmbtaxgroup"), "") << "the blank entry";
    EXPECT_EQ(dialog->windowTitle(), "New Fee");
    EXPECT_FALSE(okEnabled());
    // An untouched new fee counts as unchanged, so the tip gives that reason before it asks for a
    // name.
    EXPECT_EQ(okTip(), "Nothing has been changed.");

    type(*dialog, "txtname", "Grading fee");
    EXPECT_EQ(dialog->windowTitle(), "* Grading fee");
    EXPECT_TRUE(okEnabled()) << "a missing total is named when OK is clicked";
    type(*dialog, "txttotal", "$1,200.50");
    EXPECT_TRUE(okEnabled());
    type(*dialog, "txtname", "   ");
    EXPECT_FALSE(okEnabled()) << "a name of blanks";
    EXPECT_EQ(okTip(), "Type the Fee Description.");
    type(*dialog, "txtname", "Grading fee");
    type(*dialog, "txttotal", "(5.00)");
    // While typing, OK depends on a name and on something having changed. The text of the total is
    // not judged until OK is clicked.
    EXPECT_TRUE(okEnabled());
}

TEST_F(dlgfeeTest, ANewFeeOpenedWithNoFolderStartsInTheFirstCategoryOrSaysThereIsNone)
{
    open(QString(), QString());
    // "General" comes before "Lessons" by name, as the box lists them.
    EXPECT_EQ(keyOf(*dialog, "cmbcategory"), general);
    type(*dialog, "txtname", "Grading fee");
    EXPECT_TRUE(okEnabled());

    db().execNative("delete from [item categories]");
    // The category list is held in memory, so it is read again after the delete. Otherwise the
    // next editor would still offer the deleted folders.
    DataLinks::gItemCategories().Requery();
    open(QString(), QString());
    EXPECT_EQ(keyOf(*dialog, "cmbcategory"), "");
    type(*dialog, "txtname", "Grading fee");
    // With no category to choose OK stays off even though a name was typed, and the tip names the
    // category instead of the name.
    EXPECT_FALSE(okEnabled());
    EXPECT_EQ(okTip(), "There is no Category to choose: make a folder in the item library first.");
}

TEST_F(dlgfeeTest, ATotalThatIsNoAmountIsNamedAndNothingIsSaved)
{
    open(QString(), lessons);
    type(*dialog, "txtname", "Grading fee");
    // A comma that does not separate thousands, letters, a plus sign, an exponent and an empty box
    // are all refused. The last text is nothing but digits and is refused for its size.
    for (const char* typed : {"12,50", "abc", "+5", "1e3", "NaN", "", "922337203685478"}) {
        type(*dialog, "txttotal", typed);
        // Text that is no amount turns bold as it is typed. The empty box stays plain, although OK
        // refuses it as well.
        EXPECT_EQ(control<QLineEdit>(*dialog, "txttotal")->font().bold(), *typed != 0) << typed;
        // Cleared for each text, so the single message expected below belongs to this click.
        dialogs().clear();
        click(*dialog, "OKButton");
        EXPECT_TRUE(dialog->isVisible()) << typed;
        ASSERT_EQ(dialogs().messages().size(), 1) << typed;
        EXPECT_TRUE(dialogs().messages().first().text.startsWith(QStringLiteral("\"Total\" holds")))
            << dialogs().messages().first().text.toStdString();
        EXPECT_EQ(db().scalarNative("select count(*) from [item types] where name = 'Grading fee'")
                      .toInt(),
                  0)
            << typed;
    }
    // Typed into the same editor that refused the seven texts, so a refusal leaves it usable.
    // 12.505 is stored as 12.50 and not 12.51.
    type(*dialog, "txttotal", "12.505");
    click(*dialog, "OKButton");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(stored(dialog->feeKey(), "default sell").toDouble(), 12.5) << "to cents at once";
}

// The key fill is tested without the database's own key trigger: the statement must join the
// site code and the id as text.
TEST_F(dlgfeeTest, OkInsertsTheFeeWithItsKeyAndABlankTaxGroupAsNull)
{
    // Without the trigger nothing in the database fills the key, so the one read back below must
    // come from the save itself.
    db().execNative(QStringLiteral("DROP TRIGGER [item types_keyfill]"));
    open(QString(), lessons);
    type(*dialog, "txtname", "Grading fee");
    type(*dialog, "txttotal", "$1,200.50");
    pick(*dialog, "cmbtype", "5");
    click(*dialog, "chkIncTax");
    click(*dialog, "OKButton");

    EXPECT_FALSE(dialog->isVisible());
    // The key is still readable after the editor has closed. It is the site code, a dot and the
    // new row's id, so a row with id 2 would get "HQ.2".
    const QString key = dialog->feeKey();
    const QString id =
        db().scalarNative("select id from [item types] where name = 'Grading fee'").toString();
    EXPECT_EQ(key, "HQ." + id);
    EXPECT_EQ(stored(key, "db").toString(), "HQ");
    EXPECT_EQ(stored(key, "default sell").toDouble(), 1200.5);
    EXPECT_EQ(stored(key, "frequency").toInt(), 5);
    EXPECT_EQ(stored(key, "parent").toString(), lessons);
    EXPECT_EQ(stored(key, "incTax").toInt(), 1);
    EXPECT_EQ(stored(key, "isstock").toInt(), 0);
    // The blank entry is stored as null rather than as an empty text. Reopening the fee below
    // turns that null back into the blank entry.
    EXPECT_TRUE(stored(key, "taxgroup").isNull());
    EXPECT_EQ(library->rebuilds, 1);

    open(key, QString());
    EXPECT_EQ(keyOf(*dialog, "cmbtaxgroup"), "") << "reopened without a tax group";
    EXPECT_EQ(control<QLineEdit>(*dialog, "txttotal")->text(), "$1,200.50");
}

TEST_F(dlgfeeTest, AnExistingFeeKeepsItsFrequencyAndIsUpdated)
{
    open(QStringLiteral("HQ.monthly"), QString());
    EXPECT_EQ(control<QLineEdit>(*dialog, "txtname")->text(), "Monthly dues");
    EXPECT_EQ(control<QLineEdit>(*dialog, "txttotal")->text(), "$65.00");
    EXPECT_EQ(keyOf(*dialog, "cmbtype"), "1");
    // The frequency is open to choice for a new fee only. The update further down has to leave the
    // stored 1 as it is.
    EXPECT_FALSE(control<QComboBox>(*dialog, "cmbtype")->isEnabled());
    EXPECT_EQ(keyOf(*dialog, "cmbcategory"), lessons);
    EXPECT_EQ(keyOf(*dialog, "cmbtaxgroup"), "HQ.gst");
    EXPECT_TRUE(control<QCheckBox>(*dialog, "chkIncTax")->isChecked());
    EXPECT_EQ(dialog->windowTitle(), "Monthly dues");
    EXPECT_FALSE(okEnabled());

    // Choosing the blank entry counts as a change on its own: the title gets its star and OK comes
    // on before anything else is touched.
    pick(*dialog, "cmbtaxgroup", "");
    EXPECT_EQ(dialog->windowTitle(), "* Monthly dues");
    EXPECT_TRUE(okEnabled());
    pick(*dialog, "cmbcategory", general);
    type(*dialog, "txttotal", "70");
    click(*dialog, "OKButton");

    EXPECT_TRUE(stored("HQ.monthly", "taxgroup").isNull());
    EXPECT_EQ(stored("HQ.monthly", "parent").toString(), general);
    EXPECT_EQ(stored("HQ.monthly", "default sell").toDouble(), 70);
    EXPECT_EQ(stored("HQ.monthly", "frequency").toInt(), 1);
    // Still one row, so the save changed the existing fee and did not add a second.
    EXPECT_EQ(db().scalarNative("select count(*) from [item types]").toInt(), 1);
    EXPECT_EQ(library->rebuilds, 1);
}

TEST_F(dlgfeeTest, AFeeDeletedElsewhereIsNamedAtOKAndOffersNoSave)
{
    const struct
    {
        const char* what;
        const char* elsewhere;
        const char* stored; // the fee's total and stamp once refused
        // The order matters. The first case only stamps the row and can be undone at the end of
        // the loop, while the second removes the row for good.
        const char* shown;  // the total shown then: as stored, else as typed
    } cases[] = {
        {"deleted by the item library",
         "update [item types] set deleted = 46000 where k = 'HQ.monthly'", "65.0|46000.0",
         "$65.00"},
        {"deleted outright", "delete from [item types] where k = 'HQ.monthly'", "", "70"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs().clear();
        open(QStringLiteral("HQ.monthly"), QString());
        type(*dialog, "txttotal", "70");
        // Done after the editor has loaded the fee and holds a typed total, so only the save can
        // notice that the fee is gone.
        db().execute(QString::fromLatin1(c.elsewhere));
        click(*dialog, "OKButton");

        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_TRUE(dialogs().messages().first().text.startsWith(
            QLatin1String("The fee \"Monthly dues\" was deleted elsewhere")))
            << dialogs().messages().first().text.toStdString();
        // The first case expects "65.0|46000.0": the price is still 65 and not the typed 70, and
        // the other window's deletion stamp is untouched.
        EXPECT_EQ(db().scalarNative("select group_concat([default sell] || '|' || deleted) from "
                                    "[item types]")
                      .toString(),
                  QString::fromLatin1(c.stored));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowTitle(), "Monthly dues");
        // A stamped row can still be read, so the box goes back to its $65.00. With the row gone
        // there is nothing to read and the typed 70 stays.
        EXPECT_EQ(control<QLineEdit>(*dialog, "txttotal")->text(), c.shown);
        EXPECT_FALSE(control<QPushButton>(*dialog, "OKButton")->isEnabled());
        // A further change must not bring OK back, since there is no longer a fee to save it to.
        type(*dialog, "txttotal", "75");
        EXPECT_FALSE(control<QPushButton>(*dialog, "OKButton")->isEnabled()) << "typed again";
        dialogs().clear();
        // The total was typed again just before, yet no question may come up: answering Yes could
        // save nothing.
        dialog->close();
        EXPECT_TRUE(dialogs().messages().isEmpty()) << "closing asks nothing";
        EXPECT_EQ(library->rebuilds, 0);
        dialog.reset();
        // Takes the stamp off again, so the next case starts from a fee that can be opened.
        db().execute(QStringLiteral("update [item types] set deleted = null"));
    }
}

TEST_F(dlgfeeTest, TheCloseBoxAsksAboutChangesAndEachAnswerDoesWhatItSays)
{
    struct Case
    {
        Dialogs::Button answer;
        bool staysOpen;
        double price;
    };
    // Cancel and No come first because both expect the stored price to be 65 still. Yes writes 80
    // to the same row, so it has to be last.
    for (const Case& c : {Case{Dialogs::Cancel, true, 65}, Case{Dialogs::No, false, 65},
                          Case{Dialogs::Yes, false, 80}}) {
        SCOPED_TRACE(int(c.answer));
        dialogs().clear();
        open(QStringLiteral("HQ.monthly"), QString());
        type(*dialog, "txttotal", "80");
        // The answer is set before close(), because the question is asked and answered inside that
        // call.
        dialogs().answer(c.answer);
        dialog->close();
        const auto asked = dialogs().messages();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].title, "Save Changes?");
        EXPECT_EQ(asked[0].text, "Do you wish to save changes to fee Monthly dues?");
        EXPECT_EQ(dialog->isVisible(), c.staysOpen);
        EXPECT_EQ(stored("HQ.monthly", "default sell").toDouble(), c.price);
    }

    open(QStringLiteral("HQ.monthly"), QString());
    dialogs().clear();
    dialog->close();
    EXPECT_TRUE(dialogs().messages().isEmpty()) << "nothing changed, nothing asked";
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(dlgfeeTest, CancelDiscardsANewFeeWithoutAsking)
{
    open(QString(), lessons);
    type(*dialog, "txtname", "Grading fee");
    type(*dialog, "txttotal", "20");
    click(*dialog, "CancelButton");
    EXPECT_TRUE(dialogs().messages().isEmpty());
    // The one row is the fee from SetUp(), so the typed one never reached the table.
    EXPECT_EQ(db().scalarNative("select count(*) from [item types]").toInt(), 1);
    EXPECT_EQ(library->rebuilds, 0);
}

TEST_F(dlgfeeTest, TheOpenerShowsAFreshEditorOnceRegistered)
{
    WindowFactory::registerKind(FeeKind, [] { return new dlgfee; });
    QString shown;
    // openfee() does not return while its editor is open, so the check is queued beforehand and
    // runs once the modal editor is processing events.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<dlgfee*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        shown = editor->windowTitle();
        // Closes the modal editor, which lets openfee() return to the test.
        editor->cmdCancel_Click();
    });
    Routines::openfee(QStringLiteral("HQ.monthly"), library.get(), QString());
    EXPECT_EQ(shown, "Monthly dues");
    // The registration outlives the test's own objects, so it is taken back to keep later tests
    // from opening this editor through the factory.
    WindowFactory::unregisterKind(FeeKind);
}

#include "dlgfeeTest.moc"
