// The item library's and the supplier catalogue's multi-row commands without a window: what each
// writes, and a failure at any of its statements leaving every row as it was.
#include "billing/Financials.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "stock/StockCommands.h"
#include "tests/stock/StockSchool.h"

#include <functional>

class StockCommandsLogicTest : public StockSchool
{
protected:
    void SetUp() override
    {
        StockSchool::SetUp();
        ASSERT_EQ(Financials::loadsysaccounts(), QStringList());
        uniforms = folder(QStringLiteral("Uniforms"));
        belts = folder(QStringLiteral("Belts"));
        family(QStringLiteral("HQ.gi"), QStringLiteral("Gi"), uniforms, {"2", "7"});
        item({.k = QStringLiteral("HQ.belt"),
              .name = QStringLiteral("Belt"),
              .parent = belts,
              .buy = 4.0});
        item({.k = QStringLiteral("HQ.pad"),
              .name = QStringLiteral("Pad"),
              .parent = belts,
              .buy = 9.0});
        db().execNative("insert into [External Suppliers] (db, k, name, active) values ('HQ', "
                        "'HQ.s1', 'Budo Supply', 1)");
    }

    QStringList everything()
    {
        return rowsOf(
                   QString::fromLatin1("select k, parent, deleted from [item types] order by k")) +
               rowsOf(QString::fromLatin1("select id, name from [item categories] order by id")) +
               rowsOf(QString::fromLatin1(
                   "select item, buy, [supplier code], deleted from [External Supplier "
                   "Items] order by item, id"));
    }
    // Runs the command with each of its statements failing in turn: each failure raises and
    // leaves everything as it was. Returns how many statements the command ran.
    int failEachStatement(const std::function<void()>& command)
    {
        const QStringList before = everything();
        for (int failing = 1; failing < 50; ++failing) {
            SCOPED_TRACE(failing);
            db().failStatement(failing);
            try {
                command();
            } catch (const talvora::Error& error) {
                db().clearFailure();
                EXPECT_FALSE(error.message().isEmpty());
                EXPECT_EQ(everything(), before);
                continue;
            }
            db().clearFailure();
            return failing - 1;
        }
        ADD_FAILURE() << "the command never went through";
        return 0;
    }

    int uniforms = 0;
    int belts = 0;
};

TEST_F(StockCommandsLogicTest, MovingPutsItemsAndWholeFamiliesIntoTheFolderOrNone)
{
    const QList<Stock::ItemGroup> moving{{.itemKey = QStringLiteral("HQ.belt")},
                                         {.family = QStringLiteral("HQ.gi.1")}};
    EXPECT_GE(failEachStatement([&] { Stock::movetofolder(moving, belts); }), 2);
    EXPECT_EQ(rowsOf(QString::fromLatin1(
                  "select k from [item types] where parent = (select id from [item "
                  "categories] where name = 'Belts') order by k")),
              (QStringList{"HQ.belt", "HQ.gi.1", "HQ.gi.2", "HQ.pad"}));
}

TEST_F(StockCommandsLogicTest, DeletingStampsTheGroupsAndRemovesTheFoldersOrNothing)
{
    EXPECT_GE(failEachStatement([&] {
                  Stock::deletefromlibrary({{.itemKey = QStringLiteral("HQ.belt")},
                                            {.itemKey = QStringLiteral("HQ.pad")},
                                            {.family = QStringLiteral("HQ.gi.1")}},
                                           {belts});
              }),
              4);
    EXPECT_EQ(rowsOf(QString::fromLatin1("select k from [item types] where deleted is null")),
              QStringList());
    EXPECT_EQ(rowsOf(QString::fromLatin1("select name from [item categories] order by name")),
              (QStringList{"General", "Uniforms"}));
}

TEST_F(StockCommandsLogicTest, ADropOnTheCatalogueAddsEachUnlistedItemOnceOrNone)
{
    db().execNative("insert into [External Supplier Items] (db, k, supplier, item, buy) values "
                    "('HQ', 'HQ.x', 'HQ.s1', 'HQ.gi.1', 19.5)");
    const QList<Stock::CatalogueDrop> dropped{{.itemKey = QStringLiteral("HQ.belt"), .buy = 4.0},
                                              {.family = QStringLiteral("HQ.gi.1")},
                                              {.itemKey = QStringLiteral("HQ.belt"), .buy = 4.0}};
    int added = 0;
    EXPECT_GE(
        failEachStatement([&] { added = Stock::addtocatalogue(QStringLiteral("HQ.s1"), dropped); }),
        4);
    EXPECT_EQ(added, 2);
    EXPECT_EQ(rowsOf(QString::fromLatin1(
                  "select item from [External Supplier Items] where deleted is null order by "
                  "item")),
              (QStringList{"HQ.belt", "HQ.gi.1", "HQ.gi.2"}));
}

TEST_F(StockCommandsLogicTest, RemovingFromTheCatalogueStampsEveryRowOrNone)
{
    db().execNative("insert into [External Supplier Items] (db, k, supplier, item, buy) values "
                    "('HQ', 'HQ.x', 'HQ.s1', 'HQ.belt', 4), ('HQ', 'HQ.y', 'HQ.s1', 'HQ.pad', 9)");
    EXPECT_GE(failEachStatement([&] {
                  Stock::removefromcatalogue({QStringLiteral("HQ.x"), QStringLiteral("HQ.y")});
              }),
              2);
    EXPECT_EQ(rowsOf(QString::fromLatin1(
                  "select k from [External Supplier Items] where deleted is null")),
              QStringList());
}

TEST_F(StockCommandsLogicTest, AMembersSizeIsRecordedOnceAndChangedThereafter)
{
    const QString group = db().scalarNative("select sizegroup from sizes limit 1").toString();
    const QString first = uniformSize(QStringLiteral("2"));
    const QString second = uniformSize(QStringLiteral("7"));
    Stock::keepmembersize(QStringLiteral("HQ.m1"), group, first);
    Stock::keepmembersize(QStringLiteral("HQ.m1"), group, second);
    EXPECT_EQ(rowsOf(QStringLiteral("select sizek from [member sizes] where memberk = 'HQ.m1' "
                                    "and deleted is null")),
              QStringList{second});
}

TEST_F(StockCommandsLogicTest, OnlyAnOrderStillBeingWrittenTakesMoreLines)
{
    db().execNative("insert into [purch order] (db, k, [ordered from], [order date], closed) "
                    "values ('HQ', 'HQ.o1', 'HQ.s1', null, 0), ('HQ', 'HQ.o2', 'HQ.s1', 46000, "
                    "0), ('HQ', 'HQ.o3', 'HQ.s1', null, 1)");
    EXPECT_TRUE(Stock::orderopenforlines(QStringLiteral("HQ.o1")));
    EXPECT_FALSE(Stock::orderopenforlines(QStringLiteral("HQ.o2"))) << "sent";
    EXPECT_FALSE(Stock::orderopenforlines(QStringLiteral("HQ.o3"))) << "closed";
    EXPECT_FALSE(Stock::orderopenforlines(QStringLiteral("HQ.none")));
    Stock::setsupplieractive(QStringLiteral("HQ.s1"), false);
    EXPECT_EQ(rowsOf(QStringLiteral("select active from [External Suppliers] where k = 'HQ.s1'")),
              QStringList{"0"});
}
