// The amount boxes of the money windows and the combos filled from a query.
#include "billing/ui/FinancialsControls.h"

#include "core/ui/ComboItems.h"
#include "platform/db/Connection.h"
#include "tests/support/SchemaTest.h"

#include <QComboBox>
#include <QLineEdit>

// Needs the schema's database for the combo test only; the amount tests work on line edits alone.
class FinancialsControlsTest : public SchemaTest
{
};

TEST_F(FinancialsControlsTest, AnAmountIsReadAsMoneyAndShownBackAndOtherTextStaysAsTyped)
{
    struct Case
    {
        const char* typed;
        const char* format;
        const char* value; // nothing: no amount
        const char* shown;
    };
    // An empty box counts as an amount of zero, while letters or a misplaced thousands comma give
    // no amount. A minus sign and brackets both read as negative, so " -$5.25 " and "($5.25)" end
    // as the same -5.25. The half cent in "12.505" comes out as 12.50, not 12.51.
    const Case cases[] = {
        {"$1,234.50", "Currency", "1234.50", "$1,234.50"},
        {"1234.5", "Currency", "1234.50", "$1,234.50"},
        {" -$5.25 ", "Currency", "-5.25", "($5.25)"},
        {"($5.25)", "Currency", "-5.25", "($5.25)"},
        {"12abc", "Currency", nullptr, "12abc"},
        {"1,23", "Currency", nullptr, "1,23"},
        {"abc", "Currency", nullptr, "abc"},
        {"", "Currency", "0.00", "$0.00"},
        {"$7.50", "", "7.50", "7.5"},
        {"12.505", "0.00", "12.50", "12.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit box(QString::fromUtf8(c.typed));
        // Passed as the second box so that it differs from the first, which lets the call rewrite
        // the text of the first.
        QLineEdit other;
        // Read before the call, because a refused amount changes the text colour of the box.
        const QColor usual = box.palette().color(QPalette::Text);
        const std::optional<Db::Currency> value =
            Financials::getandfixval(&box, &other, QString::fromLatin1(c.format));
        EXPECT_EQ(value,
                  c.value ? Db::Currency::fromString(QString::fromLatin1(c.value)) : std::nullopt);
        EXPECT_EQ(box.text(), QString::fromUtf8(c.shown));
        // Red and bold must appear exactly when no amount was read.
        EXPECT_EQ(box.palette().color(QPalette::Text) == QColor(255, 0, 0), !c.value);
        EXPECT_EQ(box.font().bold(), !c.value);
        if (c.value) {
            // The check for red alone would let through some other wrong colour.
            EXPECT_EQ(box.palette().color(QPalette::Text), usual);
        }
    }
}

TEST_F(FinancialsControlsTest, TheBoxBeingTypedInKeepsItsText)
{
    QLineEdit box(QStringLiteral("$1,234.5"));
    // The same box in both places marks it as the one being typed in. Its amount is still
    // returned, but the text is not formatted to "$1,234.50" under the cursor.
    EXPECT_EQ(Financials::getandfixval(&box, &box, QStringLiteral("Currency")),
              *Db::Currency::fromString(QStringLiteral("1234.5")));
    EXPECT_EQ(box.text(), QStringLiteral("$1,234.5"));
}

TEST_F(FinancialsControlsTest, ACombosItemsComeAfterThoseItHas)
{
    // Yearly goes in before Monthly, so the expected order can only come from the query's sort.
    db().execNative("INSERT INTO [contract type] (db, contracttypek, description) VALUES "
                    "('HQ', 'HQ.t2', 'Yearly'), ('HQ', 'HQ.t1', 'Monthly')");
    QComboBox combo;
    // An item with an empty key is there first, to show that filling appends and does not clear.
    ComboItems::addItem(&combo, QStringLiteral("(none)"), QString());
    const QString sql =
        QStringLiteral("Select * from [contract type] where deleted is null order by description");
    Financials::fillcombosql(&combo, sql, QStringLiteral("contracttypek"),
                             QStringLiteral("Description"));
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i) + "=" + ComboItems::key(&combo, i);
    EXPECT_EQ(items, QStringList({"(none)=", "Monthly=HQ.t1", "Yearly=HQ.t2"}));

    // A query without rows must leave the three items as they are.
    Financials::fillcombosql(&combo, QStringLiteral("Select * from [contract type] where 1 = 0"),
                             QStringLiteral("contracttypek"), QStringLiteral("Description"));
    EXPECT_EQ(combo.count(), 3);
}
