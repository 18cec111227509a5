// The member window's family: choosing and typing a family, the family dialog with two windows
// open, the family list, and copying a relative's details into a window.
#include "core/DataLinks.h"
#include "core/ui/ComboItems.h"
#include "members/ui/dlgFamily.h"
#include "menus/ui/menusNewStudent.h"
#include "platform/datepicker/ui/DatePicker.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/members/StudentWindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

using Dialogs::RecordingDialogs;

namespace {

// The tests drive real member windows over a small set of rows: Ann and Eve in the Lee family
// (HQ.f1), Cal and Dee in the Smith family (HQ.f2). The helpers type into the family combo, send
// it focus events, work the family dialog while it is open, and read the family list as the view
// shows it. Each test then checks three things against each other: what the window shows, which
// family key it holds, and what the tables contain. Answers to questions are queued before the
// step that asks them.
class StudentFamilyTest : public StudentWindowTest
{
protected:
    void SetUp() override
    {
        StudentWindowTest::SetUp();
        // The Smiths: Cal at a full address, Dee with no street; Eve Lee with an e-mail and a
        // call made, whose Contact page is not shown.
        db().execNative(
            QStringLiteral("INSERT INTO family (db, k, fname) VALUES ('HQ','HQ.f2','Smith')"));
        db().execNative(QStringLiteral(
            "INSERT INTO members (db, k, [Given Names], Surname, Family, [Street Address], "
            "Suburb, State, Country, Postcode, [Home Phone], [Business Phone], "
            "[Mobile Phone], Email, Callmade2) VALUES "
            "('HQ','HQ.m2','Cal','Smith','HQ.f2','1 High St','Glenelg','SA','Australia',"
            "'5045','8111','8222','0400',NULL,NULL), "
            "('HQ','HQ.m3','Dee','Smith','HQ.f2',NULL,'Brighton','VIC','Australia','3186',"
            "'9111','9222','0411',NULL,NULL), "
            "('HQ','HQ.m4','Eve','Lee','HQ.f1',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,"
            "'eve@lee.example',45600)"));
        // The family and members were written straight to the tables, so the shared lists are read
        // again before a window opens.
        DataLinks::reloadlists();
    }

    static QComboBox* family(QWidget* window) { return child<QComboBox>(window, "cmbfamily"); }
    static Grid& familyList(QWidget* window)
    {
        return child<GridView>(window, "tlstfamily")->grid();
    }
    // What the list shows: each row's text in its shown columns, with the member it opens.
    static QStringList listed(QWidget* window)
    {
        QCoreApplication::processEvents(); // the list shows its rows once the fill is over
        auto* view = child<GridView>(window, "tlstfamily");
        const QAbstractItemModel* model = view->model();
        QStringList rows;
        for (int r = 0; r < model->rowCount(); ++r) {
            // Goes through the view's model, not the grid, so that the text and order are those on
            // the screen.
            QStringList shown;
            for (int c = 0; c < model->columnCount(); ++c) {
                // Hidden columns and columns of no width are left out, so a column the user cannot
                // see adds nothing to the text.
                if (!view->isColumnHidden(c) && view->columnWidth(c) > 0)
                    shown << model->index(r, c).data().toString();
            }
            // A row of the view need not have the same number in the grid. The role gives the
            // grid's row, from which the member key is read, so Cal's line becomes "Cal=HQ.m2".
            const int row = model->index(r, 0).data(GridItemModel::ListRowRole).toInt();
            rows << shown.join(QLatin1Char('|')) + QLatin1Char('=') +
                        view->grid().text(row, QStringLiteral("k"));
        }
        return rows;
    }
    static void type(QWidget* window, const QString& text)
    {
        family(window)->lineEdit()->clear();
        // Sends keys one by one, since QLineEdit reports textEdited for typing but not for
        // setText().
        QTest::keyClicks(family(window)->lineEdit(), text);
    }
    // The focus leaves the family combo for the next control.
    static void leave(QWidget* window)
    {
        // The event goes straight to the combo, so no other control has to take the focus and the
        // window need not be active. sendEvent() returns after it has been handled, including the
        // question it may raise.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(family(window), &out);
    }
    QVariant storedFamilyName(const QString& name)
    {
        // The name is bound, so it may contain quotes. The result is Null when no family has
        // exactly this name.
        return db().scalarNative(QStringLiteral("SELECT fname FROM family WHERE fname=?"), {name});
    }
    int families()
    {
        return db().scalarNative(QStringLiteral("SELECT count(*) FROM family")).toInt();
    }

    // Clicks the family button of the window and works the dialog it shows.
    static void withDialog(QWidget* window, const std::function<void(dlgFamily&)>& work)
    {
        bool seen = false;
        // Set up before the click, because the click does not return while the dialog runs. The
        // timer then fires in the dialog's event loop, and the local variables caught by reference
        // are still alive.
        QTimer::singleShot(0, window, [&] {
            auto* dialog = window->findChild<dlgFamily*>();
            ASSERT_NE(dialog, nullptr);
            seen = true;
            work(*dialog);
            // Closes a dialog that the work left open, for example after a refused save. Otherwise
            // the click below would not return.
            if (dialog->isVisible())
                child<QPushButton>(dialog, "CancelButton")->click();
        });
        child<QPushButton>(window, "cmdeditfamilyname")->click();
        // Fails the test when no dialog came up; without this the checks inside the work would be
        // skipped unnoticed.
        EXPECT_TRUE(seen);
    }
    static void retype(dlgFamily& dialog, const QString& text)
    {
        auto* box = child<QLineEdit>(&dialog, "txtfamily");
        // With everything selected, the first key replaces the old text.
        box->selectAll();
        QTest::keyClicks(box, text);
    }
};

// One long family or suburb name anywhere in the school widens a member window by no more than
// its boxes may take, a quarter of the screen each, before their lists are read and after; the
// boxes still hold the names whole.
TEST_F(StudentFamilyTest, ALongFamilyOrSuburbNameWidensTheWindowNoMoreThanItsBoxesMayTake)
{
    frmStudent* plain = open(annKey());
    ASSERT_NE(plain, nullptr);
    // The width to compare with, measured before any long name is stored.
    const int plainWidth = plain->minimumSizeHint().width();
    plain->close();
    settle();
    const QString ordinary =
        QStringLiteral("Montgomery-Fitzwilliam-Worthington and the Pemberton-Smythe family");
    // 35 letters 115 times make 4025 characters, far wider than a screen.
    const QString huge = QStringLiteral("Wolfeschlegelsteinhausenbergerdorff").repeated(115);
    db().execNative("INSERT INTO family (db, k, fname) VALUES ('HQ','HQ.f3',?), ('HQ','HQ.f4',?)",
                    {ordinary, huge});
    db().execNative("INSERT INTO postcodes (suburb, state, postcode) VALUES (?, 'VIC', '3000'), "
                    "(?, 'VIC', '3001')",
                    {ordinary, huge});
    DataLinks::reloadlists();
    frmStudent* window = open(annKey());
    ASSERT_NE(window, nullptr);
    const QRect area = window->screen()->availableGeometry();
    auto* suburb = child<QComboBox>(window, "cmbsuburb");
    // The unread state has to be measured first, since reading the lists cannot be undone in the
    // same window.
    for (const bool read : {false, true}) {
        SCOPED_TRACE(read ? "with the lists read" : "before the lists are read");
        if (read) {
            chooseFamily(window, QStringLiteral("HQ.f4"));
            QFocusEvent focus(QEvent::FocusIn);
            // Bringing the focus in makes the suburb box read its list.
            QApplication::sendEvent(suburb, &focus);
            QCoreApplication::processEvents();
            EXPECT_EQ(family(window)->currentText(), huge);
            EXPECT_GE(suburb->findText(huge), 0);
        }
        // Two boxes of at most a quarter each make half the screen: at 800 pixels, 200 for each
        // box and 400 more for the window.
        EXPECT_LE(window->minimumSizeHint().width(), plainWidth + area.width() / 2);
        EXPECT_LE(family(window)->width(), area.width() / 4);
        EXPECT_LE(suburb->width(), area.width() / 4);
    }
}

TEST_F(StudentFamilyTest, ANewMemberStartsWithoutAFamilyAndTheExactNameChoosesOneUnasked)
{
    frmStudent* blank = open(QString());
    ASSERT_NE(blank, nullptr);
    auto* button = child<QPushButton>(blank, "cmdeditfamilyname");
    EXPECT_EQ(family(blank)->currentText(), QString());
    // The button says New while the box is empty and Edit once it has text. Edit stays disabled
    // until the text is the name of a stored family.
    EXPECT_EQ(button->text(), QStringLiteral("New"));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(listed(blank).isEmpty());

    // The beginning of a stored name must not choose that family.
    type(blank, QStringLiteral("Smit"));
    EXPECT_EQ(button->text(), QStringLiteral("Edit"));
    EXPECT_FALSE(button->isEnabled());
    type(blank, QStringLiteral("Smith"));
    leave(blank);
    // Leaving the box with the exact name chooses the family, so there is nothing to ask.
    EXPECT_TRUE(dialogs().asked().isEmpty());
    EXPECT_EQ(blank->familyKey(), QStringLiteral("HQ.f2"));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(listed(blank), QStringList({"Cal=HQ.m2", "Dee=HQ.m3"}));
    EXPECT_TRUE(blank->dirty());
}

TEST_F(StudentFamilyTest, ANewNameAnsweredNoIsKeptSelectedAndNothingIsStored)
{
    frmStudent* blank = open(QString());
    type(blank, QStringLiteral("Nguyen"));
    // Queued first, because the question is asked and answered inside leave().
    dialogs().answer(Dialogs::No);
    leave(blank);
    // Lets work posted while the focus was leaving run before the selection is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().at(0).title, QStringLiteral("Confirm new family"));
    EXPECT_EQ(dialogs().messages().at(0).text, QStringLiteral("Create new family 'Nguyen' ?"));
    EXPECT_EQ(dialogs().messages().at(0).buttons, Dialogs::Yes | Dialogs::No);
    EXPECT_TRUE(listed(blank).isEmpty());
    // The whole name is selected, so the next key typed replaces it.
    EXPECT_EQ(family(blank)->lineEdit()->selectedText(), QStringLiteral("Nguyen"));
    EXPECT_EQ(blank->familyKey(), QString());
    // Still just Lee and Smith.
    EXPECT_EQ(families(), 2);
}

// A name pasted past what the Family box holds is kept whole and refused naming the box: no
// family is asked for or written, and nothing stays once the window is given up.
TEST_F(StudentFamilyTest, ANameLongerThanTheFamilyBoxHoldsIsRefusedWholeAndNothingIsStored)
{
    // 13 letters 3077 times are 40,001 characters, cut to 40,000.
    const QString name = QStringLiteral("Wolfeschlegel").repeated(3077).left(40'000);
    QPointer<frmStudent> blank = open(QString());
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard is shared with the rest of the desktop, so its text is kept and put back after
    // the paste.
    const QString clipped = clipboard->text();
    clipboard->setText(name);
    family(blank)->lineEdit()->clear();
    QTest::keyClick(family(blank)->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    clipboard->setText(clipped);
    EXPECT_EQ(family(blank)->currentText().size(), name.size()) << "kept whole, not cut";
    dialogs().clear();
    // A Yes is waiting, so if the window did ask to create the family, the name would be stored
    // and the count below would show it.
    dialogs().answer(Dialogs::Yes);
    leave(blank);
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().at(0).title, QStringLiteral("Family name too long"));
    EXPECT_TRUE(dialogs().messages().at(0).text.startsWith(
        QStringLiteral("The Family name typed is 40,000 characters long")))
        << dialogs().messages().at(0).text.left(200).toStdString();
    EXPECT_EQ(families(), 2);
    blank->close();
    // Deletes objects waiting for deleteLater(), so that a write made while the window is being
    // destroyed would still be caught by the counts below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(families(), 2);
    EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT count(*) FROM family WHERE length(fname) "
                                               "> 1000"))
                  .toInt(),
              0);
}

// Cancel leaves without saving: with an unlisted family typed (or one longer than the box
// holds), a click on it asks for no family and closes the window; nothing is written.
TEST_F(StudentFamilyTest, CancelWithAnUnlistedFamilyTypedClosesUnasked)
{
    for (const QString& name : {QStringLiteral("Nguyen"), QString(40'000, QLatin1Char('N'))}) {
        SCOPED_TRACE(name.size());
        // The pointer turns null if closing deletes the window, which the check below accepts as
        // closed.
        QPointer<frmStudent> window = open(annKey());
        ASSERT_NE(window, nullptr);
        window->activateWindow();
        QApplication::setActiveWindow(window);
        // Here the combo needs the real focus, because the test is about what happens when a click
        // takes it away.
        family(window)->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(family(window)->hasFocus());
        // Puts the text in without choosing an item or leaving the box, so the name is still
        // undecided at the click.
        family(window)->lineEdit()->setText(name);
        dialogs().clear();
        // A mouse click on the button, unlike calling click(), can move the focus as a user's
        // click does.
        QTest::mouseClick(child<QPushButton>(window, "Command2"), Qt::LeftButton);
        settle();
        EXPECT_TRUE(dialogs().messages().isEmpty())
            << dialogs().messages().value(0).title.toStdString();
        EXPECT_TRUE(window.isNull() || !window->isVisible()) << "the window closed";
        EXPECT_EQ(families(), 2);
        // Ann still belongs to the Lee family in the table.
        EXPECT_EQ(db().scalarNative("SELECT Family FROM members WHERE k = ?", {annKey()}),
                  QVariant(QStringLiteral("HQ.f1")));
    }
}

TEST_F(StudentFamilyTest, ANewNameAnsweredYesIsStoredAsTypedAndChosen)
{
    // Bound, so quotes of either kind are stored; the combo does not trim.
    for (const QString& name :
         {QStringLiteral("Nguyen"), QStringLiteral("O'Neill"), QStringLiteral("The \"Aces\""),
          QStringLiteral(" Park "), QStringLiteral("   ")}) {
        SCOPED_TRACE(name.toStdString());
        frmStudent* blank = open(QString());
        dialogs().clear();
        type(blank, name);
        dialogs().answer(Dialogs::Yes);
        leave(blank);
        // The one message is the question itself; an error would make it two.
        EXPECT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(storedFamilyName(name).toString(), name);
        const QString key = blank->familyKey();
        EXPECT_FALSE(key.isEmpty());
        // The window's key and the combo's current item must agree on the new family.
        EXPECT_EQ(ComboItems::currentKey(family(blank)), key);
        EXPECT_EQ(family(blank)->currentText(), name);
        // The button goes by the trimmed text: " Park " gives Edit, while the name of three blanks
        // gives New although a family is chosen.
        EXPECT_EQ(child<QPushButton>(blank, "cmdeditfamilyname")->text(),
                  name.trimmed().isEmpty() ? QStringLiteral("New") : QStringLiteral("Edit"));
        delete blank;
    }
}

TEST_F(StudentFamilyTest, TheDialogTrimsAndRefusesANameOfBlanks)
{
    frmStudent* blank = open(QString());
    withDialog(blank, [&](dlgFamily& dialog) {
        auto* ok = child<QPushButton>(&dialog, "OKButton");
        // The dialog starts with a selected placeholder name, and OK stays off until a usable name
        // replaces it.
        EXPECT_EQ(child<QLineEdit>(&dialog, "txtfamily")->selectedText(),
                  QStringLiteral("New Family"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New Family"));
        EXPECT_FALSE(ok->isEnabled());
        // Trimmed, these three blanks leave nothing, so OK stays off.
        retype(dialog, QStringLiteral("   "));
        EXPECT_FALSE(ok->isEnabled());
        retype(dialog, QStringLiteral("  Nguyen "));
        // The title shows the text as typed. Its own blank and the two typed ones make three
        // before the name.
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Create family   Nguyen "));
        EXPECT_TRUE(ok->isEnabled());
        ok->click();
    });
    // Found by exact comparison, so the blanks around the name were not stored. A name typed into
    // the combo itself keeps its blanks.
    EXPECT_EQ(storedFamilyName(QStringLiteral("Nguyen")).toString(), QStringLiteral("Nguyen"));
    EXPECT_EQ(family(blank)->currentText(), QStringLiteral("Nguyen"));
}

TEST_F(StudentFamilyTest, ACreatedFamilyIsChosenOnlyByTheOpener)
{
    // A second window is open while the family is created from the other one.
    frmStudent* ann = open(annKey());
    frmStudent* blank = open(QString());
    withDialog(blank, [&](dlgFamily& dialog) {
        retype(dialog, QStringLiteral("O'Neill"));
        child<QPushButton>(&dialog, "OKButton")->click();
    });
    // The quote in the name is doubled because it is written into the SQL text here.
    const QVariant key =
        db().scalarNative(QStringLiteral("SELECT k FROM family WHERE fname='O''Neill'"));
    ASSERT_FALSE(key.isNull());
    EXPECT_EQ(blank->familyKey(), key.toString());
    EXPECT_EQ(ann->familyKey(), QStringLiteral("HQ.f1"));
    // Ann's combo has received the new item, though her choice stays as it was.
    EXPECT_GE(ComboItems::indexOfKey(family(ann), key.toString()), 0);
    // A longer list is not an edit of the member.
    EXPECT_FALSE(ann->dirty());
}

TEST_F(StudentFamilyTest, ARenameReachesEveryWindowAndChangesNoChoice)
{
    // Cal's window, where the rename is made, is opened first, so it is not the latest window when
    // the dialog comes up.
    frmStudent* cal = open(QStringLiteral("HQ.m2"));
    frmStudent* ann = open(annKey());
    withDialog(cal, [&](dlgFamily& dialog) {
        // The title is the bare name until it is changed, then it shows the old and the new name.
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Smith"));
        retype(dialog, QStringLiteral("Smyth"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Smith -> Smyth"));
        child<QPushButton>(&dialog, "OKButton")->click();
    });
    EXPECT_EQ(storedFamilyName(QStringLiteral("Smyth")).toString(), QStringLiteral("Smyth"));
    // The row was renamed, not replaced by a third one.
    EXPECT_EQ(families(), 2);
    EXPECT_EQ(family(cal)->currentText(), QStringLiteral("Smyth"));
    EXPECT_EQ(cal->familyKey(), QStringLiteral("HQ.f2"));
    EXPECT_EQ(ann->familyKey(), QStringLiteral("HQ.f1"));
    // Smith is not Ann's family, so this checks an item that is listed but not chosen.
    EXPECT_EQ(family(ann)->itemText(ComboItems::indexOfKey(family(ann), "HQ.f2")),
              QStringLiteral("Smyth"));
    // The family's row has changed, not the member's, so neither window has anything to save.
    EXPECT_FALSE(cal->dirty());
    EXPECT_FALSE(ann->dirty());
}

TEST_F(StudentFamilyTest, AFailedCreationWritesNothingAndSaysSo)
{
    frmStudent* blank = open(QString());
    withDialog(blank, [&](dlgFamily& dialog) {
        retype(dialog, QStringLiteral("Nguyen"));
        // Set just before OK is clicked, so the failure falls on the creation and not on an
        // earlier statement.
        db().failStatement(1);
        child<QPushButton>(&dialog, "OKButton")->click();
        // A failed creation leaves the dialog open with the name in it. withDialog() then cancels
        // it.
        EXPECT_TRUE(dialog.isVisible());
    });
    EXPECT_EQ(families(), 2);
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().at(0).icon, Dialogs::Icon::Critical);
    EXPECT_TRUE(dialogs().messages().at(0).text.contains(QStringLiteral("nothing was changed")));
    // The opener must not end up with a key for a family that was never stored.
    EXPECT_EQ(blank->familyKey(), QString());
}

// The refusal is a warning, not a failure to try again: OK stays off whatever is typed next.
TEST_F(StudentFamilyTest, ARenameOfAFamilyDeletedElsewhereNamesItAsShownAndWritesNothing)
{
    frmStudent* cal = open(QStringLiteral("HQ.m2"));
    withDialog(cal, [&](dlgFamily& dialog) {
        retype(dialog, QStringLiteral("Smyth"));
        // The row goes after the dialog has been opened and filled, so only the save can find out.
        db().execNative(QStringLiteral("DELETE FROM family WHERE k='HQ.f2'"));
        auto* ok = child<QPushButton>(&dialog, "OKButton");
        ok->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(ok->toolTip(), QStringLiteral("This family was deleted elsewhere, so there is "
                                                "nothing to save it to."));
        // Typing a new name would normally turn OK on.
        retype(dialog, QStringLiteral("Smythe"));
        EXPECT_FALSE(ok->isEnabled());
    });
    EXPECT_TRUE(storedFamilyName(QStringLiteral("Smyth")).isNull());
    EXPECT_TRUE(storedFamilyName(QStringLiteral("Smythe")).isNull());
    ASSERT_EQ(dialogs().messages().size(), 1);
    const Dialogs::Message& refusal = dialogs().messages().at(0);
    EXPECT_EQ(refusal.title, QStringLiteral("Changed Elsewhere"));
    EXPECT_EQ(refusal.icon, Dialogs::Icon::Warning);
    // The message gives the name the dialog was opened with, not "Smyth", which was typed but
    // never stored.
    EXPECT_EQ(refusal.text,
              QStringLiteral("The family \"Smith\" was deleted elsewhere since it was shown here, "
                             "so nothing was saved."));
}

TEST_F(StudentFamilyTest, ActivatingAFamilyRowOpensThatMember)
{
    frmStudent* eve = open(QStringLiteral("HQ.m4"));
    ASSERT_EQ(listed(eve), QStringList({"Ann=HQ.m1", "Eve=HQ.m4"}));
    // Emits the view's signal in place of a real double-click. Row 0 is Ann, as checked above.
    emit child<GridView>(eve, "tlstfamily")->rowDoubleClicked(0, 0);
    frmStudent* ann = nullptr;
    // Looks through all open member windows, as the new one is not returned to the test.
    for (frmStudent* w : memberWindows())
        ann = w->k() == annKey() ? w : ann;
    ASSERT_NE(ann, nullptr);
    EXPECT_TRUE(ann->isVisible());
    // On the art the opening window's art list shows.
    EXPECT_EQ(ann->startart(), ComboItems::currentKey(child<QComboBox>(eve, "cmbArt")));
}

TEST_F(StudentFamilyTest, CopyingKeepsTypedTextAndBringsFamilyAndAddress)
{
    frmStudent* blank = open(QString());
    child<QLineEdit>(blank, "txtsurname")->setText(QStringLiteral("Kim"));
    // A family is chosen beforehand to show that copying replaces it, unlike the surname typed
    // above.
    ComboItems::selectKey(family(blank), QStringLiteral("HQ.f1"));
    blank->copystudentdetails(QStringLiteral("HQ.m3"));
    EXPECT_EQ(child<QLineEdit>(blank, "txtsurname")->text(), QStringLiteral("Kim"));
    EXPECT_EQ(blank->familyKey(), QStringLiteral("HQ.f2"));
    // Dee has no street stored, so the box stays empty.
    EXPECT_EQ(child<QLineEdit>(blank, "txtstreet")->text(), QString());
    EXPECT_EQ(child<QComboBox>(blank, "cmbsuburb")->currentText(), QStringLiteral("Brighton"));
    EXPECT_EQ(child<QComboBox>(blank, "cmbstates")->currentText(), QStringLiteral("VIC"));
    EXPECT_EQ(child<QComboBox>(blank, "cmbcountry")->currentText(), QStringLiteral("Australia"));
    EXPECT_EQ(child<QLineEdit>(blank, "txtpostcode")->text(), QStringLiteral("3186"));
    EXPECT_EQ(child<QLineEdit>(blank, "txthomephone")->text(), QStringLiteral("9111"));
    EXPECT_EQ(child<QLineEdit>(blank, "txtbusphone")->text(), QStringLiteral("9222"));
    EXPECT_EQ(child<QLineEdit>(blank, "txtmobphone")->text(), QStringLiteral("0411"));
    // The copied address has to be marked as changed for the member save to take it.
    EXPECT_TRUE(blank->tabinfo().changed(frmStudent::Contact));
    // Copying must not load pages that it has nothing to put on.
    EXPECT_FALSE(blank->tabinfo().inited(frmStudent::Sizes));
    // The family list follows the copied family and shows the Smiths.
    EXPECT_EQ(listed(blank), QStringList({"Cal=HQ.m2", "Dee=HQ.m3"}));
}

TEST_F(StudentFamilyTest, CopyingFromNoMemberChangesNothing)
{
    frmStudent* blank = open(QString());
    child<QLineEdit>(blank, "txtsurname")->setText(QStringLiteral("Kim"));
    // No member has this key, so there are no details to bring over.
    blank->copystudentdetails(QStringLiteral("HQ.nobody"));
    EXPECT_EQ(child<QLineEdit>(blank, "txtsurname")->text(), QStringLiteral("Kim"));
    EXPECT_EQ(blank->familyKey(), QString());
    EXPECT_FALSE(blank->tabinfo().changed(frmStudent::Contact));
    EXPECT_EQ(child<QComboBox>(blank, "cmbsuburb")->currentText(), QString());
}

TEST_F(StudentFamilyTest, CopyingIntoALoadedMemberKeepsItsStoredContactDetails)
{
    frmStudent* eve = open(QStringLiteral("HQ.m4"));
    // The copy has to deal with a page whose stored values are not in its boxes yet. This line
    // makes sure that the test starts from there.
    ASSERT_FALSE(eve->tabinfo().inited(frmStudent::Contact));
    eve->copystudentdetails(QStringLiteral("HQ.m2"));
    // Cal has no e-mail stored, and that must not empty Eve's own.
    EXPECT_EQ(child<QLineEdit>(eve, "txtemail")->text(), QStringLiteral("eve@lee.example"));
    // Eve's stored 45600 is the day number of 4 November 2024.
    EXPECT_EQ(child<DatePicker>(eve, "callMade_0")->value(), QVariant(QDate(2024, 11, 4)));
    // Eve had no street, so Cal's fills the empty box.
    EXPECT_EQ(child<QLineEdit>(eve, "txtstreet")->text(), QStringLiteral("1 High St"));
    EXPECT_EQ(child<QLineEdit>(eve, "txtsurname")->text(), QStringLiteral("Lee"));
}

TEST_F(StudentFamilyTest, ADropCopiesEachSelectedRowAndTheLastFamilyWins)
{
    frmStudent* blank = open(QString());
    Grid source;
    const int cal = source.addRow(QStringLiteral("Cal"));
    source.setValue(cal, QStringLiteral("is"), QStringLiteral("Student"));
    source.setValue(cal, QStringLiteral("k"), QStringLiteral("HQ.m2"));
    const int ann = source.addRow(QStringLiteral("Ann"));
    source.setValue(ann, QStringLiteral("k"), annKey());
    // Ann's own row is not selected, only this order below her. The order stands for the member it
    // hangs under.
    const int order = source.addChildRow(ann, QStringLiteral("Order"));
    source.setValue(order, QStringLiteral("is"), QStringLiteral("Order"));
    source.setValue(order, QStringLiteral("k"), QStringLiteral("HQ.o1"));
    // The payment carries the key of a real member, Dee. If the drop took it for a member row, her
    // family HQ.f2 would come last and win.
    const int payment = source.addRow(QStringLiteral("Payment"));
    source.setValue(payment, QStringLiteral("is"), QStringLiteral("Payment"));
    source.setValue(payment, QStringLiteral("k"), QStringLiteral("HQ.m3"));
    for (int row : {cal, order, payment})
        source.setRowSelected(row, true);
    blank->dodrop(source);
    // Cal's row brings HQ.f2 first, then the order brings Ann's HQ.f1, which stays.
    EXPECT_EQ(blank->familyKey(), QStringLiteral("HQ.f1"));
    // The surname was empty when Cal was copied, so his went in, and Ann's could no longer replace
    // it.
    EXPECT_EQ(child<QLineEdit>(blank, "txtsurname")->text(), QStringLiteral("Smith"));
    EXPECT_EQ(child<QComboBox>(blank, "cmbsuburb")->currentText(), QStringLiteral("Glenelg"));
}

TEST_F(StudentFamilyTest, NewStudentInFamilyStartsInTheSelectedMembersFamily)
{
    Grid list;
    const int row = list.addRow(QStringLiteral("Cal"));
    list.setValue(row, QStringLiteral("is"), QStringLiteral("Student"));
    list.setValue(row, QStringLiteral("k"), QStringLiteral("HQ.m2"));
    // The new member's family is taken from the selected row, so the row must be selected before
    // the call.
    list.setRowSelected(row, true);
    menus::newStudentInFamily(&list, QStringLiteral("HQ.d1"), QString());
    // The cast gives null if the window returned is not a member window, and the check below then
    // stops the test.
    auto* blank = qobject_cast<frmStudent*>(menus::gNewStudent());
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(blank->isVisible());
    // Family and street are both Cal's, so the new window got his details as well as his family.
    EXPECT_EQ(blank->familyKey(), QStringLiteral("HQ.f2"));
    EXPECT_EQ(child<QLineEdit>(blank, "txtstreet")->text(), QStringLiteral("1 High St"));
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

} // namespace

TEST_F(StudentFamilyTest, TheFamilyListShowsEveryMemberOfTheFamilyWhole)
{
    // A first name much longer than the others, to test the width of the column.
    db().execNative(
        QStringLiteral("INSERT INTO members (db, k, [Given Names], Surname, Family) VALUES "
                       "('HQ','HQ.m5','Bartholomew Alexander','Smith','HQ.f2')"));
    frmStudent* cal = open(QStringLiteral("HQ.m2"));
    ASSERT_NE(cal, nullptr);
    cal->show();
    auto* view = child<GridView>(cal, "tlstfamily");
    EXPECT_EQ(view->toolTip(), QStringLiteral("This shows all members in this family."));
    // The window's own member too.
    EXPECT_EQ(listed(cal), QStringList({"Cal=HQ.m2", "Dee=HQ.m3", "Bartholomew Alexander=HQ.m5"}));
    // Measured in the view's own font, since widths in another font would not compare.
    const int longest =
        view->fontMetrics().horizontalAdvance(QStringLiteral("Bartholomew Alexander"));
    // Strictly greater, because a cell needs some room beside its text.
    EXPECT_GT(view->columnWidth(0), longest);
}

TEST_F(StudentFamilyTest, TheFamilyComboShowsTheWholeFamilyName)
{
    frmStudent* cal = open(QStringLiteral("HQ.m2"));
    ASSERT_NE(cal, nullptr);
    cal->show();
    QCoreApplication::processEvents();
    QLineEdit* edit = family(cal)->lineEdit();
    // A line edit scrolls its text only when it is too narrow to hold it all.
    const auto shownWhole = [edit] {
        const int needed = edit->fontMetrics().horizontalAdvance(edit->text());
        // Asks for more than four pixels beyond the text, so a box that fits it exactly does not
        // pass.
        return edit->contentsRect().width() > needed + 2 * 2;
    };
    EXPECT_EQ(edit->text(), QStringLiteral("Smith"));
    EXPECT_TRUE(shownWhole());
    // Longer than any name listed.
    type(cal, QStringLiteral("Christiansen"));
    EXPECT_TRUE(shownWhole()) << "the family edit has " << edit->contentsRect().width()
                              << " pixels";
}

// The box is as wide as the longest name it lists, counted in characters.
TEST_F(StudentFamilyTest, TheFamilyComboHoldsTheLongestNameListed)
{
    const QString longest = QStringLiteral("Montgomery-Westinghouse");
    db().execNative(QStringLiteral("INSERT INTO family (db, k, fname) VALUES ('HQ','HQ.f9',?)"),
                    {longest});
    // Has to come before the window is opened, so that the long name is in the list its combo is
    // sized by.
    DataLinks::reloadlists();
    frmStudent* cal = open(QStringLiteral("HQ.m2"));
    ASSERT_NE(cal, nullptr);
    cal->show();
    QCoreApplication::processEvents();
    QLineEdit* edit = family(cal)->lineEdit();
    // Typed over Cal's own family, Smith, so the width must come from the names listed and not
    // from the one chosen.
    type(cal, longest);
    EXPECT_GT(edit->contentsRect().width(), edit->fontMetrics().horizontalAdvance(longest) + 2 * 2)
        << "the family edit has " << edit->contentsRect().width() << " pixels";
}

namespace {

// The items a combo's drop-down list offers, in order.
QStringList offered(QComboBox* box)
{
    // Asks the drop-down view for its model, so the result is what the user would see on opening
    // the list.
    const QAbstractItemModel* model = box->view()->model();
    QStringList items;
    for (int row = 0; row < model->rowCount(); ++row)
        items << model->index(row, box->modelColumn()).data().toString();
    return items;
}

// The desk reaching a box: the tab key bringing the focus in.
void reach(QComboBox* box)
{
    // Only the event is sent; the real focus does not move. The combo still handles it before
    // sendEvent() returns.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(box, &in);
}

} // namespace

// Ann's window is open while a family is added or renamed elsewhere, before or after her family
// box is first reached: the box shows her own family at once and offers the families as stored.
TEST_F(StudentFamilyTest, TheFamilyBoxOffersTheFamiliesAsStoredWhateverChangedThemAndWhen)
{
    struct Case
    {
        const char* change;
        // Whether Ann's box has already read its list when the change is made.
        bool reachedFirst;
        std::function<void()> make;
        // What the list offers after the change, in order.
        QStringList offered;
        // Ann's own family name as her box shows it, before and after the list is read.
        const char* shown;
    };
    const auto addInDialog = [this] {
        // The dialog is opened from a second, blank window, so Ann's window has to hear of the
        // change from outside.
        withDialog(open(QString()), [](dlgFamily& dialog) {
            retype(dialog, QStringLiteral("Ng"));
            child<QPushButton>(&dialog, "OKButton")->click();
        });
    };
    const auto renameInDialog = [this](const char* member, const char* name) {
        // Returns the action to run later. It copies both pointers, since the parameters are gone
        // by then; the text they point to is a literal and stays.
        return [this, member, name] {
            withDialog(open(QLatin1String(member)), [name](dlgFamily& dialog) {
                retype(dialog, QLatin1String(name));
                child<QPushButton>(&dialog, "OKButton")->click();
            });
        };
    };
    // Writes only to the table and tells no window, so the new name can reach Ann's box only by
    // reading the table.
    const auto addInTheFile = [this] {
        db().execNative(
            QStringLiteral("INSERT INTO family (db, k, fname) VALUES ('HQ','HQ.f7','Ng')"));
    };
    // The order shows how the name arrived. A list first read after the change is sorted: Lee, Ng,
    // Smith. A list read earlier gets the new name at its end: Lee, Smith, Ng. A renamed family
    // keeps its place here in both cases.
    const Case cases[] = {
        {"added in another window", false, addInDialog, {"Lee", "Ng", "Smith"}, "Lee"},
        {"added in another window", true, addInDialog, {"Lee", "Smith", "Ng"}, "Lee"},
        {"added by another desk", false, addInTheFile, {"Lee", "Ng", "Smith"}, "Lee"},
        {"renamed in another window",
         false,
         renameInDialog("HQ.m2", "Smyth"),
         {"Lee", "Smyth"},
         "Lee"},
        {"renamed in another window",
         true,
         renameInDialog("HQ.m2", "Smyth"),
         {"Lee", "Smyth"},
         "Lee"},
        {"her own renamed in another window",
         false,
         renameInDialog("HQ.m4", "Leigh"),
         {"Leigh", "Smith"},
         "Leigh"},
        {"her own renamed in another window",
         true,
         renameInDialog("HQ.m4", "Leigh"),
         {"Leigh", "Smith"},
         "Leigh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.change) + (c.reachedFirst ? ", the box reached first" : ""));
        // Undoes the previous case before Ann's window opens: added families go, and both names
        // are set back.
        db().execNative(QStringLiteral("DELETE FROM family WHERE k NOT IN ('HQ.f1','HQ.f2')"));
        db().execNative(QStringLiteral("UPDATE family SET fname='Lee' WHERE k='HQ.f1'"));
        db().execNative(QStringLiteral("UPDATE family SET fname='Smith' WHERE k='HQ.f2'"));
        frmStudent* ann = open(annKey());
        ASSERT_NE(ann, nullptr);
        EXPECT_EQ(family(ann)->lineEdit()->text(), QStringLiteral("Lee"));
        EXPECT_EQ(ann->familyKey(), QStringLiteral("HQ.f1"));
        // Makes the box read its list before the change, so the case tests an update of a filled
        // list.
        if (c.reachedFirst)
            reach(family(ann));
        c.make();
        // Checked before the box is reached again: her own family's new name must show without the
        // list being opened.
        EXPECT_EQ(family(ann)->lineEdit()->text(), QLatin1String(c.shown));
        // Where the box was not reached before, this is when its list is read.
        reach(family(ann));
        EXPECT_EQ(offered(family(ann)), c.offered);
        EXPECT_EQ(family(ann)->lineEdit()->text(), QLatin1String(c.shown));
        // The key stays the same even when the name behind it has changed.
        EXPECT_EQ(ann->familyKey(), QStringLiteral("HQ.f1"));
        EXPECT_FALSE(ann->dirty());
        // Leaves no window of this case open to take part in the next one.
        closeOpenWindows();
    }
}

// A suburb stored after the window opened is offered when the box is first reached; the member's
// own shows at once.
TEST_F(StudentFamilyTest, TheSuburbBoxShowsTheMembersSuburbAtOnceAndOffersTheSuburbsAsStored)
{
    db().execNative(QStringLiteral("INSERT INTO postcodes (suburb, state, country, postcode) "
                                   "VALUES ('Glenelg','SA','Australia','5045'), "
                                   "('Brighton','VIC','Australia','3186')"));
    frmStudent* cal = open(QStringLiteral("HQ.m2"));
    ASSERT_NE(cal, nullptr);
    cal->selecttab(frmStudent::Contact);
    auto* suburb = child<QComboBox>(cal, "cmbsuburb");
    // The suburb shows although the box has not been reached yet.
    EXPECT_EQ(suburb->lineEdit()->text(), QStringLiteral("Glenelg"));
    // Added after the window opened and without reloading the lists, so it can be offered only if
    // the box reads the suburbs when reached.
    db().execNative(QStringLiteral("INSERT INTO postcodes (suburb, state, country, postcode) "
                                   "VALUES ('Henley Beach','SA','Australia','5022')"));
    reach(suburb);
    QStringList suburbs = offered(suburb);
    // Sorted here because the test is about which suburbs are offered, not about their order.
    suburbs.sort();
    EXPECT_EQ(suburbs, (QStringList{"Brighton", "Glenelg", "Henley Beach"}));
    EXPECT_EQ(suburb->lineEdit()->text(), QStringLiteral("Glenelg"));
    // Filling the list must neither replace the member's suburb nor mark the page as changed.
    EXPECT_FALSE(cal->tabinfo().changed(frmStudent::Contact));
}
