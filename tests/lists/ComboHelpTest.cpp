// Whether a combo's chosen item really changed, across repeated selection events.
#include "core/ui/ComboItems.h"
#include "lists/ui/cComboHelp.h"
#include "tests/support/TalvoraTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// Fixture with an editable combo of two items in a window that is not shown yet, because changed()
// answers differently before and after showing. Tests show the window themselves when they need
// it.
class ComboHelpTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        combo = new QComboBox(window.get());
        combo->setEditable(true);
        layout->addWidget(combo);
        ComboItems::addItem(combo, "Karate", "A.1");
        ComboItems::addItem(combo, "Judo", "A.2");
        // The first item added to an empty combo becomes current, so the choice is taken back here
        // to start with none.
        combo->setCurrentIndex(-1);
        help.setCombo(combo);
    }
    // Stands for one selection event: it picks the item and asks changed() once. Asking is not
    // neutral, as the helper remembers the key for the next call.
    bool choose(const QString& key)
    {
        ComboItems::selectKey(combo, key);
        return help.changed();
    }

    std::unique_ptr<QWidget> window;
    QComboBox* combo = nullptr;
    // Declared after the window and so destroyed before it. The combo belongs to the window.
    cComboHelp help;
};

TEST_F(ComboHelpTest, RepeatedEventsForTheSameItemAreIgnoredOnceTheWindowIsShown)
{
    // While the window loads, every event counts and the last key follows.
    EXPECT_TRUE(choose("A.1"));
    EXPECT_TRUE(choose("A.1"));
    window->show();
    QApplication::processEvents();
    EXPECT_FALSE(choose("A.1"));
    EXPECT_TRUE(choose("A.2"));
    EXPECT_FALSE(choose("A.2"));
    EXPECT_TRUE(choose("A.1"));
}

TEST_F(ComboHelpTest, TheFirstEventCountsEvenWhenShown)
{
    window->show();
    QApplication::processEvents();
    // No key is remembered yet, so there is nothing the first choice could repeat.
    EXPECT_TRUE(choose("A.2"));
    EXPECT_FALSE(choose("A.2"));
}

TEST_F(ComboHelpTest, ABlankedComboForgetsTheLastItem)
{
    window->show();
    QApplication::processEvents();
    EXPECT_TRUE(choose("A.1"));
    // Only the text turns blank; the current index stays on Karate. The blank text makes the
    // helper forget A.1, so choosing it again counts.
    combo->setEditText("  ");
    EXPECT_TRUE(help.changed());
    EXPECT_TRUE(choose("A.1"));
    EXPECT_FALSE(choose("A.1"));
}

TEST_F(ComboHelpTest, NoItemChosenCountsAndKeepsTheLastKey)
{
    window->show();
    QApplication::processEvents();
    EXPECT_TRUE(choose("A.1"));
    combo->setCurrentIndex(-1);
    EXPECT_TRUE(help.changed());
    // Unlike a blanked text, a missing index leaves A.1 remembered, so choosing it again is a
    // repeat.
    EXPECT_FALSE(choose("A.1"));
}

TEST_F(ComboHelpTest, WithoutAComboEveryEventCounts)
{
    cComboHelp unset;
    EXPECT_TRUE(unset.changed());
    EXPECT_TRUE(unset.changed());
    // The combo went with its window.
    window.reset();
    EXPECT_TRUE(help.changed());
}

// Enter on a typed text that is no item is taken as the leaving is: the window checks it (and
// offers to create it); the key picks nothing and presses no default button.
TEST(ComboHelpEnterTest, EnterOnAnUnlistedTextIsReportedAndGoesNoFurther)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* combo = new QComboBox(&dialog);
    combo->setEditable(true);
    // Otherwise Enter would add the typed text to the list, and the count of 1 below would fail.
    combo->setInsertPolicy(QComboBox::NoInsert);
    ComboItems::addItem(combo, "Karate", "A.1");
    auto* ok = new QPushButton("OK", &dialog);
    ok->setDefault(true);
    layout->addWidget(combo);
    layout->addWidget(ok);
    cComboHelp help;
    help.setCombo(combo);
    QSignalSpy entered(&help, &cComboHelp::enteredUnlisted);
    QSignalSpy pressed(ok, &QPushButton::clicked);
    QSignalSpy left(&help, &cComboHelp::lostFocus);
    // The window's question takes the focus while it is asked, and gives it back.
    QObject::connect(&help, &cComboHelp::enteredUnlisted, ok, [ok, combo] {
        ok->setFocus();
        combo->setFocus();
    });
    dialog.show();
    dialog.activateWindow();
    // Focus events need an active window; without one the checks on lostFocus would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    combo->setFocus();

    const struct
    {
        // "karate" matches the item Karate despite its case, and blanks name nothing, so neither
        // is reported.
        const char* typed;
        bool reported;
    } cases[] = {{"Aikido", true}, {"karate", false}, {"   ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The count of button presses is not cleared here, so the reported case has to stay first.
        entered.clear();
        combo->setCurrentIndex(-1);
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), QLatin1String(c.typed));
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(combo->lineEdit(), key);
        // Both Return and Enter are sent, so an unlisted text is reported twice.
        EXPECT_EQ(entered.count(), c.reported ? 2 : 0);
        EXPECT_EQ(left.count(), 0) << "the question is no leaving of the combo";
        if (c.reported) {
            EXPECT_EQ(pressed.count(), 0);
            EXPECT_EQ(combo->count(), 1);
            EXPECT_EQ(combo->currentText(), QLatin1String(c.typed));
        }
    }
}
