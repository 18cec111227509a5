// Whether a combo's chosen item really changed, across repeated selection events.
#include "core/ui/ComboItems.h"
#include "lists/ui/cComboHelp.h"
#include "tests/support/TalvoraTest.h"

#include <QApplication>
#include <QComboBox>
#include <QVBoxLayout>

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
        combo->setCurrentIndex(-1);
        help.setCombo(combo);
    }
    bool choose(const QString& key)
    {
        ComboItems::selectKey(combo, key);
        return help.changed();
    }

    std::unique_ptr<QWidget> window;
    QComboBox* combo = nullptr;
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
    EXPECT_TRUE(choose("A.2"));
    EXPECT_FALSE(choose("A.2"));
}

TEST_F(ComboHelpTest, ABlankedComboForgetsTheLastItem)
{
    window->show();
    QApplication::processEvents();
    EXPECT_TRUE(choose("A.1"));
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
