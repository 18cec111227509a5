// The saved query of the price book: the live fees of each package with their prices, read
// through the join and the qualified names the fees window uses.
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/support/SchemaTest.h"

class FeeViewsTest : public SchemaTest
{
};

// Of five links, two drop out: HQ.l3 is deleted itself, and HQ.l4 is live but leads to the deleted
// fee HQ.f3. Each of the other three gives one row, and HQ.g3, which has no link, gives a row of
// its own through the left join.
TEST_F(FeeViewsTest, ActiveLinksAreTheLiveLinksOfLiveFees)
{
    db().execNative(QStringLiteral(
        "INSERT INTO [item types] (db, k, name, isstock, deleted) VALUES "
        "('HQ', 'HQ.f1', 'Monthly dues', 0, NULL), ('HQ', 'HQ.f2', 'Lesson', 0, NULL),"
        "('HQ', 'HQ.f3', 'Old fee', 0, 45000)"));
    db().execNative(QStringLiteral(
        "INSERT INTO [Fee Groups] (DB, k, description) VALUES ('HQ', 'HQ.g1', 'Kids'),"
        "('HQ', 'HQ.g2', 'Adults'), ('HQ', 'HQ.g3', 'Casual')"));
    db().execNative(QStringLiteral(
        "INSERT INTO [Fee Group Link] (db, linkk, groupk, itemk, price, deleted) VALUES "
        "('HQ', 'HQ.l1', 'HQ.g1', 'HQ.f1', 50, NULL), ('HQ', 'HQ.l2', 'HQ.g1', 'HQ.f2', 9.5, NULL),"
        "('HQ', 'HQ.l3', 'HQ.g1', 'HQ.f2', 8, 45000), ('HQ', 'HQ.l4', 'HQ.g2', 'HQ.f3', 60, NULL),"
        "('HQ', 'HQ.l5', 'HQ.g2', 'HQ.f1', 65, NULL)"));

    // Sorted by description, then key, then fee name: Adults, Casual, Kids, and within Kids,
    // Lesson before Monthly dues.
    const auto rows = db().openRecordset(QStringLiteral(
        "SELECT [Fee Groups].*, [Fee Group Links - active].* FROM [Fee Groups] LEFT JOIN [Fee "
        "Group Links - active] ON [Fee Groups].k = [Fee Group Links - active].[Fee Group "
        "Link].groupk WHERE ((([Fee Groups].deleted) Is Null)) ORDER BY [Fee "
        "Groups].description, [Fee Groups].k, [Fee Group Links - active].name"));
    QStringList read;
    // Both sides of the join have a k, so those are read by qualified name. A null field falls
    // back to empty text, so HQ.g3 reads "HQ.g3|Casual||||": six fields, the last four empty.
    for (; !rows->eof(); rows->moveNext())
        read << QStringList{rows->textOr("Fee Groups.k", {}),
                            rows->textOr("description", {}),
                            rows->textOr("fee group links - active.k", {}),
                            rows->textOr("name", {}),
                            rows->textOr("price", {}),
                            rows->textOr("linkk", {})}
                    .join(u'|');
    EXPECT_EQ(read, (QStringList{"HQ.g2|Adults|HQ.f1|Monthly dues|65|HQ.l5", "HQ.g3|Casual||||",
                                 "HQ.g1|Kids|HQ.f2|Lesson|9.5|HQ.l2",
                                 "HQ.g1|Kids|HQ.f1|Monthly dues|50|HQ.l1"}));
}
