// The size and quantity picker: the size chosen to start with, the quantity box and its keys,
// recording the member's size, the prices with and without tax, what is never offered, and the
// picker without a member or without sizes.
#include "billing/cTax.h"
#include "billing/ui/frmPayment.h"
#include "core/DataLinks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "stock/ui/StockWindows.h"
#include "stock/ui/dlgspecorder.h"
#include "tests/stock/StockSchool.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// A bill that takes what the picker orders.
class PickerBill : public QWidget, public SizePickerOwner
{
    Q_OBJECT
    Q_INTERFACES(SizePickerOwner)
public:
    struct Added
    {
        int quantity;
        QString itemKey, description;
        Db::Currency exTax, price;
        QString detail;
    };
    QList<Added> added;

    void add_items(int quantity, const QString& itemKey, const QString& description,
                   Db::Currency exTax, Db::Currency price, const cTax* tax,
                   const QString& detail) override
    {
        EXPECT_NE(dynamic_cast<const Billing::cTax*>(tax), nullptr);
        added.append({quantity, itemKey, description, exTax, price, detail});
    }
};

} // namespace

class SizePickerTest : public StockSchool
{
protected:
    void SetUp() override
    {
        StockSchool::SetUp();
        Stock::registerWindows();
        m_folder = folder(QStringLiteral("Uniforms"));
        family(QStringLiteral("HQ.u"), QStringLiteral("Uniform"), m_folder, {"1", "2", "3"}, 50.0);
        db().execNative(QStringLiteral("update [item types] set sizegroup = (select k from "
                                       "sizegroups where Description = 'Uniforms'), "
                                       "[default sell] = 40 + id"));
        m_uniforms =
            db().scalarNative(QStringLiteral("select k from sizegroups where Description = "
                                             "'Uniforms'"))
                .toString();
        member(QStringLiteral("HQ.m1"), QStringLiteral("Kim"), QStringLiteral("Park"));
        m_bill = std::make_unique<PickerBill>();
    }
    void TearDown() override
    {
        m_bill.reset();
        closeOpenWindows();
        forgetStockWindows();
        StockSchool::TearDown();
    }

    // A picker set up as the transaction window sets it up, and shown.
    dlgspecorder* pick(const QString& itemKey, const QVariant& family,
                       const QString& member = QStringLiteral("HQ.m1"),
                       const QString& name = QStringLiteral("Kim Park"))
    {
        QWidget* made = WindowFactory::create(SizePickerKind);
        auto* picker = qobject_cast<dlgspecorder*>(made);
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return nullptr;
        picker->setup(m_bill.get(), itemKey, family, member, name, QStringLiteral("Uniform"));
        picker->show();
        return picker;
    }
    void recordedSize(const QString& member, const QString& size, bool deleted = false)
    {
        db().execNative(QStringLiteral("insert into [member sizes] (db, k, memberk, sizegroup, "
                                       "sizek, deleted) values ('HQ', ?, ?, ?, ?, ?)"),
                        {QStringLiteral("HQ.ms%1").arg(++m_sizes), member, m_uniforms,
                         uniformSize(size), deleted ? QVariant(45600) : QVariant()});
    }
    template <class T> static T* child(QWidget* window, const char* name)
    {
        T* found = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QString chosen(dlgspecorder* picker)
    {
        const QListWidgetItem* item = child<QListWidget>(picker, "lstsize")->currentItem();
        return item ? item->text() : QString();
    }
    static QStringList offered(dlgspecorder* picker)
    {
        QStringList sizes;
        auto* list = child<QListWidget>(picker, "lstsize");
        for (int i = 0; i < list->count(); ++i)
            sizes << list->item(i)->text();
        return sizes;
    }
    static void ok(dlgspecorder* picker)
    {
        child<QPushButton>(picker, "OKButton")->click();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<PickerBill> m_bill;
    int m_folder = 0;
    int m_sizes = 0;
    QString m_uniforms;
};

TEST_F(SizePickerTest, TheMembersRecordedSizeIsChosenForAFamilyAndAnItemKeepsItsOwn)
{
    recordedSize(QStringLiteral("HQ.m1"), QStringLiteral("2"));
    const struct
    {
        const char* name;
        const char* itemKey;
        const char* member;
        const char* chosen;
        bool okEnabled;
        bool recordTicked;
    } cases[] = {
        {"a family for a member with a size", "", "HQ.m1", "2", true, false},
        {"a family for a member without one", "", "HQ.m2", "", false, true},
        {"one size of the family", "HQ.u.3", "HQ.m1", "3", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<dlgspecorder> picker =
            pick(QString::fromLatin1(c.itemKey), QStringLiteral("HQ.u.1"),
                 QString::fromLatin1(c.member));
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->windowTitle(), QStringLiteral("Uniform"));
        EXPECT_EQ(offered(picker), QStringList({"1", "2", "3"}));
        EXPECT_EQ(chosen(picker), QString::fromLatin1(c.chosen));
        EXPECT_EQ(child<QPushButton>(picker, "OKButton")->isEnabled(), c.okEnabled);
        EXPECT_EQ(child<QPushButton>(picker, "OKButton")->toolTip().contains("Choose a size"),
                  !c.okEnabled);
        EXPECT_EQ(child<QCheckBox>(picker, "chkPerm")->isChecked(), c.recordTicked);
        EXPECT_EQ(child<QCheckBox>(picker, "chkPerm")->text(),
                  QStringLiteral("Record this as default size for Kim Park"));
        picker->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(SizePickerTest, TheQuantityIsAWholeNumberAndTheArrowsAndSpaceLeaveItAlone)
{
    dlgspecorder* picker = pick(QString(), QStringLiteral("HQ.u.1"));
    ASSERT_NE(picker, nullptr);
    auto* quantity = child<QLineEdit>(picker, "txtorderqty");
    EXPECT_EQ(quantity->text(), QStringLiteral("1"));
    // Refused: the picker stays open, adds nothing and names the box.
    auto* sizes = child<QListWidget>(picker, "lstsize");
    sizes->setCurrentRow(0);
    for (const char* typed : {"abc", "-4", "2.5", "20000", "1e3", "+5"}) {
        quantity->selectAll();
        QTest::keyClicks(quantity, QString::fromLatin1(typed));
        EXPECT_EQ(quantity->text(), QString::fromLatin1(typed)) << "shown as typed";
        EXPECT_TRUE(quantity->font().bold()) << typed;
        dialogs().clear();
        QTest::keyClick(quantity, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(dialogs().messages().size(), 1) << typed;
        EXPECT_TRUE(dialogs().messages().first().text.startsWith(
            QStringLiteral("\"Number of items\" holds")))
            << dialogs().messages().first().text.toStdString();
        EXPECT_TRUE(m_bill->added.isEmpty()) << typed;
    }
    sizes->setCurrentRow(-1);
    quantity->setText(QStringLiteral("7"));
    QTest::keyClick(quantity, Qt::Key_Down);
    EXPECT_EQ(chosen(picker), QStringLiteral("1"));
    QTest::keyClick(quantity, Qt::Key_Down);
    QTest::keyClick(quantity, Qt::Key_Down);
    QTest::keyClick(quantity, Qt::Key_Down);
    EXPECT_EQ(chosen(picker), QStringLiteral("3")) << "the last size stays";
    QTest::keyClick(quantity, Qt::Key_Up);
    EXPECT_EQ(chosen(picker), QStringLiteral("2"));
    auto* record = child<QCheckBox>(picker, "chkPerm");
    const bool ticked = record->isChecked();
    QTest::keyClick(quantity, Qt::Key_Space);
    EXPECT_NE(record->isChecked(), ticked);
    EXPECT_EQ(quantity->text(), QStringLiteral("7"));
    child<QToolButton>(picker, "udorderUp")->click();
    EXPECT_EQ(quantity->text(), QStringLiteral("8"));
    child<QToolButton>(picker, "udorderDown")->click();
    EXPECT_EQ(quantity->text(), QStringLiteral("7"));
    QTest::keyClick(quantity, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(m_bill->added.size(), 1);
    EXPECT_EQ(m_bill->added.first().quantity, 7);
    EXPECT_EQ(m_bill->added.first().itemKey, QStringLiteral("HQ.u.2"));
    EXPECT_EQ(m_bill->added.first().detail, QStringLiteral("2"));
    EXPECT_EQ(m_bill->added.first().description, QStringLiteral("Uniform"));

    QPointer<dlgspecorder> none = pick(QString(), QStringLiteral("HQ.u.1"));
    ASSERT_TRUE(none);
    child<QListWidget>(none, "lstsize")->setCurrentRow(0);
    child<QLineEdit>(none, "txtorderqty")->setText(QStringLiteral("0"));
    ok(none);
    EXPECT_TRUE(none.isNull()) << "0 closes";
    EXPECT_EQ(m_bill->added.size(), 1) << "and adds nothing";
}

TEST_F(SizePickerTest, AQuantityFollowedByWordsIsItsNumberAndTheBoxSaysSo)
{
    QPointer<dlgspecorder> picker = pick(QString(), QStringLiteral("HQ.u.1"));
    ASSERT_TRUE(picker);
    child<QListWidget>(picker, "lstsize")->setCurrentRow(0);
    auto* quantity = child<QLineEdit>(picker, "txtorderqty");
    quantity->setText(QStringLiteral("3 shirts")); // as pasted: Space ticks the box
    EXPECT_FALSE(quantity->font().bold()) << "a number first is readable";
    child<QPushButton>(picker, "OKButton")->click();
    EXPECT_EQ(quantity->text(), QStringLiteral("3")) << "the box says what was taken";
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs().messages().size(), 0);
    ASSERT_EQ(m_bill->added.size(), 1);
    EXPECT_EQ(m_bill->added.first().quantity, 3);
}

TEST_F(SizePickerTest, RecordingTheSizeUpdatesTheLiveRowOrAddsOne)
{
    const struct
    {
        const char* name;
        bool live;
        bool deleted;
        const char* rows; // member's rows after OK: size:deleted
    } cases[] = {
        {"a live row is updated", true, false, "3:"},
        {"none: one is added", false, false, "3:"},
        {"a given-up row is left alone", false, true, "1:45600,3:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execNative(QStringLiteral("delete from [member sizes]"));
        if (c.live || c.deleted)
            recordedSize(QStringLiteral("HQ.m1"), QStringLiteral("1"), c.deleted);
        dlgspecorder* picker = pick(QString(), QStringLiteral("HQ.u.1"));
        ASSERT_NE(picker, nullptr);
        child<QListWidget>(picker, "lstsize")->setCurrentRow(2);
        child<QCheckBox>(picker, "chkPerm")->setChecked(true);
        ok(picker);
        EXPECT_EQ(
            db().scalarNative(
                    QStringLiteral(
                        "select group_concat(s.size || ':' || ifnull(cast(ms.deleted as integer), "
                        "''), ',') from [member sizes] ms join sizes s on s.k = "
                        "ms.sizek where ms.memberk = 'HQ.m1' and ms.sizegroup = ? "
                        "order by ms.id"),
                    {m_uniforms})
                .toString(),
            QString::fromLatin1(c.rows));
        EXPECT_EQ(db().scalarNative(QStringLiteral("select count(*) from [member sizes] where "
                                                   "k is null or db <> 'HQ'"))
                      .toInt(),
                  0)
            << "every row keyed";
    }
}

TEST_F(SizePickerTest, PricesWithAndWithoutTaxComeFromTheItemsTaxGroup)
{
    taxGroup(QStringLiteral("HQ.gst"), 0.1);
    item({.k = QStringLiteral("HQ.inc"),
          .name = QStringLiteral("Gloves"),
          .parent = m_folder,
          .sell = 11.0,
          .taxgroup = QStringLiteral("HQ.gst"),
          .incTax = true});
    item({.k = QStringLiteral("HQ.exc"),
          .name = QStringLiteral("Pads"),
          .parent = m_folder,
          .sell = 10.15,
          .taxgroup = QStringLiteral("HQ.gst")});
    const struct
    {
        const char* key;
        const char* exTax;
        const char* price;
    } cases[] = {
        {"HQ.inc", "10.00", "11.00"}, {"HQ.exc", "10.15", "11.16"}, // 11.165 to the even cent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        dlgspecorder* picker = pick(QString::fromLatin1(c.key), {});
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->priceExTax().toString(2), QString::fromLatin1(c.exTax));
        EXPECT_EQ(picker->priceIncTax().toString(2), QString::fromLatin1(c.price));
        ok(picker);
        ASSERT_FALSE(m_bill->added.isEmpty());
        EXPECT_EQ(m_bill->added.last().price.toString(2), QString::fromLatin1(c.price));
        EXPECT_EQ(m_bill->added.last().detail, QString()) << "no sizes, no size text";
    }
}

TEST_F(SizePickerTest, GivenUpSizesAndItemsAreNotOffered)
{
    db().execNative(QStringLiteral("update sizes set deleted = 45600 where k = ?"),
                    {uniformSize(QStringLiteral("1"))});
    db().execNative(QStringLiteral("update [item types] set deleted = 45600 where k = 'HQ.u.3'"));
    recordedSize(QStringLiteral("HQ.m1"), QStringLiteral("3"));
    dlgspecorder* picker = pick(QString(), QStringLiteral("HQ.u.1"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(offered(picker), QStringList({"2"}));
    EXPECT_EQ(chosen(picker), QString()) << "the recorded size's item is given up";
}

TEST_F(SizePickerTest, WithoutAMemberOrWithoutSizesThePickerIsSmaller)
{
    item({.k = QStringLiteral("HQ.belt"), .name = QStringLiteral("Belt"), .parent = m_folder});
    const struct
    {
        const char* name;
        const char* itemKey;
        QVariant family;
        const char* member;
        int maxHeightTwips;
        bool sizesShown;
    } cases[] = {
        {"a family for no member", "", QStringLiteral("HQ.u.1"), "", 2985, true},
        {"a single item", "HQ.belt", {}, "HQ.m1", 1590, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<dlgspecorder> picker =
            pick(QString::fromLatin1(c.itemKey), c.family, QString::fromLatin1(c.member),
                 *c.member ? QStringLiteral("Kim Park") : QString());
        ASSERT_TRUE(picker);
        EXPECT_LE(picker->height(), Twips::toPixels(c.maxHeightTwips));
        // An item without a picture shows an empty frame, not words.
        const QLabel* noPicture = child<QLabel>(picker, "lblnoicon");
        EXPECT_TRUE(noPicture->text().isEmpty());
        if (noPicture->isVisible()) {
            EXPECT_FALSE(noPicture->pixmap().isNull());
        }
        EXPECT_FALSE(child<QCheckBox>(picker, "chkPerm")->isVisible());
        EXPECT_EQ(child<QListWidget>(picker, "lstsize")->isVisible(), c.sizesShown);
        if (c.sizesShown)
            child<QListWidget>(picker, "lstsize")->setCurrentRow(0);
        child<QCheckBox>(picker, "chkPerm")->setChecked(true); // never records all the same
        ok(picker);
        EXPECT_TRUE(picker.isNull());
        EXPECT_EQ(db().scalarNative(QStringLiteral("select count(*) from [member sizes]")).toInt(),
                  0);
    }
    EXPECT_EQ(m_bill->added.last().itemKey, QStringLiteral("HQ.belt"));
    EXPECT_EQ(m_bill->added.last().detail, QString());
}

TEST_F(SizePickerTest, AFamilyDroppedOnAMembersBillOpensThePickerAndOKPutsItsUnitsThere)
{
    recordedSize(QStringLiteral("HQ.m1"), QStringLiteral("2"));
    frmPayment window;
    window.show();
    window.setup_by_studentk(QStringLiteral("HQ.m1"));
    Grid library; // a family row as the item library lists it
    const int row = library.addRow(QStringLiteral("Uniform"));
    library.setValue(row, QStringLiteral("is"), QStringLiteral("StockFamily"));
    library.setValue(row, QStringLiteral("family"), QStringLiteral("HQ.u.1"));
    library.setValue(row, QStringLiteral("name"), QStringLiteral("Uniform"));
    library.setRowSelected(row, true);
    window.MY_tlstBills_DragDrop(&library);

    const QList<QWidget*> pickers = WindowFactory::loadedOfKind(SizePickerKind);
    ASSERT_EQ(pickers.size(), 1);
    QPointer<dlgspecorder> picker = qobject_cast<dlgspecorder*>(pickers.first());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Uniform"));
    EXPECT_EQ(chosen(picker), QStringLiteral("2"));
    EXPECT_EQ(child<QCheckBox>(picker, "chkPerm")->text(),
              QStringLiteral("Record this as default size for Kim Park"));
    auto* quantity = child<QLineEdit>(picker, "txtorderqty");
    quantity->selectAll();
    QTest::keyClicks(quantity, QStringLiteral("2"));
    QTest::keyClick(quantity, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(picker.isNull());
    ASSERT_EQ(window.bills().rowCount(), 2);
    for (int bill = 0; bill < 2; ++bill)
        EXPECT_EQ(window.bills().text(bill, QStringLiteral("type")), QStringLiteral("HQ.u.2"))
            << bill;
}

#include "SizePickerTest.moc"
