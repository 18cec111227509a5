// Postcodes, ages, scanner input framing and minutes-of-day conversions.
#include "core/RoutinesUtil.h"

#include "core/RunTimeError.h"
#include "platform/base/Clock.h"
#include "platform/db/Recordset.h"
#include "tests/support/TalvoraTest.h"

using namespace Routines;

// Exercises the Routines helpers for postcodes, ages, typed and scanned text, and times of day.
// The postcode tests write through savepostcode and read the table back with rows(), so they judge
// what was stored. The age tests take today from Clock and look at the three reference arguments
// agefrom fills. The wedgekey and takeline tests carry one buffer from step to step, so their
// statements depend on the order they stand in.
class PostcodeTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        // With collate nocase, comparisons on these columns ignore the case of ASCII letters, so a
        // lookup for "fitzroy" also finds "Fitzroy".
        db().execNative(QStringLiteral(
            "create table if not exists postcodes (suburb text collate nocase, state text "
            "collate nocase, country text collate nocase, postcode text collate nocase)"));
    }

    // Every row as "suburb|state|country|postcode", in insertion order.
    QStringList rows()
    {
        QStringList out;
        auto rs = db().openNative(QStringLiteral(
            "select suburb, state, country, postcode from postcodes order by rowid"));
        for (; !rs->eof(); rs->moveNext()) {
            out << QStringList{rs->text(QStringLiteral("suburb")),
                               rs->text(QStringLiteral("state")),
                               rs->text(QStringLiteral("country")),
                               rs->text(QStringLiteral("postcode"))}
                       .join(u'|');
        }
        return out;
    }
};

TEST_F(PostcodeTest, NothingIsSavedUnlessAllFourAreGiven)
{
    const QVariant null;
    // Each case leaves out a different value: a postcode of spaces only, a Null country, a null
    // string for the suburb and a state of one space. Spaces alone count as nothing given.
    const QList<QVariantList> cases{
        {QStringLiteral("Fitzroy"), QStringLiteral("VIC"), QStringLiteral("Australia"),
         QStringLiteral("   ")},
        {QStringLiteral("Fitzroy"), QStringLiteral("VIC"), null, QStringLiteral("3065")},
        {QString(), QStringLiteral("VIC"), QStringLiteral("Australia"), QStringLiteral("3065")},
        {QStringLiteral("Fitzroy"), QStringLiteral(" "), QStringLiteral("Australia"),
         QStringLiteral("3065")},
    };
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const QVariantList& c = cases[i];
        savepostcode(db(), c[0], c[1], c[2], c[3]);
    }
    // One look after the loop is enough, as a row saved by an earlier case would still be in the
    // table.
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(PostcodeTest, KnownSuburbGetsTheNewPostcodeAndNewOnesAreAdded)
{
    // The spaces around the suburb and after the postcode must be trimmed before storing;
    // otherwise the next call would not match this row and rows() would give two lines.
    savepostcode(db(), QStringLiteral(" Fitzroy "), QStringLiteral("VIC"),
                 QStringLiteral("Australia"), QStringLiteral("3064 "));
    savepostcode(db(), QStringLiteral("Fitzroy"), QStringLiteral("VIC"),
                 QStringLiteral("Australia"), QStringLiteral("3065"));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Fitzroy|VIC|Australia|3065")});

    // Same suburb in another state is another row.
    savepostcode(db(), QStringLiteral("Fitzroy"), QStringLiteral("NSW"),
                 QStringLiteral("Australia"), QStringLiteral("2000"));
    EXPECT_EQ(rows().size(), 2);
}

TEST_F(PostcodeTest, QuotesInTypedNamesAreStoredAsTyped)
{
    // The quotes would end a text literal if the name were pasted into the SQL. Saving twice tries
    // the name in the lookup as well as in the insert, since the second call must find the first
    // one's row.
    const QString suburb = QStringLiteral("O'Connor\" or 1=1 --");
    savepostcode(db(), suburb, QStringLiteral("ACT"), QStringLiteral("Australia"),
                 QStringLiteral("2602"));
    savepostcode(db(), suburb, QStringLiteral("ACT"), QStringLiteral("Australia"),
                 QStringLiteral("2603"));
    EXPECT_EQ(rows(), QStringList{suburb + QStringLiteral("|ACT|Australia|2603")});
}

class AgeTest : public TalvoraTest
{
};

TEST_F(AgeTest, MonthsBorrowThirtyDays)
{
    struct Case
    {
        QDate born;
        QDate today;
        int years, months, days;
    };
    // A negative day count borrows 30 days from the months, and a negative month count borrows 12
    // from the years. Born 20 December 2000, on 15 November 2024: days 15 - 20 + 30 = 25, months
    // 11 - 12 - 1 + 12 = 10, years 24 - 1 = 23.
    const Case cases[] = {
        {{2000, 3, 20}, {2024, 5, 5}, 24, 1, 15},     // 5 - 20 + 30
        {{2000, 11, 15}, {2024, 11, 15}, 24, 0, 0},   // birthday
        {{2000, 12, 20}, {2024, 11, 15}, 23, 10, 25}, // day and month both borrow
        {{2024, 2, 29}, {2024, 3, 1}, 0, 0, 2},       // 1 - 29 + 30, whatever February's length
        {{2024, 5, 5}, {2024, 5, 5}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.born.toString(Qt::ISODate).toStdString() + " to " +
                     c.today.toString(Qt::ISODate).toStdString());
        // Noon rather than midnight, so the whole numbers expected also show that the time of day
        // adds nothing.
        Clock::setFixed(QDateTime(c.today, QTime(12, 0)));
        // No age has a part of -1, so an output that agefrom leaves unset fails its comparison.
        int y = -1, m = -1, d = -1;
        agefrom(QVariant(c.born), y, m, d);
        EXPECT_EQ(y, c.years);
        EXPECT_EQ(m, c.months);
        EXPECT_EQ(d, c.days);
    }
}

TEST_F(AgeTest, FutureBirthLeavesTheOutputsAndNullRaises)
{
    // Three different values, none of them zero, so that an output cleared or swapped would show.
    int y = 7, m = 8, d = 9;
    agefrom(QVariant(QDateTime(Clock::today(), QTime(15, 0))), y, m, d); // later today
    EXPECT_EQ(QList<int>({y, m, d}), QList<int>({7, 8, 9}));

    try {
        agefrom(QVariant(), y, m, d);
        FAIL() << "a Null birth date must raise";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), 94);
    }
}

TEST(TextRoutines, NoApostrophesReplacesQuotesAndDropsCarriageReturns)
{
    // Only the carriage return is dropped. In the last case the line feed stays, so a two-line
    // text keeps its break.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("O'Neil\r"), QStringLiteral("O`Neil")},
        {QStringLiteral("\r\rA\r"), QStringLiteral("A")},
        {QStringLiteral("'a''b'"), QStringLiteral("`a``b`")},
        {QStringLiteral("line\r\nnext"), QStringLiteral("line\nnext")},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in.toStdString());
        QString text = in;
        EXPECT_EQ(noapostrophes(text), out);
        EXPECT_EQ(text, out); // the argument is changed too
    }
}

// The result is empty for every key except the Enter that ends a code, so a caller has a code
// exactly when the text returned is not empty.
TEST(TextRoutines, WedgeKeyCollectsUntilEnter)
{
    QString buffer;
    EXPECT_EQ(wedgekey(13, buffer), QString()); // Enter on nothing
    EXPECT_EQ(wedgekey(8, buffer), QString());  // Backspace on nothing
    EXPECT_TRUE(buffer.isEmpty());

    // The apostrophe stays in the buffer as typed and turns into a backquote only when Enter hands
    // the code over. The x is there for the Backspace to remove.
    for (const char key : std::string("O'Nx"))
        EXPECT_EQ(wedgekey(key, buffer), QString());
    EXPECT_EQ(wedgekey(8, buffer), QString());
    EXPECT_EQ(buffer, QStringLiteral("O'N"));
    EXPECT_EQ(wedgekey('1', buffer), QString());
    EXPECT_EQ(wedgekey(13, buffer), QStringLiteral("O`N1"));
    EXPECT_TRUE(buffer.isEmpty());

    // Only what a code can hold: Tab, other control codes and no key at all add nothing.
    for (const int key : {9, 1, 31, 127, 0, -1, 0x10000})
        EXPECT_EQ(wedgekey(key, buffer), QString()) << key;
    EXPECT_TRUE(buffer.isEmpty());
    // Escape gives the code up.
    for (const char key : std::string("12"))
        wedgekey(key, buffer);
    EXPECT_EQ(wedgekey(27, buffer), QString());
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(wedgekey(27, buffer), QString());
    // Collecting does not stop at ASCII: 127 was dropped above, but 0xE9 is kept and comes back
    // with Enter.
    wedgekey(0xE9, buffer); // é
    EXPECT_EQ(wedgekey(13, buffer), QStringLiteral("\u00e9"));
}

TEST(TextRoutines, TakeLineFramesByCarriageReturnAcrossBlocks)
{
    // The "|" is plain data here, as only a carriage return ends a line. Without one the whole
    // block moves into carry and data is emptied, ready for the next block to be appended.
    QString data = QStringLiteral("12|3");
    QString carry;
    EXPECT_EQ(takeline(data, carry), QString());
    EXPECT_EQ(carry, QStringLiteral("12|3"));
    EXPECT_TRUE(data.isEmpty());

    data += QStringLiteral("4\r5");
    // The carried "12|3" goes in front of the "4" that precedes the carriage return. What follows
    // it stays in data, not in carry, until the next call.
    EXPECT_EQ(takeline(data, carry), QStringLiteral("12|34"));
    EXPECT_EQ(data, QStringLiteral("5"));
    EXPECT_TRUE(carry.isEmpty());

    // The callers' loop: every complete line of a block, the rest carried; a line feed after a
    // CR starts the next line.
    data += QStringLiteral("6\r\nA\rB");
    // data still held "5", so the first line is "56". The call that finds no further carriage
    // return moves "B" into carry and returns an empty text, which ends the loop.
    QStringList lines;
    for (QString line = takeline(data, carry); !line.isEmpty(); line = takeline(data, carry))
        lines << line;
    EXPECT_EQ(lines, QStringList({QStringLiteral("56"), QStringLiteral("\nA")}));
    EXPECT_EQ(carry, QStringLiteral("B"));
    EXPECT_TRUE(data.isEmpty());
}

// The hour is rounded down and whole days drop out: -80 gives -2 hours and -20 minutes, so 22:00
// less 20 minutes is 21:40, while -60 divides evenly and gives 23:00.
TEST(TimeRoutines, MinutesWrapOverMidnight)
{
    // Negative minutes count the hour down and the minutes back from it: -20 is -1 h -20 min.
    const std::pair<qint64, QTime> cases[] = {
        {90, QTime(1, 30)},    {-20, QTime(22, 40)},
        {1500, QTime(1, 0)},   {0, QTime(0, 0)},
        {1439, QTime(23, 59)}, {1440, QTime(0, 0)},
        {-60, QTime(23, 0)},   {-80, QTime(21, 40)},
        {-1440, QTime(0, 0)},  {2 * 1440 + 61, QTime(1, 1)},
    };
    for (const auto& [minutes, time] : cases) {
        SCOPED_TRACE(minutes);
        EXPECT_EQ(minutestotime(minutes).toString(), time.toString());
    }
}

TEST(TimeRoutines, TimeToMinutesDropsSeconds)
{
    EXPECT_EQ(timetominutes(QTime(1, 30, 59)), 90);
    // The date plays no part: 23 * 60 + 59 = 1439, the highest value a time of day can give.
    EXPECT_EQ(timetominutes(QDateTime(QDate(2024, 1, 2), QTime(23, 59, 1))), 1439);
    // The two conversions undo each other only from 0 to 1439; 1440 wraps to midnight and would
    // come back as 0.
    for (int m : {0, 1, 719, 1439})
        EXPECT_EQ(timetominutes(minutestotime(m)), m);
}
