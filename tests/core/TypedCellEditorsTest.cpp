// The in-place editor of a typed-number cell shows a refused text in the bad-amount look while it
// is typed, by the rule of its own column; other columns' editors are left alone.
#include "core/ui/TypedCellEditors.h"

#include "platform/db/Currency.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "tests/support/TypedCellInput.h"

#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using TypedNumbers::NumberRule;

namespace {

// Builds a shown grid with one row and four keyed columns, three of them watched under different
// number rules. The tests type into its cells and look at the open editor, not at what is stored.
class TypedCellEditorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Db::Currency::registerMetaType();
        view = std::make_unique<GridView>();
        view->resize(700, 300);
        Grid& g = view->grid();
        GridLevel& all = g.allLevels();
        all.setColumnCount(5);
        // The blank first entry lines the array up with the column numbers, so "cost" is column 1,
        // the number the second test passes to editCell.
        const char* keys[] = {"", "cost", "rate", "qty", "note"};
        for (int c = 1; c < 5; ++c) {
            all.column(c).setKey(QString::fromLatin1(keys[c]));
            all.column(c).setWidth(1200);
            all.column(c).style().edit.kind = GridEditSettings::Text;
            all.column(c).style().edit.start = GridEditSettings::CurrentCell;
        }
        row = g.addRow(QStringLiteral("Bag"));
        // "cost" names no rule and is read as money, as "(5.00)" passing shows. "note" is left off
        // the list, so its "abc" must not look refused.
        TypedCells::watchEditors(
            *view, {{QStringLiteral("cost"), QStringLiteral("Cost")},
                    {QStringLiteral("rate"), QStringLiteral("Rate"), NumberRule::percent()},
                    {QStringLiteral("qty"), QStringLiteral("Qty"), NumberRule::counted()}});
        view->show();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The view goes first, while the locale it was built under is still the default.
        view.reset();
        QLocale::setDefault(m_locale);
    }

    std::unique_ptr<GridView> view;
    int row = -1;

private:
    // Default-constructed with the fixture, before SetUp changes the default, so it holds the
    // locale that TearDown puts back.
    QLocale m_locale;
};

TEST_F(TypedCellEditorsTest, ARefusedTextLooksRefusedWhileItIsTyped)
{
    struct Case
    {
        const char* key;
        const char* typed;
        bool refused;
    };
    // An empty cost is not marked as refused. "150" fails for being over 100 percent and "-5" for
    // being below zero, though both are well-formed numbers.
    const Case cases[] = {
        {"cost", "12.50", false},  {"cost", "12,50", true},   {"cost", "1e3", true},
        {"cost", "(5.00)", false}, {"cost", "abc", true},     {"cost", "", false},
        {"rate", "7", false},      {"rate", "7.25 %", false}, {"rate", "150", true},
        {"rate", "NaN", true},     {"qty", "3", false},       {"qty", "1.5", true},
        {"qty", "-5", true},       {"note", "abc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.typed);
        QLineEdit* editor =
            typeIntoOpenEditor(*view, row, QLatin1String(c.key), QLatin1String(c.typed));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(looksRefused(*editor), c.refused);
        // The cases share one view and row, so this editor is cancelled before the next one opens.
        cancelEditor(editor);
    }
}

TEST_F(TypedCellEditorsTest, TheLookFollowsEachKeyAndACellHoldingARefusedTextOpensRefused)
{
    QLineEdit* editor =
        typeIntoOpenEditor(*view, row, QStringLiteral("cost"), QStringLiteral("12.5"));
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(looksRefused(*editor));
    // The text goes from "12.5" to "12.5x" and back, so the look has to be worked out again after
    // each key and also has to clear.
    QTest::keyClicks(editor, QStringLiteral("x"));
    EXPECT_TRUE(looksRefused(*editor));
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_FALSE(looksRefused(*editor));
    cancelEditor(editor);

    // The text is put straight into the cell, so the editor opens on it with no key pressed and
    // must judge its starting text too.
    view->grid().setValue(row, QStringLiteral("cost"), QStringLiteral("12,50"));
    view->editCell(row, 1);
    editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Tells this editor from the cancelled one, which held "12.5".
    EXPECT_EQ(editor->text(), QStringLiteral("12,50"));
    EXPECT_TRUE(looksRefused(*editor));
    cancelEditor(editor);
}

} // namespace
