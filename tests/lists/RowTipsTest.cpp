// The texts of the hover tips: information owed by a member, contract alerts and extended
// prices, read from a school database.
#include "lists/RowTips.h"

#include "core/DBCalls.h"
#include "lists/ListCodePhoto.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "tests/lists/ContractQueryStandIns.h"
#include "tests/support/SchemaTest.h"

namespace {

class RowTipsTest : public SchemaTest
{
protected:
    // The base set-up has to come first, because the contract queries are put into the database
    // that it provides.
    void SetUp() override
    {
        SchemaTest::SetUp();
        standInContractQueries(db());
    }

    void TearDown() override
    {
        // The tax popup is set through a static call and would outlive the test. The one set below
        // holds references to that test's local variables, so it must be gone before another test
        // can call it. Clearing it here also covers a test that stops early.
        RowTips::setTaxPopup({});
        SchemaTest::TearDown();
    }

    // The key tells two requests with the same field name apart: a null key with "Picture" is the
    // request for the photo itself, while a key makes it an ordinary field that happens to have
    // that name.
    void request(const QString& member, const QString& field, const QVariant& fieldKey)
    {
        db().execNative(QStringLiteral("INSERT INTO datareq (student, field, fieldk, src) "
                                       "VALUES (?, ?, ?, 1)"),
                        {member, field, fieldKey});
    }
    void daysOut(const QString& member, int days, const QString& description)
    {
        db().execNative(QStringLiteral("INSERT INTO [contract - days out] "
                                       "(memberk, daysout, Description) VALUES (?, ?, ?)"),
                        {member, days, description});
    }
    void nearingEnd(const QString& member, int daysLeft, const QString& description)
    {
        // The end date is worked out from the days left, so the two columns agree. The expected
        // texts rely on the test clock standing at 11/15/2024: 5 days left gives 11/20/2024.
        const double end = Db::toSerial(Clock::today().addDays(daysLeft));
        db().execNative(QStringLiteral("INSERT INTO [contract - nearing end] "
                                       "(memberk, daysleft, EndDate, contractconfigDesc) "
                                       "VALUES (?, ?, ?, ?)"),
                        {member, daysLeft, end, description});
    }
    void needsSigning(const QString& member, const QString& description)
    {
        db().execNative(QStringLiteral("INSERT INTO [contract - needs signing] "
                                       "(memberk, Description) VALUES (?, ?)"),
                        {member, description});
    }
};

// The saved-query test at the end writes this same key as a literal in its SQL, so the two must
// stay equal.
const QString anna = QStringLiteral("HQ.1");
const QString ben = QStringLiteral("HQ.2");

} // namespace

TEST_F(RowTipsTest, MemberInformationListsTheRequestedFieldsAndAnOldPhoto)
{
    // The fields go in out of alphabetical order and come out sorted. The two Belt Size requests
    // have different keys and each keeps its own line, as duplicates are not merged.
    request(anna, QStringLiteral("Email"), QStringLiteral("HQ.20"));
    request(anna, QStringLiteral("Belt Size"), QStringLiteral("HQ.21"));
    request(anna, QStringLiteral("Belt Size"), QStringLiteral("HQ.22"));
    request(ben, QStringLiteral("Picture"), QVariant());
    request(ben, QStringLiteral("Email"), QStringLiteral("HQ.20"));
    // Cleo has no requests at all, so her text is either the photo line alone or empty.
    const QString cleo = QStringLiteral("HQ.3");

    struct Case
    {
        QString member;
        bool outOfDate;
        const char* text;
    };
    const Case cases[] = {
        {anna, false, "Belt Size\r\nBelt Size\r\nEmail"},
        {anna, true, "Photo is out of date\r\nBelt Size\r\nBelt Size\r\nEmail"},
        {ben, true, "Email\r\nPicture"}, // the picture is asked for already
        {cleo, true, "Photo is out of date"},
        {cleo, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RowTips::memberInfoText(c.member, c.outOfDate), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(RowTips::memberInfoTitle(QStringLiteral("Anna"), QStringLiteral("O'Brien")),
              QStringLiteral("Info Required for Anna O'Brien"));
}

TEST_F(RowTipsTest, APictureRequestedForAFieldStillGetsTheOutOfDateLine)
{
    // Unlike Ben's request above, this one has a key, so it does not count as asking for the photo
    // and the out-of-date line is still added in front.
    request(anna, QStringLiteral("Picture"), QStringLiteral("HQ.30"));
    EXPECT_EQ(RowTips::memberInfoText(anna, true),
              QStringLiteral("Photo is out of date\r\nPicture"));
}

TEST_F(RowTipsTest, ContractAlertsInThreeBlocks)
{
    // The counts 1 and 3 cover "1 time" and "3 times". The rows are added in another order than
    // the text lists them, so output in insertion order would fail.
    daysOut(anna, 1, QStringLiteral("Juniors"));
    daysOut(anna, 3, QStringLiteral("Adults"));
    // The days left cover the three wordings: 0 gives "ends today", 1 gives "in 1 day" and 5 gives
    // "in 5 days".
    nearingEnd(anna, 5, QStringLiteral("Open Mat"));
    nearingEnd(anna, 0, QStringLiteral("Black Belt Club"));
    nearingEnd(anna, 1, QStringLiteral("Kids Program"));
    needsSigning(anna, QStringLiteral("Family Plan"));
    // Ben's row must not show up in Anna's text, which proves that the alert is limited to one
    // member.
    daysOut(ben, 2, QStringLiteral("Adults"));

    EXPECT_EQ(RowTips::contractAlertTitle(), QStringLiteral("Contracts Requiring Action"));
    EXPECT_EQ(RowTips::contractAlertText(anna),
              QStringLiteral("Trained out of contract: \r\n"
                             "   Has trained 3 times outside a valid 'Adults' contract\r\n"
                             "   Has trained 1 time outside a valid 'Juniors' contract\r\n"
                             "\r\n"
                             "Contracts nearing end: \r\n"
                             "   contract 'Black Belt Club' ends today (11/15/2024)\r\n"
                             "   contract 'Kids Program' ends in 1 day (11/16/2024)\r\n"
                             "   contract 'Open Mat' ends in 5 days (11/20/2024)\r\n"
                             "\r\n"
                             "New Contracts need Signing: \r\n"
                             "   Family Plan"));
}

TEST_F(RowTipsTest, ContractAlertBlocksStartWithoutAnEmptyLineWhenFirst)
{
    // With one block only, the text has neither an empty line before it nor a line break after it;
    // the empty line belongs between two blocks.
    nearingEnd(anna, 2, QStringLiteral("Open Mat"));
    needsSigning(ben, QStringLiteral("Family Plan"));
    const QString cleo = QStringLiteral("HQ.3");
    EXPECT_EQ(RowTips::contractAlertText(anna),
              QStringLiteral("Contracts nearing end: \r\n"
                             "   contract 'Open Mat' ends in 2 days (11/17/2024)"));
    EXPECT_EQ(RowTips::contractAlertText(ben),
              QStringLiteral("New Contracts need Signing: \r\n   Family Plan"));
    // A member without alerts gets an empty text, with no block headings.
    EXPECT_EQ(RowTips::contractAlertText(cleo), QString());
}

TEST_F(RowTipsTest, AKeyWithAnApostropheIsOnlyAValue)
{
    // Pasted between quotes into a query, this key would read as memberk = 'HQ.1' OR '1'='1' and
    // bring back Anna's rows. Bound as a value it equals no stored key, so both texts stay empty.
    const QString odd = QStringLiteral("HQ.1' OR '1'='1");
    // Anna needs a row behind each of the two texts, or the empty results below would prove
    // nothing.
    daysOut(anna, 2, QStringLiteral("Adults"));
    request(anna, QStringLiteral("Email"), QStringLiteral("HQ.20"));
    EXPECT_EQ(RowTips::contractAlertText(odd), QString());
    EXPECT_EQ(RowTips::memberInfoText(odd, false), QString());
}

TEST_F(RowTipsTest, ExtendedPriceWithItsTaxes)
{
    // The raw amount counts ten-thousandths: 125000 / 10000 = 12.50.
    const QVariant price = QVariant::fromValue(Db::Currency::fromRaw(125000));
    EXPECT_EQ(RowTips::priceTitle(price), QStringLiteral("Extended price: $12.50"));
    EXPECT_EQ(RowTips::priceTitle(QVariant(45.5)), QStringLiteral("Extended price: $45.50"));
    // A null tax value is answered without the popup, which is not set at this point.
    EXPECT_EQ(RowTips::priceText(QVariant(), price), QStringLiteral("(No applicable taxes)"));
    // This check has to run before setTaxPopup below, as it depends on no popup being set.
    EXPECT_THROW(RowTips::priceText(QStringLiteral("GST"), price), talvora::Error)
        << "a tax object nobody can describe";
    EXPECT_THROW(RowTips::priceText(QVariant(), QVariant()), talvora::Error) << "no price";

    QVariant seenTaxes;
    Db::Currency seenPrice;
    // The popup records what it is given and returns a fixed text, so the checks below show that
    // the taxes and the price reach it unchanged and that its answer comes back as it is.
    RowTips::setTaxPopup([&](const QVariant& taxes, Db::Currency amount) {
        seenTaxes = taxes;
        seenPrice = amount;
        return QStringLiteral("$11.36 excluding tax\r\n+$1.14 GST");
    });
    EXPECT_EQ(RowTips::priceText(QStringLiteral("GST"), price),
              QStringLiteral("$11.36 excluding tax\r\n+$1.14 GST"));
    EXPECT_EQ(seenTaxes, QVariant(QStringLiteral("GST")));
    EXPECT_EQ(seenPrice, Db::Currency::fromRaw(125000));
}

TEST_F(RowTipsTest, APhotoExpiresAfterTheSetNumberOfDays)
{
    const QDate today = Clock::today();
    struct Case
    {
        const char* what;
        qint16 setting;
        QVariant date;
        bool expired;
    };
    // A photo expires when its age is greater than the setting: with 1095 days, an age of 1096 is
    // expired and 1095 is not. A setting of 0 switches expiry off even for a photo 5000 days old.
    // A missing or unreadable date counts as not expired.
    const Case cases[] = {
        {"one day too old", 1095, QVariant(today.addDays(-1096)), true},
        {"just in time", 1095, QVariant(today.addDays(-1095)), false},
        {"as a date serial", 1095, QVariant(Db::toSerial(today.addDays(-1200))), true},
        {"as a date and time", 30, QVariant(QDateTime(today.addDays(-31), QTime(9, 0))), true},
        {"as text", 30, QVariant(QStringLiteral("2024-09-01")), true},
        {"no photo", 1095, QVariant(), false},
        {"not a date", 1095, QVariant(QStringLiteral("soon")), false},
        {"photos never expire", 0, QVariant(today.addDays(-5000)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // photoexpired takes only the date and reads the limit from the shared settings, so the
        // limit must be set before each call.
        DBCalls::settings().gPhotoExpires = c.setting;
        EXPECT_EQ(ListCode::photoexpired(c.date), c.expired);
    }
}

// The school's own saved queries behind the contract alert (the nearing-end one stands in
// with its columns).
using RowTipsQueriesTest = SchemaTest;

// This suite uses the plain schema fixture, so the days-out and needs-signing queries are the
// schema's own and the rows go into the tables beneath them.
TEST_F(RowTipsQueriesTest, TheContractAlertReadsTheSchoolsContractQueries)
{
    // The view has to be dropped before a table can take its name. That table stays empty, so the
    // nearing-end block is left out. The member is linked to one contract configuration, which
    // yields the signing line, and the two training dates yield "2 times".
    db().execScript(QStringLiteral(
        "DROP VIEW IF EXISTS [contract - nearing end];"
        "CREATE TABLE [contract - nearing end] (memberk TEXT, daysleft INTEGER, EndDate REAL, "
        "contractconfigDesc TEXT);"
        "INSERT INTO [Contract Config] (contractconfigk, contracttypek, Description, billtok, "
        "effectivefrom, effectiveto, deleted) VALUES ('HQ.r1', 'HQ.t1', 'Adults', 'HQ.9', 45000, "
        "NULL, NULL);"
        "INSERT INTO [Contract Config Members] (contractconfigk, memberk, deleted) VALUES "
        "('HQ.r1', 'HQ.1', NULL);"
        "INSERT INTO [days out of contract] (contractconfigk, memberk, classtimek, "
        "[training date]) VALUES ('HQ.r1', 'HQ.1', 'HQ.ct', 45600), "
        "('HQ.r1', 'HQ.1', 'HQ.ct', 45607);"));
    EXPECT_EQ(RowTips::contractAlertText(anna),
              QStringLiteral("Trained out of contract: \r\n"
                             "   Has trained 2 times outside a valid 'Adults' contract\r\n"
                             "\r\n"
                             "New Contracts need Signing: \r\n"
                             "   Adults"));
}
