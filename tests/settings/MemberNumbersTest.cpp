/*
 * Drives the Member Numbers page of the options dialog through its widgets and checks what the
 * page shows and what reaches [member generation]. The tests type into the fields, click Apply or
 * OK, and read single columns back through stored(). SetUp fixes the clock once the shared fixture
 * has filled the database, so the example number does not depend on the day of the run. A test
 * that needs another stored state writes it before open(), because the fields are filled when the
 * dialog is made.
 */
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "settings/ui/GeneralPage.h"
#include "settings/ui/MemberNumbersPage.h"
#include "tests/settings/OptionsFixture.h"
#include "tests/support/CountBoxCases.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class MemberNumbersTest : public OptionsFixture
{
protected:
    void SetUp() override
    {
        OptionsFixture::SetUp();
        // The example shows the current date through the date format, so the day is pinned: yyyy
        // gives 2026 here whenever the tests run.
        Clock::setFixed(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
    }
    // The column name is put into the SQL text because a name cannot be bound as a parameter, and
    // the brackets allow names with a space such as "sequence next". There is no WHERE, so the
    // value is meaningful only while the table holds a single row.
    QVariant stored(const char* column)
    {
        return db().scalarNative(
            QStringLiteral("SELECT [%1] FROM [member generation]").arg(QLatin1String(column)));
    }
};

TEST_F(MemberNumbersTest, TheExampleAndFramesFollowThePattern)
{
    struct Case
    {
        const char* pattern;
        const char* start;
        const char* example;
        bool numFrame;
        bool dateFrame;
    };
    // With the formats 0000 and yyyy, "%date-%num" starting at 7 gives 2026-0007. Placeholders are
    // matched by case, so %NUM stays as typed and leaves the number frame off. A start may have
    // words after it ("12 new" counts as 12, hence M0012), but 2.5 is not cut down to 2. A pattern
    // without placeholders is its own example.
    const Case cases[] = {
        {"%date-%num", "7", "2026-0007", true, true},
        {"%NUM-%date", "7", "%NUM-2026", false, true},
        {"M%num", "abc", "(no number to start at)", true, false},
        {"M%num", "2.5", "(no number to start at)", true, false},
        {"M%num", "12 new", "M0012", true, false},
        {"plain", "7", "plain", false, false},
    };
    auto dialog = open();
    MemberNumbersPage* p = dialog->numbers();
    p->txtnumformat->setText(QStringLiteral("0000"));
    p->txtdateformat->setText(QStringLiteral("yyyy"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        p->txtpattern->setText(QLatin1String(c.pattern));
        p->txtnum->setText(QLatin1String(c.start));
        // Read only after both texts are set; in between, the label would mix this pattern with
        // the start of the case before.
        EXPECT_EQ(p->lbleg->text(), QLatin1String(c.example));
        EXPECT_EQ(p->fnum->isEnabled(), c.numFrame);
        EXPECT_EQ(p->fdate->isEnabled(), c.dateFrame);
    }
}

TEST_F(MemberNumbersTest, StartAtTakesAWholeNumberFromOneAndRefusesLettersAtApply)
{
    // Kept outside the call because the functions passed to it share the dialog: one makes it,
    // another clicks its Apply button.
    std::unique_ptr<frmOptions> dialog;
    // Of the texts listed, "12 days" is the one with a number to expect: the leading 12 is taken
    // and the word after it dropped.
    expectCountBox({.caption = QStringLiteral("Start at"),
                    .open =
                        [&] {
                            dialog.reset();
                            // Each case starts from 5, which is none of the values typed, so a
                            // number left by an earlier case cannot pass for the result of this
                            // one.
                            db().execNative("UPDATE [member generation] SET [sequence next] = 5");
                            dialog = open();
                            return dialog->numbers()->txtnum;
                        },
                    .ok = [&] { click(dialog->findChild<QPushButton*>("cmdApply")); },
                    .stored = [&] { return stored("sequence next"); }},
                   {{"abc", nullptr},
                    {"", nullptr},
                    {"-1", nullptr},
                    {"0", nullptr},
                    {"7.5", nullptr},
                    {"1e3", nullptr},
                    {"12 days", "12", "12"},
                    {"2147483647", nullptr}},
                   dialogs());
}

TEST_F(MemberNumbersTest, ApplyStoresTheSettings)
{
    auto dialog = open();
    MemberNumbersPage* p = dialog->numbers();
    EXPECT_EQ(p->txtpattern->text(), QStringLiteral("%num"));
    // The stored start of 1 in the format 0000, put into the pattern %num.
    EXPECT_EQ(p->lbleg->text(), QStringLiteral("0001"));
    // Ticking these two boxes does not enable Apply by itself; the text edits that follow do.
    p->chkusegen->setChecked(true);
    p->Check1->setChecked(true);
    p->txtpattern->setText(QStringLiteral("%date/%num"));
    p->txtnum->setText(QStringLiteral("20"));
    p->txtnumformat->setText(QStringLiteral("000"));
    p->txtdateformat->setText(QStringLiteral("yy"));
    click(dialog->findChild<QPushButton*>(QStringLiteral("cmdApply")));

    EXPECT_EQ(stored("use").toInt(), 1);
    EXPECT_EQ(stored("pattern").toString(), QStringLiteral("%date/%num"));
    // The column keeps the plain number 20; the format 000 is stored beside it and not applied to
    // it.
    EXPECT_EQ(stored("sequence next").toInt(), 20);
    EXPECT_EQ(stored("sequence format").toString(), QStringLiteral("000"));
    EXPECT_EQ(stored("sequence cycle").toInt(), 1);
    EXPECT_EQ(stored("date format").toString(), QStringLiteral("yy"));
}

TEST_F(MemberNumbersTest, TheGeneratorBoxMarksNoChangeButOkSavesIt)
{
    // Starts at 1 so that the click below has to store 0, which a save that skipped the box would
    // not leave behind.
    db().execNative(QStringLiteral("UPDATE [member generation] SET [use] = 1"));
    auto dialog = open();
    auto* apply = dialog->findChild<QPushButton*>(QStringLiteral("cmdApply"));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"));
    dialog->numbers()->chkusegen->click();
    dialog->numbers()->Check1->click();
    // Neither box counts as a change, so OK must write the page even though isChanged() is false.
    // Skipping the save on an unchanged dialog would lose both boxes.
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_FALSE(dialog->isChanged());
    click(ok);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(stored("use").toInt(), 0);
    EXPECT_EQ(stored("sequence cycle").toInt(), 1);
}

TEST_F(MemberNumbersTest, AMissingRowOpensWithTheSeedAndIsMadeByTheSave)
{
    db().execNative(QStringLiteral("DELETE FROM [member generation]"));
    auto dialog = open();
    MemberNumbersPage* p = dialog->numbers();
    EXPECT_EQ(p->txtpattern->text(), QStringLiteral("%num"));
    EXPECT_EQ(p->txtnum->text(), QStringLiteral("1"));
    EXPECT_EQ(p->txtnumformat->text(), QStringLiteral("0000"));
    EXPECT_EQ(p->txtdateformat->text(), QStringLiteral("yyyy"));
    p->txtnum->setText(QStringLiteral("40"));
    click(dialog->findChild<QPushButton*>(QStringLiteral("cmdApply")));
    // Apply has already made the row, so OK must not add a second one; the count below would then
    // be 2.
    click(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")));
    EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT count(*) FROM [member generation]")).toInt(),
              1);
    EXPECT_EQ(stored("sequence next").toInt(), 40);
    // The generator needs the date of the last number to go on.
    EXPECT_FALSE(stored("last").isNull());
}

TEST_F(MemberNumbersTest, AStartTooLargeToKeepIsRefusedBeforeAnythingIsWritten)
{
    auto dialog = open();
    const QString before = storedSettings();
    // Eleven digits, beyond the 2147483647 that a 32-bit integer can hold.
    dialog->numbers()->txtnum->setText(QStringLiteral("99999999999"));
    // A valid edit on another page: if the General settings were written before the start number
    // was checked, the comparison with the stored settings would show it.
    dialog->general()->txtphoto->setText(QStringLiteral("10"));
    QLineEdit* start = dialog->numbers()->txtnum;
    EXPECT_TRUE(start->font().bold()) << "shown refused as it is typed";
    click(dialog->findChild<QPushButton*>(QStringLiteral("cmdApply")));
    EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("Start at")));
    EXPECT_TRUE(dialogs().messages().last().text.startsWith(
        QStringLiteral("\"Start at\" holds 99999999999")))
        << dialogs().messages().last().text.toStdString();
    EXPECT_EQ(storedSettings(), before);
    // The refusal keeps the edits pending, so correcting the start and pressing Apply again is
    // enough.
    EXPECT_TRUE(dialog->isChanged());

    // The number the text begins with, as the example shows it.
    start->setText(QStringLiteral("12 new"));
    EXPECT_FALSE(start->font().bold());
    click(dialog->findChild<QPushButton*>(QStringLiteral("cmdApply")));
    EXPECT_EQ(stored("sequence next").toInt(), 12);
}

} // namespace
