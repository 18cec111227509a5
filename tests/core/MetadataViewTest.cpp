// The saved query of the members' custom values: live values of live fields only, each with the
// field's name, type and the type's description.
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/support/SchemaTest.h"

// The metadata view is read here over a mix of live, deleted and unmatched rows. Fields and values
// are inserted first, then the view's rows are flattened to text and compared in order of member
// and field.
class MetadataViewTest : public SchemaTest
{
};

TEST_F(MetadataViewTest, LiveValuesOfLiveFieldsWithTheirNameAndType)
{
    db().execNative(
        QStringLiteral("INSERT INTO [meta-field] (db, metak, type, name, deleted) VALUES "
                       "('HQ','HQ.1',3,'Insured',NULL), ('HQ','HQ.2',1,'Nickname',NULL), "
                       "('HQ','HQ.3',1,'Old field',45000), ('HQ','HQ.4',9,'Odd type',NULL)"));
    // Bo is a deleted value, gone belongs to the deleted field HQ.3 and lost to a field HQ.9 that
    // does not exist, so all three must be missing. Type 9 has no description, yet its row must
    // stay.
    db().execNative(QStringLiteral(
        "INSERT INTO [meta-data] (memberk, metak, value, deleted) VALUES "
        "('HQ.m1','HQ.1','Y',NULL), ('HQ.m1','HQ.2','Annie',NULL), ('HQ.m2','HQ.2','Bo',45000), "
        "('HQ.m2','HQ.3','gone',NULL), ('HQ.m2','HQ.4','x',NULL), ('HQ.m2','HQ.9','lost',NULL)"));

    const auto rows = db().openRecordset(
        QStringLiteral("SELECT memberk, metak, name, value, type, Description FROM metadata "
                       "ORDER BY memberk, metak"));
    QStringList read;
    for (; !rows->eof(); rows->moveNext()) {
        QStringList row;
        // Null is spelt out because toString would turn it into an empty text, hiding the
        // difference between no description and an empty one.
        for (int c = 0; c < 6; ++c)
            row << (rows->value(c).isNull() ? QStringLiteral("<null>") : rows->value(c).toString());
        read << row.join(u'|');
    }
    EXPECT_EQ(read,
              (QStringList{"HQ.m1|HQ.1|Insured|Y|3|Yes/No", "HQ.m1|HQ.2|Nickname|Annie|1|Text",
                           "HQ.m2|HQ.4|Odd type|x|9|<null>"}));
}
