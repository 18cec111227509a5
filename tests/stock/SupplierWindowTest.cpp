// The supplier editor's frame and details: a new supplier's first save, a stored supplier's
// load, the postcode look-up, Revert, the close question, the Active flag changed elsewhere,
// the report condition and reopening an open supplier.
#include "core/ui/ComboItems.h"
#include "core/ui/ReportParameters.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "stock/ui/frmSupplier.h"
#include "tests/stock/SupplierSchool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Captions are given with their ampersands, as in "&Details". A window without a tab widget gives
// an empty list, because the loop tests the pointer first.
QStringList supplierTabs(QWidget* window)
{
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabs"));
    QStringList captions;
    for (int i = 0; tabs && i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    return captions;
}

} // namespace

// Short look-ups by object name for the editor's boxes. A name that is not found is reported as a
// failure by child() and comes back null, which the tests then use unchecked, so renaming a
// control means changing it here as well.
class SupplierWindowTest : public SupplierSchool
{
protected:
    static QLineEdit* box(QWidget* w, const char* name) { return child<QLineEdit>(w, name); }
    static QComboBox* combo(QWidget* w, const char* name) { return child<QComboBox>(w, name); }
    // Replaces the text through key presses, because setText does not send the textEdited signal
    // that typing does.
    static void retype(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
};

TEST_F(SupplierWindowTest, ANewSupplierShowsItsDetailsAloneUntilTheFirstSaveGivesItAKey)
{
    // An empty key opens a new supplier. It has no key that stock items or orders could refer to,
    // so Details is its one tab.
    frmSupplier* editor = openSupplier(QString());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(supplierTabs(editor), QStringList({"&Details"}));
    EXPECT_TRUE(child<QCheckBox>(editor, "chkactive")->isChecked());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("New Supplier"));
    QPushButton* save = child<QPushButton>(editor, "cmdOK");
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(child<QPushButton>(editor, "cmdCancel")->text(), QStringLiteral("Revert"));

    // Blanks count as an edit, so the title gains its star, but not as a name: the title still
    // says New Supplier and the save stays off.
    QTest::keyClicks(box(editor, "txtname"), QStringLiteral("   "));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("New Supplier*")) << "a blank name";
    EXPECT_FALSE(save->isEnabled()) << "a blank name cannot be saved";
    // Retyped rather than added to, since the three blanks would otherwise stay in front of the
    // name.
    retype(box(editor, "txtname"), QStringLiteral("Acme Supplies"));
    QTest::keyClicks(box(editor, "txtemail"), QStringLiteral("sales@acme.example"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Acme Supplies*"));
    ASSERT_TRUE(save->isEnabled());
    save->click();

    // The highest id is the row just saved. The key is built from it, so a row with id 7 gets the
    // key HQ.7.
    const QString id =
        db().scalarNative(QStringLiteral("select max(id) from [External Suppliers]")).toString();
    EXPECT_EQ(editor->reuseKey(), QStringLiteral("HQ.") + id);
    EXPECT_EQ(stored(editor->reuseKey(), "name").toString(), QStringLiteral("Acme Supplies"));
    EXPECT_EQ(stored(editor->reuseKey(), "email").toString(), QStringLiteral("sales@acme.example"));
    EXPECT_EQ(stored(editor->reuseKey(), "db").toString(), QStringLiteral("HQ"));
    // The box was ticked from the start and never touched, and its default must still reach the
    // table.
    EXPECT_EQ(stored(editor->reuseKey(), "active").toInt(), 1);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Acme Supplies"));
    EXPECT_FALSE(save->isEnabled());
    // With a key the editor gains its other two tabs at once, without being reopened.
    EXPECT_EQ(supplierTabs(editor), QStringList({"&Details", "&Stock Items", "&Purchase Orders"}));
}

TEST_F(SupplierWindowTest, AStoredSupplierOpensUnchangedAndIsRaisedWithItsEditsWhenOpenedAgain)
{
    supplier(QStringLiteral("HQ.s1"), QStringLiteral("Acme"));
    frmSupplier* editor = openSupplier(QStringLiteral("HQ.s1"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(supplierTabs(editor), QStringList({"&Details", "&Stock Items", "&Purchase Orders"}));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Acme"));
    EXPECT_FALSE(editor->changed());
    EXPECT_FALSE(child<QPushButton>(editor, "cmdOK")->isEnabled());
    // The box names do not follow the columns: the stored phone is shown in txthomephone and the
    // stored fax, ending in 1001, in txtbusphone.
    const struct
    {
        const char* box;
        const char* text;
    } shown[] = {{"txtname", "Acme"},
                 {"txthomephone", "03 9000 1000"},
                 {"txtbusphone", "03 9000 1001"},
                 {"txtmobphone", "0400 000 000"},
                 {"txtemail", "orders@acme.example"},
                 {"txtstreet", "1 Mill Rd"},
                 {"txtpostcode", "3065"}};
    for (const auto& s : shown)
        EXPECT_EQ(box(editor, s.box)->text(), QString::fromUtf8(s.text)) << s.box;
    EXPECT_EQ(ComboItems::text(combo(editor, "cmbsuburb")), QStringLiteral("Fitzroy"));
    EXPECT_EQ(ComboItems::text(combo(editor, "cmbstates")), QStringLiteral("VIC"));
    EXPECT_EQ(ComboItems::text(combo(editor, "cmbcountry")), QStringLiteral("Australia"));

    // An edit is left unsaved before the supplier is opened again. The same window must come back
    // with " ext 4" still in the box; a reload or a second window would lose or hide it.
    QTest::keyClicks(box(editor, "txthomephone"), QStringLiteral(" ext 4"));
    EXPECT_EQ(openSupplier(QStringLiteral("HQ.s1")), editor);
    EXPECT_EQ(WindowFactory::loadedOfKind(SupplierKind).size(), 1);
    EXPECT_EQ(box(editor, "txthomephone")->text(), QStringLiteral("03 9000 1000 ext 4"));
    EXPECT_TRUE(editor->changed());

    // The editor still holds its unsaved edit, so an answer is set ready for the question that
    // closing it may ask.
    dialogs().answer(Dialogs::No);
    try {
        // An unknown key must throw an error that names the key. The failure line is reached if
        // the opener returns normally.
        Routines::opensupplier(QStringLiteral("HQ.gone"));
        ADD_FAILURE() << "a missing supplier opened";
    } catch (const talvora::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("HQ.gone"))) << e.what();
    }
    // The failed opening leaves no window behind; the one counted is the editor of HQ.s1.
    EXPECT_EQ(WindowFactory::loadedOfKind(SupplierKind).size(), 1);
}

TEST_F(SupplierWindowTest, ASuburbFillsTheAddressFromThePostcodes)
{
    // Richmond is stored in two states, VIC first. A blank state is expected to find NSW, so the
    // first match is not simply the first row inserted.
    postcode(QStringLiteral("Richmond"), QStringLiteral("VIC"), QStringLiteral("3121"),
             QStringLiteral("Australia"));
    postcode(QStringLiteral("Richmond"), QStringLiteral("NSW"), QStringLiteral("2753"),
             QStringLiteral("Australia"));
    postcode(QStringLiteral("O'Connor"), QStringLiteral("ACT"), QStringLiteral("2602"),
             QStringLiteral("Australia"));
    const struct
    {
        const char* name;
        const char* state;
        const char* suburb;
        const char* wantState;
        const char* wantPostcode;
    } cases[] = {
        {"blank state: the first match", "", "Richmond", "NSW", "2753"},
        {"a chosen state narrows and stays", "VIC", "Richmond", "VIC", "3121"},
        {"a quote in the suburb", "", "O'Connor", "ACT", "2602"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Held in a QPointer because the editor deletes itself once closed.
        QPointer<frmSupplier> editor = openSupplier(QString());
        ASSERT_TRUE(editor);
        // The state is set before the suburb, because choosing the suburb starts the look-up and a
        // state chosen later could not narrow it.
        ComboItems::setText(combo(editor, "cmbstates"), QString::fromUtf8(c.state));
        ComboItems::setText(combo(editor, "cmbsuburb"), QString::fromUtf8(c.suburb));
        EXPECT_EQ(ComboItems::text(combo(editor, "cmbstates")), QString::fromUtf8(c.wantState));
        EXPECT_EQ(ComboItems::text(combo(editor, "cmbcountry")), QStringLiteral("Australia"));
        EXPECT_EQ(box(editor, "txtpostcode")->text(), QString::fromUtf8(c.wantPostcode));
        EXPECT_TRUE(editor->changed());
        // The filled address counts as an edit, so closing asks whether to save; No drops it and
        // nothing is stored between cases.
        dialogs().answer(Dialogs::No);
        editor->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(SupplierWindowTest, ASaveLearnsThePostcodeOnlyOfAWholeAddress)
{
    const struct
    {
        const char* name;
        const char* country;
        int learned;
    } cases[] = {{"all four parts", "New Zealand", 1}, {"no country", "", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the row learned from New Zealand is not counted again in the
        // case without a country, which has the same suburb and postcode.
        db().execNative(QStringLiteral("delete from postcodes"));
        frmSupplier* editor = openSupplier(QString());
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(box(editor, "txtname"), QStringLiteral("Kiwi Gear"));
        ComboItems::setText(combo(editor, "cmbcountry"), QString::fromUtf8(c.country));
        ComboItems::setText(combo(editor, "cmbsuburb"), QStringLiteral("Te Aro"));
        ComboItems::setText(combo(editor, "cmbstates"), QStringLiteral("Wellington"));
        // Set after the suburb and the state, so that a look-up set off by those cannot replace
        // it.
        box(editor, "txtpostcode")->setText(QStringLiteral("6011"));
        child<QPushButton>(editor, "cmdOK")->click();
        // The supplier is saved with its postcode in both cases; a missing country stops the
        // learning, not the save.
        EXPECT_EQ(stored(editor->reuseKey(), "postcode").toString(), QStringLiteral("6011"));
        EXPECT_EQ(db().scalarNative(QStringLiteral("select count(*) from postcodes where suburb = "
                                                   "'Te Aro' and postcode = '6011'"))
                      .toInt(),
                  c.learned);
        // The save left nothing changed, so no answer is needed for this close.
        editor->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(SupplierWindowTest, RevertPutsBackEveryFieldAndANewSupplierCanStillBeSaved)
{
    supplier(QStringLiteral("HQ.s1"), QStringLiteral("Acme"));
    frmSupplier* stored1 = openSupplier(QStringLiteral("HQ.s1"));
    ASSERT_NE(stored1, nullptr);
    // Edits a replaced text, a text with an addition, a combo and a check box, so the revert is
    // tried on the different kinds of control.
    retype(box(stored1, "txtname"), QStringLiteral("Acme Pty"));
    QTest::keyClicks(box(stored1, "txtstreet"), QStringLiteral(" West"));
    ComboItems::setText(combo(stored1, "cmbsuburb"), QStringLiteral("Carlton"));
    child<QCheckBox>(stored1, "chkactive")->click();
    ASSERT_TRUE(stored1->changed());
    child<QPushButton>(stored1, "cmdCancel")->click();
    EXPECT_EQ(box(stored1, "txtname")->text(), QStringLiteral("Acme"));
    EXPECT_EQ(box(stored1, "txtstreet")->text(), QStringLiteral("1 Mill Rd"));
    EXPECT_EQ(ComboItems::text(combo(stored1, "cmbsuburb")), QStringLiteral("Fitzroy"));
    EXPECT_TRUE(child<QCheckBox>(stored1, "chkactive")->isChecked());
    EXPECT_FALSE(stored1->changed());
    EXPECT_EQ(stored1->windowTitle(), QStringLiteral("Acme"));
    EXPECT_FALSE(child<QPushButton>(stored1, "cmdOK")->isEnabled());

    // A new supplier has no stored row to go back to. Its revert gives the opening state: blank
    // boxes, an empty country and the Active box ticked.
    frmSupplier* fresh = openSupplier(QString());
    ASSERT_NE(fresh, nullptr);
    QTest::keyClicks(box(fresh, "txtname"), QStringLiteral("Dojo Mats"));
    child<QCheckBox>(fresh, "chkactive")->click();
    ComboItems::setText(combo(fresh, "cmbcountry"), QStringLiteral("Japan"));
    child<QPushButton>(fresh, "cmdCancel")->click();
    EXPECT_EQ(box(fresh, "txtname")->text(), QString());
    EXPECT_EQ(ComboItems::text(combo(fresh, "cmbcountry")), QString());
    EXPECT_TRUE(child<QCheckBox>(fresh, "chkactive")->isChecked());
    EXPECT_EQ(fresh->windowTitle(), QStringLiteral("New Supplier"));
    EXPECT_FALSE(child<QPushButton>(fresh, "cmdOK")->isEnabled());
    // The same name is typed again after the revert, so a window that took it as unchanged would
    // keep the save off. The stored active of 1 shows that the earlier untick was dropped too.
    QTest::keyClicks(box(fresh, "txtname"), QStringLiteral("Dojo Mats"));
    child<QPushButton>(fresh, "cmdOK")->click();
    EXPECT_FALSE(fresh->reuseKey().isEmpty());
    EXPECT_EQ(stored(fresh->reuseKey(), "name").toString(), QStringLiteral("Dojo Mats"));
    EXPECT_EQ(stored(fresh->reuseKey(), "active").toInt(), 1);
}

TEST_F(SupplierWindowTest, ClosingWithEditsFollowsTheAnswer)
{
    const struct
    {
        const char* name;
        Dialogs::Button answer;
        bool closes;
        const char* storedName;
    } cases[] = {
        {"Yes saves and closes", Dialogs::Yes, true, "Acme Sports"},
        {"No closes and drops the edits", Dialogs::No, true, "Acme"},
        {"Cancel keeps the window and its edits", Dialogs::Cancel, false, "Acme"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The Yes case stores a new name, so the supplier is put back as Acme before each case.
        db().execNative(QStringLiteral("delete from [External Suppliers]"));
        supplier(QStringLiteral("HQ.s1"), QStringLiteral("Acme"));
        dialogs().clear();
        QPointer<frmSupplier> editor = openSupplier(QStringLiteral("HQ.s1"));
        ASSERT_TRUE(editor);
        // Typed at the end of the loaded name, which makes it "Acme Sports".
        QTest::keyClicks(box(editor, "txtname"), QStringLiteral(" Sports"));
        dialogs().answer(c.answer);
        // close() tells whether the window accepted the close, which is false for Cancel.
        EXPECT_EQ(editor->close(), c.closes);
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Save Changes"));
        // The question uses the name as typed, not the stored "Acme".
        EXPECT_EQ(dialogs().messages().first().text,
                  QStringLiteral("Save changes to Acme Sports ?"));
        EXPECT_EQ(dialogs().messages().first().buttons,
                  Dialogs::Yes | Dialogs::No | Dialogs::Cancel);
        EXPECT_EQ(stored(QStringLiteral("HQ.s1"), "name").toString(),
                  QString::fromUtf8(c.storedName));
        QCoreApplication::processEvents();
        // The pointer turns null when the closed window is deleted, which happens while the
        // pending events are run.
        EXPECT_EQ(editor.isNull(), c.closes);
        // After Cancel the window is still open. Its edits are reverted so that the second close
        // asks nothing, and it must go because opening the same key again would raise this window
        // instead of loading a fresh one.
        if (editor) {
            EXPECT_EQ(box(editor, "txtname")->text(), QStringLiteral("Acme Sports"));
            child<QPushButton>(editor, "cmdCancel")->click();
            editor->close();
            QCoreApplication::processEvents();
        }
    }
}

TEST_F(SupplierWindowTest, ActiveClearedInTheListStaysClearedWhenTheEditorSavesAName)
{
    supplier(QStringLiteral("HQ.s1"), QStringLiteral("Acme"));
    frmSupplier* editor = openSupplier(QStringLiteral("HQ.s1"));
    ASSERT_NE(editor, nullptr);
    // Changes the row behind the open editor, whose box still shows the old tick.
    db().execNative(QStringLiteral("update [External Suppliers] set active = 0 where k = 'HQ.s1'"));
    QTest::keyClicks(box(editor, "txtname"), QStringLiteral(" Sports"));
    child<QPushButton>(editor, "cmdOK")->click();
    EXPECT_EQ(stored(QStringLiteral("HQ.s1"), "name").toString(), QStringLiteral("Acme Sports"));
    // The name was the one field edited, so active must keep the 0 from elsewhere. A save that
    // wrote the whole form would put the stale tick back as 1.
    EXPECT_EQ(stored(QStringLiteral("HQ.s1"), "active").toInt(), 0);

    // The editor shows the box as stored after its save, and a change of the box is written.
    EXPECT_FALSE(child<QCheckBox>(editor, "chkactive")->isChecked());
    // The box was cleared by the save, so this click ticks it; now it is an edit made here and has
    // to be written.
    child<QCheckBox>(editor, "chkactive")->click();
    EXPECT_TRUE(child<QPushButton>(editor, "cmdOK")->isEnabled());
    child<QPushButton>(editor, "cmdOK")->click();
    EXPECT_EQ(stored(QStringLiteral("HQ.s1"), "active").toInt(), 1);
}

TEST_F(SupplierWindowTest, ASupplierDeletedElsewhereIsToldByNameAndNothingSavesAfterwards)
{
    supplier(QStringLiteral("HQ.s1"), QStringLiteral("Acme"));
    frmSupplier* editor = openSupplier(QStringLiteral("HQ.s1"));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(box(editor, "txtname"), QStringLiteral(" Sports"));
    {
        // The row is deleted through a connection of its own, as another user would do it, and the
        // block ends that connection's life before the save is tried.
        Db::Connection other;
        other.open(db().connectionString());
        other.execNative(QStringLiteral("delete from [External Suppliers] where k = 'HQ.s1'"));
    }
    QPushButton* save = child<QPushButton>(editor, "cmdOK");
    save->click();
    ASSERT_FALSE(dialogs().messages().isEmpty());
    EXPECT_EQ(dialogs().messages().back().title, "Changed Elsewhere");
    // The message names the supplier as it was loaded, "Acme", not with the " Sports" typed since.
    EXPECT_EQ(dialogs().messages().back().text, "The supplier \"Acme\" was deleted elsewhere since "
                                                "it was shown here, so nothing was saved.");
    // The save must not bring the deleted supplier back as a new row.
    EXPECT_EQ(db().scalarNative(
                      QStringLiteral("select count(*) from [External Suppliers] where k = 'HQ.s1'"))
                  .toInt(),
              0);
    EXPECT_FALSE(save->isEnabled());
    // Revert is off as well, since there is no stored supplier left to go back to.
    EXPECT_FALSE(child<QPushButton>(editor, "cmdCancel")->isEnabled());
    EXPECT_FALSE(editor->changed()) << "closing has nothing to ask";
    QTest::keyClicks(box(editor, "txtname"), QStringLiteral("!"));
    EXPECT_FALSE(save->isEnabled()) << "typing on does not offer the save again";
    // The count is taken just before closing, so that the message about the deletion is not
    // mistaken for a question asked by the close.
    const qsizetype told = dialogs().messages().size();
    editor->close();
    EXPECT_EQ(dialogs().messages().size(), told) << "closing asks nothing of a gone supplier";
}

TEST_F(SupplierWindowTest, AReportRunFromTheEditorIsNarrowedToTheSupplier)
{
    supplier(QStringLiteral("HQ.s1"), QStringLiteral("Acme"));
    // Both editors are used through the interface that reports ask for their conditions, so
    // makesqlparam is called as a report would call it.
    const ReportParameterSource* stored1 = openSupplier(QStringLiteral("HQ.s1"));
    const ReportParameterSource* fresh = openSupplier(QString());
    ASSERT_NE(stored1, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(stored1->makesqlparam(QStringLiteral("Vendor"), QStringLiteral("p.[ordered from]")),
              QStringLiteral("((p.[ordered from]) in ('HQ.s1'))"));
    // An unsaved supplier has no key, so its condition matches no row. Leaving the condition out
    // would run the report over the other suppliers.
    EXPECT_EQ(fresh->makesqlparam(QStringLiteral("Vendor"), QStringLiteral("s.k")),
              QStringLiteral("(FALSE)"));
    // A parameter that is not about suppliers gets a condition that holds for each row where the
    // column is not null, so it does not narrow the report to this supplier.
    EXPECT_EQ(stored1->makesqlparam(QStringLiteral("Student"), QStringLiteral("m.k")),
              QStringLiteral("((m.k) = (m.k))"));
}
