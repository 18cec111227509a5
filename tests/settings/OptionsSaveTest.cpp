#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/Log.h"
#include "core/ui/HelpWindow.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "core/ui/help.h"
#include "menus/ui/menusServices.h"
#include "platform/db/Connection.h"
#include "settings/ui/GeneralPage.h"
#include "settings/ui/MemberNumbersPage.h"
#include "settings/ui/SettingsWindows.h"
#include "tests/settings/OptionsFixture.h"
#include "tests/support/CloseQuestionCases.h"
#include "tests/support/FailingStatements.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// A page of a tab still to come, whose check or completeness the test decides.
class StandInPage : public OptionsPage
{
    Q_OBJECT
public:
    // Refuses at the Conflicts step only and passes the others, so one attempt to save shows its
    // message once.
    bool check(CheckStep step) override
    {
        if (step == CheckStep::Conflicts && refuses) {
            Dialogs::inform(QStringLiteral("Stand-in"), QStringLiteral("refused"));
            return false;
        }
        return true;
    }
    // An empty text means the page is ready; other text is what the user is told is still wanted.
    QString notReady() const override
    {
        return complete ? QString() : QStringLiteral("Fill the stand-in row.");
    }
    // Both flags are read at each call, so a test can change them while the dialog is open.
    // Setting one sends no signal, and the dialog notices only when it asks again.
    bool refuses = false;
    bool complete = true;
};

// Counts the calls to rebuild the item tree. The tests never hand it to the dialog; it only has to
// be alive when the save happens. Q_INTERFACES lets qobject_cast find the listener in a plain
// QWidget pointer.
class ItemLibraryStandIn : public QWidget, public ItemTreeListener
{
    Q_OBJECT
    Q_INTERFACES(ItemTreeListener)
public:
    void updatehierarchy() override { ++rebuilds; }
    int rebuilds = 0;
};

class OptionsSaveTest : public OptionsFixture
{
protected:
    static QPushButton* button(frmOptions& dialog, const char* name)
    {
        return dialog.findChild<QPushButton*>(QLatin1String(name));
    }
    // A log that cannot be opened reads as empty text, so a test looking for a line in it fails
    // instead of stopping here.
    static QString logText()
    {
        QFile file(Log::filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(OptionsSaveTest, AfterApplyOkClosesOnWhatWasAppliedAndApplyWaitsForTheNextChange)
{
    ItemLibraryStandIn library;
    auto dialog = open();
    QCheckBox* calls = dialog->general()->chkCalls;
    // The test works from whichever state the box starts in and compares with its opposite.
    const bool wasOn = calls->isChecked();
    const auto stored = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    calls->click();
    EXPECT_TRUE(button(*dialog, "cmdApply")->isEnabled());
    EXPECT_TRUE(button(*dialog, "cmdOK")->isEnabled());

    click(button(*dialog, "cmdApply"));
    EXPECT_FALSE(button(*dialog, "cmdApply")->isEnabled());
    EXPECT_TRUE(button(*dialog, "cmdOK")->isEnabled());
    EXPECT_TRUE(dialog->isVisible());
    // Apply has to bring the cache up to date as well as the table, since the running program
    // reads the cache.
    EXPECT_EQ(DBCalls::settings().gAutoCalls, !wasOn);
    EXPECT_EQ(sysvar(QStringLiteral("Auto Calls")), stored(!wasOn));

    // OK closes on what was applied, without writing the dialog over the tables again.
    db().execNative("update [System Variables] set [value] = 'Renamed elsewhere' where "
                    "variable = 'Organisation'");
    click(button(*dialog, "cmdOK"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(sysvar(QStringLiteral("Auto Calls")), stored(!wasOn));
    EXPECT_EQ(DBCalls::settings().gAutoCalls, !wasOn);
    EXPECT_EQ(sysvar(QStringLiteral("Organisation")), QStringLiteral("Renamed elsewhere"));
    EXPECT_TRUE(dialogs().messages().isEmpty());
    // Apply and the OK after it make one rebuild between them, as OK had nothing left to save.
    EXPECT_EQ(library.rebuilds, 1);

    // A change after Apply is saved by OK.
    dialog = open();
    dialog->general()->chkCalls->click();
    click(button(*dialog, "cmdApply"));
    // The box opened at !wasOn and Apply stored wasOn; this click turns it back, so finding !wasOn
    // in the table at the end shows that OK wrote it.
    dialog->general()->chkCalls->click();
    EXPECT_TRUE(button(*dialog, "cmdApply")->isEnabled());
    click(button(*dialog, "cmdOK"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(sysvar(QStringLiteral("Auto Calls")), stored(!wasOn));
}

TEST_F(OptionsSaveTest, ARowThatIsNotCompleteKeepsApplyAndOkGrey)
{
    auto* page = new StandInPage;
    page->complete = false;
    auto dialog = open({.taxes = page});
    dialog->general()->chkCalls->click();
    // The edit is counted although it cannot be saved yet: being changed and being ready are
    // separate conditions, and the buttons need the second as well.
    EXPECT_TRUE(dialog->isChanged());
    EXPECT_FALSE(button(*dialog, "cmdApply")->isEnabled());
    EXPECT_FALSE(button(*dialog, "cmdOK")->isEnabled());
    page->complete = true;
    // This click makes the dialog ask the page again. It also returns the box to its first state,
    // and Apply still comes on: an edit counts as a change even when it ends at the stored value.
    dialog->general()->chkCalls->click();
    EXPECT_TRUE(button(*dialog, "cmdApply")->isEnabled());
}

TEST_F(OptionsSaveTest, ARefusingCheckWritesNothingAndKeepsAChangedDialogOpen)
{
    auto* page = new StandInPage;
    page->refuses = true;
    const QString before = storedSettings();
    // A copy, so it keeps the old values even if the cache is loaded again.
    const DBCalls::SettingsCache cache = DBCalls::settings();
    auto dialog = open({.peripherals = page});
    // The edits cover both tables, so writing either one before the checks are done would show in
    // storedSettings().
    dialog->general()->chkCalls->click();
    dialog->general()->txtOrgName->setText(QStringLiteral("Renamed"));
    dialog->numbers()->txtnum->setText(QStringLiteral("55"));

    click(button(*dialog, "cmdApply"));
    EXPECT_TRUE(dialog->isVisible());
    click(button(*dialog, "cmdOK"));
    EXPECT_TRUE(dialog->isVisible());
    // One message for Apply and one for OK: each runs the check anew.
    EXPECT_EQ(dialogs().messages().size(), 2);
    EXPECT_EQ(storedSettings(), before);
    EXPECT_EQ(DBCalls::settings().gAutoCalls, cache.gAutoCalls);
    EXPECT_EQ(dialog->general()->txtOrgName->text(), QStringLiteral("Renamed"));
}

TEST_F(OptionsSaveTest, OkOnAnUnchangedDialogClosesEvenWhenACheckRefuses)
{
    auto* page = new StandInPage;
    page->refuses = true;
    auto dialog = open({.graphics = page});
    click(button(*dialog, "cmdOK"));
    // The check does run and its message is shown, but with no edit to lose the refusal does not
    // hold the dialog open.
    EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("refused")));
    EXPECT_FALSE(dialog->isVisible());
}

// Whichever statement of the save fails, the save is all or nothing: the tables, the cached
// settings and the dialog's edits stay as they were, the user is told and the log says where.
TEST_F(OptionsSaveTest, AFailedStatementAnywhereInTheSaveChangesNothing)
{
    const QString before = storedSettings();
    const DBCalls::SettingsCache cache = DBCalls::settings();
    auto dialog = open();
    GeneralPage* g = dialog->general();
    g->txtOrgName->setText(QStringLiteral("Crane School"));
    // The third entry is Cleo, key HQ.3, which is what the Instructor setting must hold at the
    // end.
    g->cmbInstructor->setCurrentIndex(2);
    g->chkCalls->click();
    g->chkUpdates->click();
    g->txtphoto->setText(QStringLiteral("60"));
    dialog->numbers()->txtpattern->setText(QStringLiteral("K%num"));
    // The box must differ from the cache, or the later comparisons of gCheckUpdates would hold
    // even if a failed save had changed it.
    ASSERT_NE(DBCalls::settings().gCheckUpdates, g->chkUpdates->isChecked());
    Log::install();
    Log::reopen(); // into this test's home folder

    // Fails statement 1 of the save, then statement 2 and so on, until an Apply changes the
    // tables. With six writes, rounds 1 to 6 fail and round 7 gets through, leaving failing at 7.
    // The bound of 100 ends the loop if no Apply ever succeeds.
    int failing = 1;
    for (; failing < 100; ++failing) {
        dialogs().clear();
        db().failStatement(failing);
        click(button(*dialog, "cmdApply"));
        // Lifted before the tables are read: when the save ran fewer statements than the count,
        // the failure would still be waiting and could hit the queries of storedSettings().
        db().clearFailure();
        // The round that gets through leaves before the checks below, which describe a failed
        // save.
        if (storedSettings() != before)
            break;
        SCOPED_TRACE(failing);
        // The next round saves the same edits without typing them again. If they were lost here,
        // the later rounds would have nothing to write and would prove nothing, so the test stops.
        ASSERT_TRUE(dialog->isChanged());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(button(*dialog, "cmdApply")->isEnabled());
        EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("Nothing has been changed")));
        EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("settings failed")));
        EXPECT_EQ(DBCalls::settings().gCheckUpdates, cache.gCheckUpdates);
        EXPECT_EQ(DBCalls::settings().gAutoCalls, cache.gAutoCalls);
        EXPECT_EQ(DBCalls::settings().gPhotoExpires, cache.gPhotoExpires);
        EXPECT_EQ(g->txtOrgName->text(), QStringLiteral("Crane School"));
    }
    // The member numbers and each of the five general settings failed once.
    EXPECT_GE(failing, 7);
    EXPECT_TRUE(logText().contains(
        QStringLiteral("options not saved: writing the General settings failed")));
    // These values come from the edits made before the loop, so they outlived each failed round.
    EXPECT_EQ(sysvar(QStringLiteral("Organisation")), QStringLiteral("Crane School"));
    EXPECT_EQ(sysvar(QStringLiteral("Instructor")), QStringLiteral("HQ.3"));
    EXPECT_EQ(sysvar(QStringLiteral("Photo Expires")), QStringLiteral("60"));
    EXPECT_EQ(DBCalls::settings().gCheckUpdates, !cache.gCheckUpdates);
    EXPECT_EQ(DBCalls::settings().gPhotoExpires, 60);
}

// Another desk changed a setting while the dialog was open, before its first Apply or after one
// refused for another cause (a trigger of another copy of the program stands in for a full
// disk): a setting edited here is written on condition of what was shown, so the other desk's
// change to another setting stays, and one to the same setting refuses the Apply by name unless
// it is the same change.
TEST_F(OptionsSaveTest, ASettingChangedElsewhereIsKeptOrRefusedByNameNeverWrittenOver)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas used for it cannot capture anything and get the
        // dialog as an argument.
        void (*edit)(frmOptions& dialog);
        const char* elsewhere; // SQL of the other desk
        const char* refused;   // what the refusal names; none: applied
        const char* stored;    // a query of the settings touched, as stored in the end
    };
    // Joins school name, photo age, pattern and date format with "|". Parts 0 and 2 are the ones
    // compared with the page after a refusal: "Ibis School|1095|%num|yyyy" gives "Ibis
    // School|%num". In SQL a null part makes the whole text null, so all four values must be
    // present.
    const char* const settings =
        "SELECT (SELECT [Value] FROM [System Variables] WHERE [Variable] = 'Organisation') || '|' "
        "|| (SELECT [Value] FROM [System Variables] WHERE [Variable] = 'Photo Expires') || '|' "
        "|| pattern || '|' || [date format] FROM [member generation]";
    const auto renameSchool = [](frmOptions& d) {
        // Selected first so that the typed name replaces the old one instead of being added to it.
        d.general()->txtOrgName->selectAll();
        QTest::keyClicks(d.general()->txtOrgName, QStringLiteral("Heron School"));
    };
    const auto repattern = [](frmOptions& d) {
        d.numbers()->txtpattern->setText(QStringLiteral("K%num"));
    };
    // Each case starts from Crane School|1095|%num|yyyy. Renaming to Heron here and Ibis there is
    // refused and leaves Ibis; Heron on both sides is no conflict. When the other desk sets the
    // photo age to 30 instead, both changes stay: Heron School|30|%num|yyyy.
    const Case cases[] = {
        {"the school renamed there too", renameSchool,
         "UPDATE [System Variables] SET [Value] = 'Ibis School' WHERE [Variable] = 'Organisation'",
         "The setting \"Organisation\"", "Ibis School|1095|%num|yyyy"},
        {"the school renamed there alike", renameSchool,
         "UPDATE [System Variables] SET [Value] = 'Heron School' WHERE [Variable] = "
         "'Organisation'",
         nullptr, "Heron School|1095|%num|yyyy"},
        {"the photo age set there", renameSchool,
         "UPDATE [System Variables] SET [Value] = '30' WHERE [Variable] = 'Photo Expires'", nullptr,
         "Heron School|30|%num|yyyy"},
        {"the pattern changed there too", repattern,
         "UPDATE [member generation] SET pattern = 'M%num'", "Pattern",
         "Crane School|1095|M%num|yyyy"},
        {"the date format changed there", repattern,
         "UPDATE [member generation] SET [date format] = 'yy'", nullptr,
         "Crane School|1095|K%num|yy"},
    };
    const QString before = storedSettings();
    // Opens its own connection to the same database for one statement and drops it on return, so
    // the change reaches the dialog only through the stored data.
    const auto fromAnotherCopy = [this](const QString& sql) {
        Db::Connection second;
        second.open(db().connectionString());
        second.execNative(sql);
    };
    // Runs the whole list twice. In the second pass an Apply has already failed, which must not
    // make the dialog forget the values it first showed.
    for (const bool refusedFirst : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (refusedFirst ? ", after a refusal" : ""));
            auto dialog = open();
            c.edit(*dialog);
            if (refusedFirst) {
                // Both tables get a trigger because a case may edit either. The name takes six
                // characters after the bracket: "[System Variables]" gives refused_System and
                // "[member generation]" gives refused_member, the names dropped below.
                for (const char* table : {"[System Variables]", "[member generation]"}) {
                    fromAnotherCopy(QStringLiteral("CREATE TRIGGER refused_%1 BEFORE UPDATE ON "
                                                   "%2 BEGIN SELECT RAISE(ABORT, 'database or "
                                                   "disk is full'); END")
                                        .arg(QString::fromLatin1(table).mid(1, 6).remove(u' '),
                                             QLatin1String(table)));
                }
                dialogs().clear();
                click(button(*dialog, "cmdApply"));
                EXPECT_EQ(dialogs().messages().size(), 1) << "the refusal is told";
                // The reset at the end of each case is what makes this comparison valid from the
                // second case on.
                EXPECT_EQ(storedSettings(), before);
                // Both triggers must be gone before the other desk's change, since they would
                // abort that UPDATE too.
                fromAnotherCopy(QStringLiteral("DROP TRIGGER refused_System"));
                fromAnotherCopy(QStringLiteral("DROP TRIGGER refused_member"));
            }
            fromAnotherCopy(QLatin1String(c.elsewhere));
            // Drops the message of the first refusal, so the counts below belong to the second
            // Apply alone.
            dialogs().clear();
            click(button(*dialog, "cmdApply"));
            // A refused case must show one message and put the stored values back into the page;
            // the other cases must apply without a word.
            if (c.refused) {
                EXPECT_EQ(dialogs().messages().size(), 1);
                EXPECT_EQ(dialogs().messages().value(0).title, "Changed Elsewhere");
                EXPECT_TRUE(dialogs().messages().value(0).text.contains(QLatin1String(c.refused)))
                    << dialogs().messages().value(0).text.toStdString();
                // The page shows what is stored, so the change can be made again over it.
                EXPECT_EQ(dialog->general()->txtOrgName->text() + u'|' +
                              dialog->numbers()->txtpattern->text(),
                          QLatin1String(c.stored).toString().section(u'|', 0, 0) + u'|' +
                              QLatin1String(c.stored).toString().section(u'|', 2, 2));
            } else {
                EXPECT_TRUE(dialogs().messages().isEmpty())
                    << dialogs().messages().value(0).text.toStdString();
            }
            EXPECT_EQ(db().scalarNative(QLatin1String(settings)).toString(),
                      QLatin1String(c.stored));
            dialog.reset();
            // Puts back the four values that the cases touch, so the next one starts from the
            // state held in before.
            db().execScript(QStringLiteral(
                "UPDATE [System Variables] SET [Value] = 'Crane School' WHERE [Variable] = "
                "'Organisation'; UPDATE [System Variables] SET [Value] = '1095' WHERE [Variable] = "
                "'Photo Expires'; UPDATE [member generation] SET pattern = '%num', [date format] = "
                "'yyyy';"));
        }
    }
}

// Every statement after Apply's commit failed in turn: the options are stored, and a failed
// reading of them again is told as saved.
TEST_F(OptionsSaveTest, OptionsAppliedAreToldAsSavedWhenTheyCannotBeReadAgain)
{
    // Declared outside the helper's functions because reset replaces it for each round and save
    // clicks the current one.
    auto dialog = open();
    const int afterCommit = failEachStatementAfterTheCommit(
        db(), dialogs(),
        {.reset =
             [&] {
                 // Without this the pattern of the round before would still be stored, and typing
                 // K%num would change nothing.
                 db().execNative("UPDATE [member generation] SET pattern = '%num'");
                 dialog = open();
                 dialog->numbers()->txtpattern->setText(QStringLiteral("K%num"));
             },
         .save = [&] { click(button(*dialog, "cmdApply")); },
         .stored = [&] { return storedSettings(); },
         .eachUnreadTold = true});
    // Guards against a run in which no statement followed the commit, where the checks inside the
    // helper would never have been reached.
    EXPECT_GE(afterCommit, 1) << "a statement after the commit was failed";
}

TEST_F(OptionsSaveTest, OkSavesClosesAndHasTheItemLibraryRebuildItsTree)
{
    // Made before the dialog so that it is there to be told when OK saves.
    ItemLibraryStandIn library;
    auto dialog = open();
    dialog->general()->txtphoto->setText(QStringLiteral("90"));
    click(button(*dialog, "cmdOK"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(sysvar(QStringLiteral("Photo Expires")), QStringLiteral("90"));
    EXPECT_EQ(library.rebuilds, 1);
}

TEST_F(OptionsSaveTest, CancelWritesNothing)
{
    const QString before = storedSettings();
    auto dialog = open();
    dialog->general()->chkCalls->click();
    dialog->numbers()->txtnum->setText(QStringLiteral("12"));
    // The answer is set before the click, because the question is put and answered while the click
    // is still being handled.
    dialogs().answer(Dialogs::No);
    click(button(*dialog, "cmdCancel"));
    EXPECT_FALSE(dialog->isVisible());
    // Answering No gives the result of a cancelled dialog, so a caller does not take it for a
    // save.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(storedSettings(), before);
}

// Cancel, Escape or the close box with a change not yet applied asks first: Yes saves as OK
// does, No closes writing nothing, Cancel keeps the dialog and the change. Nothing changed, or
// all of it applied, closes without a question.
TEST_F(OptionsSaveTest, ClosingWithAChangeNotAppliedAsksToSave)
{
    using namespace CloseQuestionCases;
    // Adds the Cancel button that the shared helper needs. The full name is required inside, as
    // the bare name would mean this lambda itself.
    const auto closeBy = [](frmOptions& dialog, How how) {
        CloseQuestionCases::closeBy(dialog, *button(dialog, "cmdCancel"), how);
    };
    for (const Case& c : everyWayAndAnswer()) {
        SCOPED_TRACE(testing::Message() << c.how << ", answer " << int(c.answer));
        // A new one for each round, so the count starts at 0 and shows this round's save alone.
        ItemLibraryStandIn library;
        dialogs().clear();
        // A round that saved left 75 behind. The table goes back to 60 and the cache is loaded
        // again, since direct SQL does not update it.
        db().execNative("UPDATE [System Variables] SET [Value] = '60' WHERE "
                        "[Variable] = 'Photo Expires'");
        DBCalls::loadsettings();
        auto dialog = open();
        dialog->general()->txtphoto->setText(QStringLiteral("75"));
        dialogs().answer(c.answer);
        closeBy(*dialog, c.how);
        EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("Save changes to the options?")));
        EXPECT_EQ(dialog->isVisible(), !c.closes);
        EXPECT_EQ(sysvar(QStringLiteral("Photo Expires")),
                  c.saves ? QStringLiteral("75") : QStringLiteral("60"));
        // The tree is rebuilt only when something was saved; No and Cancel leave it alone.
        EXPECT_EQ(library.rebuilds, c.saves ? 1 : 0);
        if (c.closes) {
            // Yes must end as OK does, with Accepted, and No with Rejected. The result is looked
            // at only when the dialog closed.
            EXPECT_EQ(dialog->result(), c.saves ? QDialog::Accepted : QDialog::Rejected);
        } else {
            // After Cancel the typed value and the changed state must both survive, or a later
            // close would lose the edit without asking.
            EXPECT_EQ(dialog->general()->txtphoto->text(), QStringLiteral("75"));
            EXPECT_TRUE(dialog->isChanged());
        }
    }

    // No answer is prepared in this part, since no question may come up.
    for (How how : kHows) {
        SCOPED_TRACE(testing::Message() << "unchanged, " << how);
        dialogs().clear();
        auto dialog = open();
        closeBy(*dialog, how);
        EXPECT_FALSE(dialog->isVisible());

        SCOPED_TRACE("after Apply");
        dialog = open();
        dialog->general()->txtphoto->setText(QStringLiteral("80"));
        click(button(*dialog, "cmdApply"));
        closeBy(*dialog, how);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(sysvar(QStringLiteral("Photo Expires")), QStringLiteral("80"));
        // Covers both halves of the round, because the messages were last cleared before the
        // unchanged dialog was opened.
        EXPECT_TRUE(dialogs().messages().isEmpty());
    }
}

// Yes while a page is not ready names what it still wants and keeps the dialog.
TEST_F(OptionsSaveTest, YesToTheQuestionOnAPageNotReadySaysWhatItWants)
{
    const QString before = storedSettings();
    auto* page = new StandInPage;
    page->complete = false;
    auto dialog = open({.taxes = page});
    // Without an edit the dialog would close with no question, and the page's missing row would
    // not come up.
    dialog->general()->chkCalls->click();
    dialogs().answer(Dialogs::Yes);
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("Fill the stand-in row.")));
    EXPECT_EQ(storedSettings(), before);

    // The refused Yes left the edit pending, so closing asks again. No needs nothing from the page
    // and closes even while it is incomplete.
    dialogs().answer(Dialogs::No);
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(storedSettings(), before);
}

TEST_F(OptionsSaveTest, F1OpensTheHelpSectionOfTheTabShown)
{
    // The help is set up before the first F1 and closed at the end, so its window does not stay
    // open for later tests.
    help::inithelp();
    auto dialog = open();
    const std::pair<frmOptions::Tab, const char*> tabs[] = {
        {frmOptions::General, "general"},
        {frmOptions::Numbers, "numbers"},
        {frmOptions::Graphics, "graphics"},
        {frmOptions::Peripherals, "peripherals"},
        {frmOptions::Taxes, "taxes"}};
    for (const auto& [tab, section] : tabs) {
        dialog->selectTab(tab);
        QTest::keyClick(dialog.get(), Qt::Key_F1);
        HelpWindow* window = nullptr;
        // F1 hands nothing back, so the help window is looked for among the top-level widgets,
        // anew for each tab.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<HelpWindow*>(w))
                window = found;
        ASSERT_NE(window, nullptr);
        // The five tabs share one help page and differ only in the section after it.
        EXPECT_EQ(window->currentPage().fileName(), QStringLiteral("settings.html"));
        EXPECT_EQ(window->currentPage().fragment(), QLatin1String(section));
    }
    help::closehelp();
}

TEST_F(OptionsSaveTest, TheSettingsMenuMakesTheDialogWithItsFiveTabs)
{
    Settings::registerWindows();
    // Made through the factory, as the menu does, instead of through open(); the pointer owns the
    // dialog, which outlives the factory's reset below.
    std::unique_ptr<QDialog> made(WindowFactory::create(OptionsKind));
    // The registration also installs the settings' start-up steps: the process is left as found.
    WindowFactory::reset();
    StartupHooks::reset();
    menus::resetServices();
    // Gives null if the kind was registered with another dialog, and the assertion then stops the
    // test before the pointer is used.
    auto* dialog = qobject_cast<frmOptions*>(made.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Options"));
    auto* tabs = dialog->findChild<QTabWidget*>();
    // Stops the test on another count, because the loop indexes the five captions by tab number.
    ASSERT_EQ(tabs->count(), 5);
    // The "&" marks the shortcut letter and is part of what tabText() returns, so it has to be in
    // the expected text. Graphics has none.
    const QStringList captions{"&General", "&Member Numbers", "Graphics", "&Peripherals", "&Taxes"};
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_EQ(tabs->tabText(i), captions[i]);
        EXPECT_FALSE(tabs->tabIcon(i).isNull());
    }
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(tabs->widget(frmOptions::Graphics)->isEnabled());
    EXPECT_TRUE(button(*dialog, "cmdOK")->isDefault());
}

} // namespace

#include "OptionsSaveTest.moc"
