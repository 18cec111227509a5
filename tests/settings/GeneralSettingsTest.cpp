/*
 * Drives the options dialog through its General page and checks what reaches the stored variables
 * and the cached settings. A test seeds rows or cache first, then opens the dialog, edits a box,
 * clicks Apply and reads the result back. Seeding has to come before open(), since the page is
 * expected to show the values held at that moment. Where a save must be refused or leave settings
 * alone, storedSettings() is taken after opening and compared again after the click.
 */
#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "settings/ui/GeneralPage.h"
#include "tests/settings/OptionsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

class GeneralSettingsTest : public OptionsFixture
{
protected:
    QPushButton* apply(frmOptions& dialog)
    {
        // The button is looked up by its object name. findChild gives null if that name changes,
        // and the tests dereference the result directly.
        return dialog.findChild<QPushButton*>(QStringLiteral("cmdApply"));
    }
};

TEST_F(GeneralSettingsTest, OpensWithTheStoredSettings)
{
    DBCalls::setsysvar(QStringLiteral("Organisation"), QStringLiteral("Tiger Dojo"));
    DBCalls::setsysvar(QStringLiteral("Instructor"), QStringLiteral("HQ.2"));
    // These three values are seeded in the settings cache, the two above as stored variables. The
    // page must show both kinds.
    DBCalls::settings().gAutoCalls = false;
    DBCalls::settings().gCheckUpdates = true;
    DBCalls::settings().gPhotoExpires = 365;

    auto dialog = open();
    GeneralPage* g = dialog->general();
    EXPECT_EQ(g->txtOrgName->text(), QStringLiteral("Tiger Dojo"));
    EXPECT_EQ(g->cmbInstructor->currentText(), QStringLiteral("Ben Ortiz (M002)"));
    EXPECT_EQ(g->cmbInstructor->itemText(0), QStringLiteral("Ann Lee (M001)"));
    EXPECT_FALSE(g->chkCalls->isChecked());
    EXPECT_TRUE(g->chkUpdates->isChecked());
    EXPECT_EQ(g->txtphoto->text(), QStringLiteral("365"));
    // Filling the boxes on opening must not count as an edit, or Apply would be enabled before the
    // user touched anything.
    EXPECT_FALSE(dialog->isChanged());
    EXPECT_FALSE(apply(*dialog)->isEnabled());
}

TEST_F(GeneralSettingsTest, AnInstructorWithoutANumberIsListedByNameAlone)
{
    // NULL and an empty string are the two ways a number can be missing. Both must drop the
    // brackets as well as the number.
    db().execNative(QStringLiteral("INSERT INTO Members (db, k, [Given Names], Surname, "
                                   "[Membership Number]) VALUES ('HQ', 'HQ.4', 'Cy', 'Adams', "
                                   "NULL), ('HQ', 'HQ.5', 'Di', 'Ruiz', '')"));
    auto dialog = open();
    QComboBox* instructors = dialog->general()->cmbInstructor;
    QStringList shown;
    for (int i = 0; i < instructors->count(); ++i)
        shown << instructors->itemText(i);
    // The order follows the given names. By surname, Cy Adams would come first.
    EXPECT_EQ(shown,
              QStringList({QStringLiteral("Ann Lee (M001)"), QStringLiteral("Ben Ortiz (M002)"),
                           QStringLiteral("Cleo Park (M003)"), QStringLiteral("Cy Adams"),
                           QStringLiteral("Di Ruiz")}));
}

TEST_F(GeneralSettingsTest, OnlyTheSettingsTheUserTouchedAreStored)
{
    db().execNative(QStringLiteral(
        "DELETE FROM [System Variables] WHERE [Variable] IN ('Organisation', 'Instructor')"));

    auto dialog = open();
    GeneralPage* g = dialog->general();
    EXPECT_TRUE(g->txtOrgName->text().isEmpty());
    EXPECT_EQ(g->cmbInstructor->currentText(), QStringLiteral("Ann Lee (M001)"));
    // Taken after opening, so that a write done by merely showing the page would not be blamed on
    // Apply.
    const QString before = storedSettings();

    // Applied from another page: the first member shown is no instructor the school chose.
    dialog->selectTab(frmOptions::Taxes);
    g->txtOrgName->setText(QStringLiteral("O'Hara's Karate"));
    g->chkCalls->click();
    click(apply(*dialog));
    EXPECT_EQ(sysvar(QStringLiteral("Organisation")), QStringLiteral("O'Hara's Karate"));
    // The combo shows Ann Lee although no instructor is stored. Saving what it shows would turn a
    // default into a choice.
    EXPECT_EQ(sysvar(QStringLiteral("Instructor")), QStringLiteral("(none)"));
    // Removes the lines of the two edited settings from a snapshot. It runs on both sides because
    // the Organisation row, deleted above, exists only in the later one.
    const auto untouched = [](const QString& settings) {
        QStringList lines = settings.split(u'\n');
        lines.removeIf([](const QString& line) {
            return line.startsWith(QLatin1String("Organisation|")) ||
                   line.startsWith(QLatin1String("Auto Calls|"));
        });
        return lines;
    };
    EXPECT_EQ(untouched(storedSettings()), untouched(before))
        << "nothing but the name and the calls is written";

    // Picked in the list, even the member it showed, the instructor is stored.
    emit g->cmbInstructor->activated(0);
    // Item 0 was already current, so currentIndexChanged would stay silent. The activated signal
    // is what tells the page that the user chose it.
    EXPECT_TRUE(apply(*dialog)->isEnabled());
    click(apply(*dialog));
    EXPECT_EQ(sysvar(QStringLiteral("Instructor")), QStringLiteral("HQ.1"));
}

TEST_F(GeneralSettingsTest, AnOrganisationOfBlanksIsNamedAndNothingIsSaved)
{
    for (const QString& typed : {QString(), QStringLiteral(" "), QStringLiteral(" \t  ")}) {
        SCOPED_TRACE(typed.toStdString());
        auto dialog = open();
        const QString before = storedSettings();
        // Starting on another tab shows that the refusal brings the General tab back.
        dialog->selectTab(frmOptions::Taxes);
        dialog->general()->txtOrgName->setText(typed);
        // A valid edit beside the blank name, to prove that one refused box holds back the whole
        // save.
        dialog->general()->txtphoto->setText(QStringLiteral("30"));
        dialogs().clear();
        click(apply(*dialog));
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Organisation"));
        EXPECT_TRUE(dialogs().messages().first().text.startsWith(
            QStringLiteral("\"Organisation\" on the General tab is empty.")));
        EXPECT_EQ(storedSettings(), before);
        EXPECT_TRUE(dialog->isChanged());
        EXPECT_EQ(dialog->findChild<QTabWidget*>()->currentIndex(), int(frmOptions::General));
        EXPECT_TRUE(dialog->general()->txtOrgName->isVisible());

        // OK of a dialog whose only edit is the name closes it, and stores nothing either.
        dialog = open();
        dialog->general()->txtOrgName->setText(typed);
        click(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")));
        EXPECT_EQ(storedSettings(), before);
        EXPECT_EQ(sysvar(QStringLiteral("Organisation")), QStringLiteral("Crane School"));
    }
}

TEST_F(GeneralSettingsTest, PhotoExpiresTakesTheLeadingWholeNumber)
{
    struct Case
    {
        const char* typed;
        qint16 days;        // cache and row after Apply
        const char* reopen; // the box at the next opening
    };
    // "30 days" keeps its leading 30, and 32767 is the largest value a qint16 holds. An empty box
    // and "0" are both stored as 0, which the next opening shows as an empty box.
    const Case cases[] = {
        {"30 days", 30, "30"},
        {"0", 0, ""},
        {"32767", 32767, "32767"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Row and cache both start at 1095 in each round, so a save that misses one of them shows
        // up.
        DBCalls::setsysvar(QStringLiteral("Photo Expires"), QStringLiteral("1095"));
        DBCalls::settings().gPhotoExpires = 1095;
        {
            auto dialog = open();
            dialog->general()->txtphoto->setText(QLatin1String(c.typed));
            EXPECT_TRUE(apply(*dialog)->isEnabled());
            click(apply(*dialog));
            EXPECT_FALSE(dialog->isChanged());
        }
        EXPECT_EQ(DBCalls::settings().gPhotoExpires, c.days);
        EXPECT_EQ(sysvar(QStringLiteral("Photo Expires")), QString::number(c.days));
        auto again = open();
        EXPECT_EQ(again->general()->txtphoto->text(), QLatin1String(c.reopen));
    }
}

TEST_F(GeneralSettingsTest, APhotoAgeThatIsNoNumberOrCannotBeKeptIsNamedAndNothingIsSaved)
{
    DBCalls::settings().gPhotoExpires = 1095;
    // 99999 and -40000 lie outside a qint16, and 400 nines overflow even a double. "none" has no
    // number, -5 fits but is negative, and 2.5 and 1e3 are not plain whole numbers.
    for (const QString& typed : {QStringLiteral("99999"), QStringLiteral("-40000"),
                                 QString(400, u'9'), QStringLiteral("none"), QStringLiteral("-5"),
                                 QStringLiteral("2.5"), QStringLiteral("1e3")}) {
        SCOPED_TRACE(typed.left(20).toStdString());
        auto dialog = open();
        const QString before = storedSettings();
        QLineEdit* box = dialog->general()->txtphoto;
        box->setText(typed);
        // Refused as it is typed: bold, in the bad-amount red.
        EXPECT_TRUE(box->font().bold());
        EXPECT_EQ(box->palette().color(QPalette::Text), QColor(255, 0, 0));
        dialogs().clear();
        click(apply(*dialog));
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_TRUE(dialogs().messages().first().text.startsWith(
            QStringLiteral("\"Photos Expire after\" holds")))
            << dialogs().messages().first().text.toStdString();
        EXPECT_EQ(storedSettings(), before);
        EXPECT_EQ(DBCalls::settings().gPhotoExpires, 1095);
        EXPECT_TRUE(dialog->isChanged());

        // The same dialog must recover: a readable text clears the bold and can then be applied.
        box->setText(QStringLiteral("400 days"));
        EXPECT_FALSE(box->font().bold());
        click(apply(*dialog));
        EXPECT_EQ(DBCalls::settings().gPhotoExpires, 400);
        // The next round compares the cache with 1095 again.
        DBCalls::settings().gPhotoExpires = 1095;
    }
}

TEST_F(GeneralSettingsTest, LeavingThePhotoBoxShowsTheNumberItIsReadAs)
{
    // What the box shows once left is what the save keeps; a text it cannot keep stays typed.
    const std::pair<const char*, const char*> cases[] = {
        {"30 days", "30"}, {"12.5", "12.5"}, {"1e3", "1e3"}, {"-1", "-1"},      {"", "0"},
        {"abc", "abc"},    {" 7 x", "7"},    {"7x", "7x"},   {"99999", "99999"}};
    auto dialog = open();
    QLineEdit* box = dialog->general()->txtphoto;
    // A number counts when a blank or the end follows it: "30 days" becomes 30 and " 7 x" becomes
    // 7, but "7x" stays as typed. An empty box becomes "0".
    for (const auto& [typed, shown] : cases) {
        box->setText(QLatin1String(typed));
        QFocusEvent out(QEvent::FocusOut);
        // sendEvent delivers at once and needs no real focus, so the text can be checked on the
        // next line.
        QCoreApplication::sendEvent(box, &out);
        EXPECT_EQ(box->text(), QLatin1String(shown)) << typed;
    }
}

} // namespace
