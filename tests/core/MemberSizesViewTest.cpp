// The saved query of the members' default sizes, as reports read it: the live sizes of each
// member with the names of group and size and the size's place in its scale.
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/support/SchemaTest.h"

// These lines check the saved query report-membersizes, which joins a member's sizes to their
// group and size. The test plants live and deleted rows, reads the whole view back as text and
// compares it with the two rows that should survive.
class MemberSizesViewTest : public SchemaTest
{
};

TEST_F(MemberSizesViewTest, LiveSizesOfLiveScalesWithTheirNames)
{
    db().execNative(QStringLiteral("INSERT INTO sizegroups (db, k, Description) VALUES "
                                   "('HQ','HQ.g1','Uniforms'), ('HQ','HQ.g2','Belts')"));
    // HQ.s3 is itself deleted, so that a live member size pointing at it can be told from one that
    // is deleted in its own right.
    db().execNative(
        QStringLiteral("INSERT INTO sizes (db, k, sizegroup, size, listorder, deleted) VALUES "
                       "('HQ','HQ.s1','HQ.g1','M',2,NULL), ('HQ','HQ.s2','HQ.g2','3',3,NULL),"
                       "('HQ','HQ.s3','HQ.g2','4',4,45000)"));
    // HQ.1 and HQ.4 should come through. HQ.2 drops out by its own deleted date, and HQ.3 because
    // its size HQ.s3 is deleted.
    db().execNative(QStringLiteral(
        "INSERT INTO [member sizes] (db, k, memberk, sizegroup, sizek, deleted) VALUES "
        "('HQ','HQ.1','HQ.m1','HQ.g1','HQ.s1',NULL), ('HQ','HQ.2','HQ.m1','HQ.g2','HQ.s2',"
        "45500), ('HQ','HQ.3','HQ.m1','HQ.g2','HQ.s3',NULL), ('HQ','HQ.4','HQ.m2','HQ.g2',"
        "'HQ.s2',NULL)"));

    const auto rows = db().openRecordset(
        QStringLiteral("select * from [report-membersizes] order by memberk, sizegroup"));
    QStringList read;
    for (; !rows->eof(); rows->moveNext()) {
        QStringList cells;
        // Writing the column name into each cell makes the comparison also pin the view's columns,
        // their order and the case of their names.
        for (int i = 0; i < rows->fieldCount(); ++i)
            cells << rows->field(i).name + QLatin1Char('=') + rows->value(i).toString();
        read << cells.join(QLatin1Char('|'));
    }
    EXPECT_EQ(read, (QStringList{
                        "memberk=HQ.m1|sizegroup=HQ.g1|Description=Uniforms|Sizek=HQ.s1|Size=M|"
                        "listorder=2",
                        "memberk=HQ.m2|sizegroup=HQ.g2|Description=Belts|Sizek=HQ.s2|Size=3|"
                        "listorder=3",
                    }));
}
