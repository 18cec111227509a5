// The member window's frame, opened for real through the openers and the new-member command:
// loading, the default page, change tracking, the caption, the "!" button, the report
// conditions, closing and the program's exit with unsaved edits.
#include "core/DBCalls.h"
#include "core/ui/ComboItems.h"
#include "core/ui/ReportParameters.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "members/fieldhandler.h"
#include "members/ui/MembersWindows.h"
#include "menus/ui/menusDispatch.h"
#include "menus/ui/menusNewStudent.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/RowEditor.h"
#include "platform/popupmenu/PopupMenu.h"
#include "tests/members/StudentWindowFixture.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

using Dialogs::RecordingDialogs;

namespace {
// The captions from left to right, with their mnemonics. The window must have its tab bar; a
// missing one is not caught here.
QStringList tabCaptions(QWidget* window)
{
    QStringList captions;
    auto* tabs = window->findChild<QTabBar*>(QStringLiteral("tabs"));
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    return captions;
}

// The object name of the page in front, which shows that the page itself was switched and not just
// the tab.
QString shownPanel(QWidget* window)
{
    return window->findChild<QStackedWidget*>(QStringLiteral("panels"))
        ->currentWidget()
        ->objectName();
}
} // namespace

// Opening a member who is already open brings back the same window and leaves its page and
// starting art alone, so a user's place is not lost.
TEST_F(StudentWindowTest, AMemberOpensWithItsNameAndTenPagesAndIsReusedAsItStands)
{
    frmStudent* ann = open(annKey(), QStringLiteral("HQ.a2"));
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->windowTitle(), QStringLiteral("Ann Lee 1042"));
    EXPECT_EQ(tabCaptions(ann),
              QStringList({"&Personal", "&Contact", "&Grades", "&Results", "&Transactions",
                           "&Other", "&Sizes", "Custom &Fields", "&Privileges", "&Lessons"}));
    EXPECT_EQ(ann->kreq(), annKey());
    EXPECT_EQ(ComboItems::currentKey(child<QComboBox>(ann, "cmbfamily")), QStringLiteral("HQ.f1"));
    EXPECT_TRUE(child<QCheckBox>(ann, "chkactive")->isChecked());
    // Filling the boxes on load must not count as editing, or each member merely looked at would
    // ask to be saved.
    EXPECT_FALSE(ann->dirty());
    EXPECT_FALSE(child<QPushButton>(ann, "Command1")->isEnabled());
    // A member stored without a sex is shown as male, and the row keeps its Null until the user
    // chooses.
    EXPECT_TRUE(child<QRadioButton>(ann, "optMale")->isChecked());
    EXPECT_TRUE(ann->dbmember().isNull(QStringLiteral("Sex")));

    ann->selecttab(frmStudent::Results);
    // Asks with another art, HQ.a1, to show that the window keeps HQ.a2 from its first opening.
    open(annKey(), QStringLiteral("HQ.a1"));
    ASSERT_EQ(memberWindows().size(), 1);
    EXPECT_EQ(memberWindows().first(), ann);
    EXPECT_EQ(ann->currentTab(), int(frmStudent::Results));
    EXPECT_EQ(ann->startart(), QStringLiteral("HQ.a2"));
}

// The opener raises an error that names the key, and the window begun for it does not stay behind.
TEST_F(StudentWindowTest, AKeyNamingNoMemberOpensNothingAndSaysSo)
{
    try {
        Routines::openstudent(QStringLiteral("HQ.m99"), QString());
        FAIL() << "no error";
    } catch (const talvora::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("HQ.m99"))) << e.message().toStdString();
    }
    // Runs a deletion that the failed opening may have scheduled, so that only a window really
    // left over is counted.
    settle();
    EXPECT_TRUE(memberWindows().isEmpty());
}

// Follows a new member from the command to a close without saving. The pages with prefilled values
// are marked as changed so that a later save writes them, while the window as a whole stays clean
// until the user edits something.
TEST_F(StudentWindowTest, ANewMemberStartsWithNumberLocationsAndActiveAndAsksNothingOnClose)
{
    menus::newStudent(QStringLiteral("HQ.d2"), QStringLiteral("HQ.a1"));
    auto* fresh = qobject_cast<frmStudent*>(menus::gNewStudent());
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(fresh->isVisible());
    EXPECT_EQ(child<QLineEdit>(fresh, "txtmember")->text(), QStringLiteral("0007"));
    EXPECT_TRUE(child<QLineEdit>(fresh, "txtmember")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(fresh, "chkactive")->isChecked());
    EXPECT_EQ(ComboItems::currentKey(child<QComboBox>(fresh, "cmbdojang")),
              QStringLiteral("HQ.d2"));
    EXPECT_EQ(ComboItems::currentKey(child<QComboBox>(fresh, "cmbcurdojang")),
              QStringLiteral("HQ.d2"));
    EXPECT_TRUE(child<QRadioButton>(fresh, "optMale")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(fresh, "optFemale")->isChecked());
    // The caption is given name, surname and number with a space after each name; with both names
    // empty, two spaces remain before 0007.
    EXPECT_EQ(fresh->windowTitle(), QStringLiteral("  0007"));
    EXPECT_FALSE(child<QPushButton>(fresh, "Command1")->isEnabled());
    EXPECT_TRUE(fresh->k().isEmpty());
    EXPECT_TRUE(fresh->dbmember().isNew());
    EXPECT_EQ(fresh->dbmember().value(QStringLiteral("db")).toString(), QStringLiteral("HQ"));
    // These marks are separate from dirty(): a page can have something to write although the user
    // has changed nothing.
    EXPECT_TRUE(fresh->tabinfo().changed(frmStudent::Personal));
    EXPECT_TRUE(fresh->tabinfo().changed(frmStudent::Grades));
    EXPECT_FALSE(fresh->dirty());

    // A second command while it is open loads nothing and says why.
    child<QLineEdit>(fresh, "txtgiven")->setText(QStringLiteral("Bo"));
    // Given another location, HQ.d1, so that the checks below would notice if the open window were
    // filled anew.
    menus::newStudent(QStringLiteral("HQ.d1"), QString());
    EXPECT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().value(0).text,
              QStringLiteral("Please complete entering this students details first."));
    EXPECT_EQ(child<QLineEdit>(fresh, "txtgiven")->text(), QStringLiteral("Bo"));
    EXPECT_EQ(ComboItems::currentKey(child<QComboBox>(fresh, "cmbdojang")),
              QStringLiteral("HQ.d2"));

    // Closed without saving, it leaves no row behind.
    const qint64 members =
        db().scalarNative(QStringLiteral("SELECT count(*) FROM members")).toLongLong();
    dialogs().clear();
    // The name typed above makes this close ask; No discards it.
    dialogs().answer(Dialogs::No);
    EXPECT_TRUE(fresh->close());
    EXPECT_EQ(dialogs().messages().size(), 1);
    settle();
    // The command's pointer to its open window must be empty once the window is deleted, or the
    // next new member would be refused.
    EXPECT_EQ(menus::gNewStudent(), nullptr);
    EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT count(*) FROM members")).toLongLong(),
              members);
}

// A member not yet saved has no key, so its window goes under a made-up one. Opening and closing
// three times in a row checks that a key is not handed out again after its window has gone.
TEST_F(StudentWindowTest, TemporaryRequestKeysAreNeverReused)
{
    QStringList keys;
    for (int i = 0; i < 3; ++i) {
        frmStudent* fresh = open(QString());
        ASSERT_NE(fresh, nullptr);
        keys << fresh->kreq();
        // Nothing was edited, so the close asks no question and needs no answer.
        fresh->close();
        settle();
    }
    for (const QString& key : keys) {
        // The underscore keeps a temporary key apart from stored keys such as HQ.m1.
        EXPECT_TRUE(key.startsWith(QLatin1Char('_'))) << key.toStdString();
        EXPECT_GT(key.size(), 30) << key.toStdString();
    }
    keys.removeDuplicates();
    EXPECT_EQ(keys.size(), 3);
}

// change takes a page number, or 0 for the header above the pages. It counts only when the window
// is shown and the page has been filled, which keeps the signals sent while loading from marking
// the window.
TEST_F(StudentWindowTest, OnlyShownEditsOnFilledPagesCount)
{
    struct Case
    {
        const char* name;
        bool shown;
        int tab;
        bool dirty;
    };
    const Case cases[] = {
        {"hidden window, header", false, 0, false},
        {"shown, page never filled", true, frmStudent::Sizes, false},
        {"shown, the filled first page", true, frmStudent::Personal, true},
        {"shown, header", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made directly and not through the opener, so that it can be left hidden.
        frmStudent window;
        int tab = 0;
        window.set_student(annKey(), QString(), tab, QString());
        if (c.shown)
            window.show();
        window.change(c.tab);
        EXPECT_EQ(window.dirty(), c.dirty);
        // The asterisk, the OK button and dirty() must agree, as they tell the user the same thing
        // in three places.
        EXPECT_EQ(window.windowTitle().endsWith(QLatin1Char('*')), c.dirty);
        EXPECT_EQ(child<QPushButton>(&window, "Command1")->isEnabled(), c.dirty);
        // The header has no page of its own, so there is no page mark to check for 0.
        if (c.tab != 0) {
            EXPECT_EQ(window.tabinfo().changed(c.tab), c.dirty);
        }
    }
}

// The keys go through the box as real typing: the 5 lands behind 1042 and the caption follows at
// once to 10425, with the asterisk for unsaved edits.
TEST_F(StudentWindowTest, TypingMarksTheWindowAndClosingAsksToSave)
{
    frmStudent* ann = open(annKey());
    ASSERT_NE(ann, nullptr);
    QTest::keyClicks(child<QLineEdit>(ann, "txtmember"), QStringLiteral("5"));
    EXPECT_TRUE(ann->dirty());
    EXPECT_EQ(ann->windowTitle(), QStringLiteral("Ann Lee 10425*"));
    EXPECT_TRUE(child<QPushButton>(ann, "Command1")->isEnabled());

    // Answers are lined up before the question comes up, since close() does not return until it
    // has one.
    dialogs().answer(Dialogs::Cancel);
    EXPECT_FALSE(ann->close());
    ASSERT_EQ(dialogs().messages().size(), 1);
    const Dialogs::Message asked = dialogs().messages().first();
    EXPECT_EQ(asked.title, QStringLiteral("Save Changes"));
    EXPECT_EQ(asked.text, QStringLiteral("Save changes to Ann Lee ?"));
    EXPECT_EQ(asked.buttons, Dialogs::Yes | Dialogs::No | Dialogs::Cancel);
}

// Closing asks once and the answer decides: No discards, Cancel keeps the window, and Yes closes
// only if the save succeeds. A save that fails or raises must leave the window open with the
// user's text still in it.
TEST_F(StudentWindowTest, ClosingWithEditsFollowsTheAnswer)
{
    struct Case
    {
        const char* name;
        Dialogs::Button answer;
        // Put in place of the window's own save. For No and Cancel it is empty, and with no save
        // expected the window's own must not run either.
        std::function<bool(frmStudent&)> save;
        bool closes;
        int saves;
        bool errorShown;
    };
    const Case cases[] = {
        {"No discards", Dialogs::No, nullptr, true, 0, false},
        {"Cancel keeps the window", Dialogs::Cancel, nullptr, false, 0, false},
        {"Yes, the save fails", Dialogs::Yes, [](frmStudent&) { return false; }, false, 1, false},
        {"Yes, the save raises", Dialogs::Yes,
         [](frmStudent&) -> bool { throw talvora::Error(QStringLiteral("disk full")); }, false, 1,
         true},
        {"Yes, saved", Dialogs::Yes, [](frmStudent&) { return true; }, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs().clear();
        SavingStudent::saves = 0;
        SavingStudent::save = c.save;
        // A QPointer turns null when the window is deleted, which is how the end of the round
        // tells closed from merely hidden.
        QPointer<frmStudent> ann = open(annKey());
        ASSERT_TRUE(ann);
        child<QLineEdit>(ann, "txtgiven")->setText(QStringLiteral("Anne"));
        // Marks the header as edited explicitly, because setText is not typing and QLineEdit sends
        // no textEdited for it.
        ann->change(0);
        dialogs().answer(c.answer);
        EXPECT_EQ(ann->close(), c.closes);
        EXPECT_EQ(SavingStudent::saves, c.saves);
        // Only the save that raises puts its message before the user; one that returns false has
        // none to show here.
        EXPECT_EQ(dialogs().wasAsked(QStringLiteral("disk full")), c.errorShown);
        if (!c.closes) {
            EXPECT_TRUE(ann->isVisible());
            EXPECT_TRUE(ann->dirty());
            EXPECT_EQ(child<QLineEdit>(ann, "txtgiven")->text(), QStringLiteral("Anne"));
            EXPECT_EQ(memberWindows(), QList<frmStudent*>({ann.data()}));
            // Taken away before the window is discarded, so the row's save cannot interfere with
            // the clean-up.
            SavingStudent::save = nullptr;
            child<QPushButton>(ann, "Command2")->click(); // discards without asking
        }
        settle();
        EXPECT_FALSE(ann);
        // The stored name stays Ann even in the row that saves, because the replaced save writes
        // nothing; a changed name would mean that the window's own save ran.
        EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT [Given Names] FROM members WHERE k=?"),
                                    {annKey()})
                      .toString(),
                  QStringLiteral("Ann"));
    }
}

// OK closes the window only after a successful save. The two clicks use the same window, first
// with a save that fails and then with one that works.
TEST_F(StudentWindowTest, OkSavesAndStaysOpenWhenTheSaveFails)
{
    SavingStudent::save = [](frmStudent&) { return false; };
    frmStudent* ann = open(annKey());
    ASSERT_NE(ann, nullptr);
    ann->change(0);
    child<QPushButton>(ann, "Command1")->click();
    EXPECT_EQ(SavingStudent::saves, 1);
    EXPECT_TRUE(ann->isVisible());

    // A save that worked clears the edits, so the close that follows asks nothing.
    SavingStudent::save = [](frmStudent&) { return true; };
    dialogs().clear();
    // The plain pointer must not be used after the second click, so the check for the deletion
    // goes through this one.
    QPointer<frmStudent> gone = ann;
    child<QPushButton>(ann, "Command1")->click();
    settle();
    EXPECT_FALSE(gone);
    EXPECT_EQ(SavingStudent::saves, 2);
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

// Cancel in a window's save question stops the whole exit: no window closes, no layout is saved
// and the database stays open. Both exit commands must keep to that, although only "exit" first
// asks whether the user is sure.
TEST_F(StudentWindowTest, ExitCancelledInTheSaveQuestionKeepsEverything)
{
    for (const char* command : {"exitsave", "exit"}) {
        SCOPED_TRACE(command);
        dialogs().clear();
        int layoutsSaved = 0;
        int listsSaved = 0;
        // The hooks count calls into locals of this round, and the next round replaces them before
        // it runs its command.
        StartupHooks::hooks().savedefaults = [&] { ++layoutsSaved; };
        StartupHooks::hooks().savelayout = [&](bool) { ++listsSaved; };
        frmStudent* ann = open(annKey());
        frmStudent* fresh = open(QString());
        ASSERT_TRUE(ann && fresh);
        // Only Ann's window has edits. The untouched new member's window would close without
        // asking, so its staying open shows that it was not closed ahead of the question.
        ann->change(0);

        if (QLatin1String(command) == QLatin1String("exit"))
            dialogs().answer(Dialogs::Yes); // "Are you sure you want to exit Talvora?"
        // Answers are used in the order given, so for "exit" this one belongs to the save question
        // that follows the first.
        dialogs().answer(Dialogs::Cancel);
        PopupMenu menubar;
        menus::doFileMenu(menubar, QLatin1String(command), fresh);
        QCoreApplication::processEvents(); // the closing road runs once the command is over
        settle();

        EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("Save changes to Ann Lee ?")));
        EXPECT_EQ(memberWindows().size(), 2);
        EXPECT_TRUE(ann->isVisible() && fresh->isVisible());
        EXPECT_TRUE(ann->dirty());
        EXPECT_EQ(layoutsSaved, 0);
        EXPECT_EQ(listsSaved, 0);
        EXPECT_TRUE(DBCalls::gConn().isOpen());
        // Discards the edits, so that the next command starts with fresh windows and no question
        // is left for TearDown.
        child<QPushButton>(ann, "Command2")->click();
        child<QPushButton>(fresh, "Command2")->click();
        settle();
    }
}

// The button asks only when there is a number to lose. With numbering on it then puts in the next
// one, 0007; with numbering off it leaves the box empty. A box with nothing but spaces counts as
// empty.
TEST_F(StudentWindowTest, TheNumberButtonAsksBeforeReplacingANumber)
{
    struct Case
    {
        const char* name;
        bool numbering;
        QString inBox;
        Dialogs::Button answer; // NoButton: no question expected
        QString after;
    };
    const Case cases[] = {
        {"numbering off, a number: asked, then emptied", false, "1042", Dialogs::Ok, ""},
        {"numbering off, answered Cancel", false, "1042", Dialogs::Cancel, "1042"},
        {"numbering on, a number: asked, replaced", true, "1042", Dialogs::Ok, "0007"},
        {"empty box: filled without a question", true, "", Dialogs::NoButton, "0007"},
        {"blank box: filled without a question", true, "  ", Dialogs::NoButton, "0007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs().clear();
        // Also sets the next number back to 7, so a row expects 0007 whatever the rows before it
        // took.
        setNumbering(c.numbering);
        frmStudent* ann = open(annKey());
        ASSERT_NE(ann, nullptr);
        auto* number = child<QLineEdit>(ann, "txtmember");
        number->setText(c.inBox);
        if (c.answer != Dialogs::NoButton)
            dialogs().answer(c.answer);
        child<QPushButton>(ann, "cmdNewNum")->click();
        EXPECT_EQ(number->text(), c.after);
        // One question at most; for an empty or blank box no message of any kind may appear.
        EXPECT_EQ(dialogs().messages().size(), c.answer == Dialogs::NoButton ? 0 : 1);
        if (c.answer != Dialogs::NoButton) {
            EXPECT_EQ(
                dialogs().messages().value(0).text,
                QStringLiteral("Are you sure you want to change this person's membership number?"));
        }
        // Discards the changed box, so the next row opens the member with the stored number again.
        child<QPushButton>(ann, "Command2")->click();
        settle();
    }
}

// A number once entered can no longer be typed over. Spaces alone are not a number and leave the
// box open, as three spaces show before A-7 locks it.
TEST_F(StudentWindowTest, TheNumberBoxLocksOnceItHoldsANumber)
{
    frmStudent* fresh = open(QString());
    ASSERT_NE(fresh, nullptr);
    auto* number = child<QLineEdit>(fresh, "txtmember");
    number->setText(QStringLiteral("   "));
    // Sent by hand, because setText does not set off editingFinished.
    emit number->editingFinished();
    EXPECT_TRUE(number->isEnabled());
    number->setText(QStringLiteral("A-7"));
    emit number->editingFinished();
    EXPECT_FALSE(number->isEnabled());
}

// The window gives a report its condition by the parameter's name. The name must match in upper
// and lower case, and one it does not know gives (True), which limits nothing, so "student" and
// "Year" leave the report unfiltered.
TEST_F(StudentWindowTest, ReportConditionsNameTheMemberFamilyOrArt)
{
    frmStudent* ann = open(annKey());
    ASSERT_NE(ann, nullptr);
    // The Art condition comes from the entry chosen in this box, so one is picked before the
    // conditions are read.
    ComboItems::selectKey(child<QComboBox>(ann, "cmbArt"), QStringLiteral("HQ.a2"));
    auto* source = qobject_cast<ReportParameterSource*>(ann);
    ASSERT_NE(source, nullptr);
    const struct
    {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Student", "((members.k) = 'HQ.m1')"},
        {"student", "(True)"},
        {"Family", "((members.k) = 'HQ.f1')"},
        {"Art", "((members.k) = 'HQ.a2')"},
        {"Year", "(True)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(source->makesqlparam(QLatin1String(c.name), QStringLiteral("members.k")),
                  QLatin1String(c.expected));
    }
}

// A page asked for wins over the default, the default over the first page, and 0 means none was
// named. With default Results and Other asked for, Other opens and becomes the new default.
TEST_F(StudentWindowTest, TheDefaultPageOpensAndIsHandedBack)
{
    struct Case
    {
        const char* name;
        int defaultTab;
        int asked;
        int opened;
        const char* panel;
    };
    const Case cases[] = {
        {"the default page", frmStudent::Results, 0, frmStudent::Results, "presults"},
        {"no default: the first page", 0, 0, frmStudent::Personal, "ppersonal"},
        {"a page asked for", frmStudent::Results, frmStudent::Other, frmStudent::Other, "pother"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fieldhandler::setDefaultTab(c.defaultTab);
        frmStudent window;
        // Passed by reference: it goes in as the page wanted and comes back as the page opened, so
        // 0 comes back as Personal when there is no default.
        int tab = c.asked;
        window.set_student(annKey(), QString(), tab, QString());
        EXPECT_EQ(tab, c.opened);
        EXPECT_EQ(window.currentTab(), c.opened);
        EXPECT_EQ(shownPanel(&window), QLatin1String(c.panel));
        // The first page is always filled with the window.
        EXPECT_TRUE(window.tabinfo().inited(frmStudent::Personal));
        EXPECT_EQ(fieldhandler::gDefaultTab(), c.opened);
    }
}

// Pages are filled when first shown, and the page last chosen is where the next window opens.
// Sizes is unfilled at first, is filled by the click and is then the page of the new member's
// window.
TEST_F(StudentWindowTest, APageChosenBecomesTheNextWindowsPage)
{
    frmStudent* ann = open(annKey());
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(fieldhandler::gDefaultTab(), 1);
    EXPECT_FALSE(ann->tabinfo().inited(frmStudent::Sizes));
    // The tab bar counts from 0 and the pages from 1, hence the one less.
    child<QTabBar>(ann, "tabs")->setCurrentIndex(frmStudent::Sizes - 1); // as a click does
    EXPECT_TRUE(ann->tabinfo().inited(frmStudent::Sizes));
    EXPECT_EQ(shownPanel(ann), QStringLiteral("psizes"));
    EXPECT_EQ(fieldhandler::gDefaultTab(), int(frmStudent::Sizes));
    // The page is filled now, so an edit on it counts, which it would not have done before the
    // click.
    ann->change(frmStudent::Sizes);
    EXPECT_TRUE(ann->dirty());

    frmStudent* fresh = open(QString());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->currentTab(), int(frmStudent::Sizes));
}

// An open window has to take in arts added elsewhere without being reopened. The broadcast finds
// it through ArtListener and refills the box from two entries to three.
TEST_F(StudentWindowTest, TheArtsChangedRefillsTheArtList)
{
    frmStudent* ann = open(annKey());
    ASSERT_NE(ann, nullptr);
    auto* arts = child<QComboBox>(ann, "cmbArt");
    EXPECT_EQ(arts->count(), 2);
    db().execNative(
        QStringLiteral("INSERT INTO art (db, k, name, display) VALUES ('HQ','HQ.a3','Judo',1)"));
    // The result is the number of listeners called; 1 shows that the window was reached, and
    // reached once.
    EXPECT_EQ(WindowFactory::broadcast<ArtListener>([](ArtListener& l) { l.updateart(); }), 1);
    EXPECT_EQ(arts->count(), 3);
    EXPECT_GE(ComboItems::indexOfKey(arts, QStringLiteral("HQ.a3")), 0);
}

// A picture that cannot be read leaves the picture box empty and must not stop the rest of the
// member from loading.
TEST_F(StudentWindowTest, AStoredPhotoIsShownAndADamagedOneIsPassedOver)
{
    QImage photo(50, 60, QImage::Format_RGB32);
    photo.fill(Qt::darkBlue);
    // The image is written as PNG into memory, so the row holds bytes that Qt can read back
    // without a file.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool shown;
    } cases[] = {{"a photo", png, true}, {"damaged bytes", QByteArray("not a picture"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execNative(QStringLiteral("UPDATE members SET Picture=? WHERE k=?"),
                        {c.bytes, annKey()});
        frmStudent window;
        // A variable and not a plain 0, since set_student writes the opened page back into it.
        int tab = 0;
        window.set_student(annKey(), QString(), tab, QString());
        const QPixmap shown = child<QLabel>(&window, "pic")->pixmap();
        EXPECT_EQ(!shown.isNull(), c.shown);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Ann Lee 1042")); // loading went on
    }
}

// The other tests here that save use a replaced save; this one goes through the program's own
// window and looks for the new value in the database.
TEST_F(StudentWindowTest, TheRegisteredWindowSavesWhenClosingIsAnsweredYes)
{
    // Registers the program's member window over the SavingStudent that SetUp put there, so it has
    // to come before the window opens.
    Members::registerWindows();
    frmStudent* ann = open(annKey());
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(dynamic_cast<SavingStudent*>(ann), nullptr); // the program's own window
    child<QLineEdit>(ann, "txtothernames")->setText(QStringLiteral("Jo"));
    dialogs().answer(Dialogs::Yes);
    EXPECT_TRUE(ann->close());
    // Only the question whether to save; a second message would mean that the save itself had
    // something to report.
    EXPECT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(
        db().scalarNative(QStringLiteral("SELECT [Other Names] FROM members WHERE k=?"), {annKey()})
            .toString(),
        QStringLiteral("Jo"));
    // The counter belongs to SavingStudent, so 0 confirms that its save had no part in this.
    EXPECT_EQ(SavingStudent::saves, 0);
}
