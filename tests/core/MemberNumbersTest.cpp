// Membership numbers: patterns, the yearly cycle, skipping numbers in use, and what is written
// back to [member generation].
#include "core/MemberNumbers.h"

#include "platform/base/Clock.h"
#include "platform/db/DateSerial.h"
#include "tests/support/TalvoraTest.h"

#include <QLocale>

namespace {

// Checks how membership numbers are proposed, skipped and committed, against two small tables made
// for each test and a clock fixed in March 2026. A test stores one settings row with configure,
// may add members whose numbers are then taken, calls the Routines functions, and reads the row
// back to see what was written. The defaults here give 26-0017, so a test names just the fields it
// changes. Configure has to come first, because without a settings row no number is proposed.
struct Settings
{
    bool use = true;
    QString pattern = QStringLiteral("%date-%num");
    QVariant sequenceNext = 17;
    QString sequenceFormat = QStringLiteral("0000");
    bool cycle = false;
    QString dateFormat = QStringLiteral("yy");
    // Lies in the same year as the fixed clock, so turning the cycle on doesn't restart the
    // sequence unless a test also changes this date.
    QVariant last = QDateTime(QDate(2026, 1, 10), QTime(9, 0));
};

class MemberNumbersTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        // The year in the numbers, the yearly restart and the stored date all depend on the
        // current time; with the real clock the expected texts would hold for one year only.
        Clock::setFixed(now());
        db().execScript(QStringLiteral(
            "CREATE TABLE [member generation] (use INTEGER NOT NULL DEFAULT 0,"
            " pattern TEXT COLLATE NOCASE, [sequence next] INTEGER,"
            " [sequence format] TEXT COLLATE NOCASE, [sequence cycle] INTEGER NOT NULL DEFAULT 0,"
            " [date format] TEXT COLLATE NOCASE, last REAL);"
            "CREATE TABLE members (id INTEGER PRIMARY KEY AUTOINCREMENT, k TEXT COLLATE NOCASE,"
            " [Membership Number] TEXT COLLATE NOCASE);"));
    }

    static QDateTime now() { return QDateTime(QDate(2026, 3, 5), QTime(10, 15, 30)); }

    // Removes the old row first, so the table has a single row and a second call within a test
    // starts afresh, with the sequence set back as well.
    void configure(const Settings& s)
    {
        db().execNative(QStringLiteral("DELETE FROM [member generation]"));
        db().execNative(
            QStringLiteral("INSERT INTO [member generation] (use, pattern, [sequence next],"
                           " [sequence format], [sequence cycle], [date format], last)"
                           " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
            {s.use, s.pattern, s.sequenceNext, s.sequenceFormat, s.cycle, s.dateFormat, s.last});
    }

    void addMember(const QString& number)
    {
        db().execNative(QStringLiteral("INSERT INTO members ([Membership Number]) VALUES (?1)"),
                        {number});
    }

    // The column goes into the SQL text as it is, so a name with a blank must be passed in its
    // square brackets.
    QVariant stored(const char* column)
    {
        return db().scalarNative(
            QStringLiteral("SELECT %1 FROM [member generation]").arg(QLatin1String(column)));
    }

    // The whole row as text, to show that nothing was written.
    QString row()
    {
        // Joining text with a null gives null in SQL, so a missing sequence is replaced by a word.
        // Otherwise the whole line would come back empty, and two different rows could look equal.
        return db()
            .scalarNative(QStringLiteral(
                "SELECT use || '|' || pattern || '|' || ifnull([sequence next], 'null') || '|' ||"
                " [sequence format] || '|' || [sequence cycle] || '|' || [date format] || '|' ||"
                " ifnull(quote(last), 'null') FROM [member generation]"))
            .toString();
    }
};

// A free number costs no write: the sequence and time used are kept in gNextSeq and gLastNumDate,
// and the row stays as it was until a commit.
TEST_F(MemberNumbersTest, FreeNumberIsProposedWithoutWriting)
{
    configure({});
    const QString before = row();
    EXPECT_EQ(Routines::nextmembernumber(db()), QStringLiteral("26-0017"));
    EXPECT_EQ(Routines::gNextSeq(), 17);
    EXPECT_EQ(Routines::gLastNumDate(), now());
    EXPECT_EQ(row(), before);
}

// When numbers are skipped, the sequence of the proposed number itself is stored, not the one
// after it: 17 is taken, 26-0018 is proposed and 18 is written. The second call starts from there
// and passes 18 and 19.
TEST_F(MemberNumbersTest, TakenNumbersAreSkippedAndTheSequenceMovesOn)
{
    configure({});
    addMember(QStringLiteral("26-0017"));
    EXPECT_EQ(Routines::nextmembernumber(db()), QStringLiteral("26-0018"));
    EXPECT_EQ(stored("[sequence next]").toLongLong(), 18);

    addMember(QStringLiteral("26-0018"));
    addMember(QStringLiteral("26-0019"));
    EXPECT_EQ(Routines::nextmembernumber(db()), QStringLiteral("26-0020"));
    EXPECT_EQ(stored("[sequence next]").toLongLong(), 20);
}

TEST_F(MemberNumbersTest, NumbersInUseAreFoundWithoutRegardToCase)
{
    configure({.pattern = QStringLiteral("M%num"), .sequenceNext = 5});
    addMember(QStringLiteral("m0005"));
    EXPECT_EQ(Routines::nextmembernumber(db()), QStringLiteral("M0006"));
}

// A number typed before numbering was on, or under another sequence format, is the same number
// to staff when only blanks, case or leading zeros differ; a number that merely contains the
// proposal's figures is another number.
TEST_F(MemberNumbersTest, NumbersInUseAreFoundAsStaffReadThem)
{
    struct Case
    {
        const char* stored;
        const char* pattern;
        const char* sequenceFormat;
        const char* proposed;
    };
    // The sequence is 17 in each case. A stored "17" blocks "0017", so 0018 comes next, and "m-17"
    // blocks "M-017". A blank inside the number does make a difference: "M 17" leaves M17 free.
    // "170" and "0" guard against matching part of a number and against losing a zero when leading
    // zeros are dropped.
    const Case cases[] = {
        {"17", "%num", "0000", "0018"}, {" 0017 ", "%num", "0000", "0018"},
        {"0017", "%num", "", "18"},     {"m-17", "M-%num", "000", "M-018"},
        {"M 17", "M%num", "", "M17"},   {"170", "%num", "0000", "0017"},
        {"0", "%num", "", "17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Without this the numbers of the earlier cases would still be taken and push the later
        // proposals on.
        db().execNative(QStringLiteral("DELETE FROM members"));
        configure({.pattern = QLatin1String(c.pattern),
                   .sequenceFormat = QLatin1String(c.sequenceFormat)});
        addMember(QLatin1String(c.stored));
        EXPECT_EQ(Routines::nextmembernumber(db()), QLatin1String(c.proposed));
    }
}

TEST_F(MemberNumbersTest, StoredDateIsABoundSerialWhateverTheLocale)
{
    // In a day-first locale 05/03/2026 as text would be read back as 3 May.
    const QLocale previous;
    // The default locale holds for the whole process, so it is put back before the checks and
    // later tests don't run under it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    configure({});
    // The number must be taken, as a free one would be proposed without writing the date this test
    // is about.
    addMember(QStringLiteral("26-0017"));
    Routines::nextmembernumber(db());
    QLocale::setDefault(previous);

    // A REAL column keeps text it can't read as a number as text, so the type shows whether a date
    // string was written. The next two checks compare the value, time of day included.
    EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT typeof(last) FROM [member generation]")),
              QStringLiteral("real"));
    EXPECT_DOUBLE_EQ(stored("last").toDouble(), Db::toSerial(now()));
    EXPECT_EQ(Db::fromSerial(stored("last").toDouble()), now());
}

TEST_F(MemberNumbersTest, YearlyCycle)
{
    // Just nine weeks before the fixed clock, so it is the change of calendar year that restarts
    // the sequence and not a year having passed.
    const QDateTime lastYear(QDate(2025, 12, 31), QTime(23, 59));
    const struct
    {
        const char* name;
        bool cycle;
        QDateTime last;
        const char* expected;
    } cases[] = {
        {"cycle, last in the previous year: restarts at 1", true, lastYear, "26-0001"},
        {"cycle, last this year: goes on", true, QDateTime(QDate(2026, 1, 1), QTime()), "26-0040"},
        {"no cycle, last in the previous year: goes on", false, lastYear, "26-0040"},
        {"cycle, last in a later year: restarts at 1", true, QDateTime(QDate(2027, 1, 1), QTime()),
         "26-0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Any other year restarts it, a later one too: 2027 against the clock's 2026 gives
        // 26-0001. Midnight on 1 January 2026 already belongs to this year, so 40 goes on.
        configure({.sequenceNext = 40, .cycle = c.cycle, .last = c.last});
        EXPECT_EQ(Routines::nextmembernumber(db()), QLatin1String(c.expected));
    }
}

// The restart and the skipping work together: 40 drops to 1, which is taken, so 2 is proposed and
// stored in place of 40. The date is stored with it; if it stayed in 2025, the next call would
// restart once more.
TEST_F(MemberNumbersTest, NewYearTakenFirstNumberMovesOnFromOne)
{
    configure(
        {.sequenceNext = 40, .cycle = true, .last = QDateTime(QDate(2025, 6, 1), QTime(12, 0))});
    addMember(QStringLiteral("26-0001"));
    EXPECT_EQ(Routines::nextmembernumber(db()), QStringLiteral("26-0002"));
    EXPECT_EQ(stored("[sequence next]").toLongLong(), 2);
    EXPECT_DOUBLE_EQ(stored("last").toDouble(), Db::toSerial(now()));
}

// The number committed is the one that would be proposed if numbering were on, so it is the switch
// that stops the write and not a number that doesn't match.
TEST_F(MemberNumbersTest, NumberingOffProposesNothingAndCommitWritesNothing)
{
    configure({.use = false});
    const QString before = row();
    EXPECT_EQ(Routines::nextmembernumber(db()), QString());
    Routines::commitmembernumber(QStringLiteral("26-0017"), db());
    EXPECT_EQ(row(), before);
}

TEST_F(MemberNumbersTest, MissingSettingsProposeNothing)
{
    const struct
    {
        const char* name;
        Settings settings;
    } cases[] = {
        {"null sequence", {.sequenceNext = QVariant()}},
        {"null last", {.last = QVariant()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.settings);
        EXPECT_EQ(Routines::nextmembernumber(db()), QString());
    }
    // The row goes before the table, since each case needs what the next one removes. A missing
    // table must give an empty number as well, just like a missing row.
    db().execNative(QStringLiteral("DELETE FROM [member generation]"));
    EXPECT_EQ(Routines::nextmembernumber(db()), QString()) << "no row";
    db().execNative(QStringLiteral("DROP TABLE [member generation]"));
    EXPECT_EQ(Routines::nextmembernumber(db()), QString()) << "no table";
}

// Without %num each sequence gives the same text, so moving on can never reach a free number. The
// text is proposed while it is free, and once a member has it the result is empty.
TEST_F(MemberNumbersTest, PatternWithoutSequenceReturnsInsteadOfLooping)
{
    configure({.pattern = QStringLiteral("%date-MEMBER")});
    EXPECT_EQ(Routines::nextmembernumber(db()), QStringLiteral("26-MEMBER"));
    EXPECT_EQ(Routines::nextmembernumber(db()), QStringLiteral("26-MEMBER")) << "same every time";

    addMember(QStringLiteral("26-MEMBER"));
    const QString before = row();
    EXPECT_EQ(Routines::nextmembernumber(db()), QString());
    EXPECT_EQ(row(), before) << "the sequence is not moved on for nothing";
    Routines::commitmembernumber(QStringLiteral("26-MEMBER"), db());
    EXPECT_EQ(row(), before);
}

// A commit compares the saved number with the one the settings give. 26-9999 isn't 26-0017, so 17
// stays; the matching number stores 18, one past it, together with the time.
TEST_F(MemberNumbersTest, CommitMovesTheSequenceOnlyForTheProposedNumber)
{
    configure({});
    Routines::commitmembernumber(QStringLiteral("26-9999"), db());
    EXPECT_EQ(stored("[sequence next]").toLongLong(), 17) << "a typed number";
    Routines::commitmembernumber(QString(), db());
    EXPECT_EQ(stored("[sequence next]").toLongLong(), 17) << "no number";

    Routines::commitmembernumber(QStringLiteral("26-0017"), db());
    EXPECT_EQ(stored("[sequence next]").toLongLong(), 18);
    EXPECT_DOUBLE_EQ(stored("last").toDouble(), Db::toSerial(now()));
    EXPECT_EQ(Routines::nextmembernumber(db()), QStringLiteral("26-0018"));
}

// Here the number is already in use when it is committed. The commit must still recognise it as
// the proposal; if it skipped taken numbers first, it would compare with 26-0018 and leave the
// sequence at 17.
TEST_F(MemberNumbersTest, CommitAfterTheMemberWasSavedLeavesTheNextNumberFree)
{
    configure({});
    const QString proposed = Routines::nextmembernumber(db());
    addMember(proposed);
    Routines::commitmembernumber(proposed, db());
    EXPECT_EQ(stored("[sequence next]").toLongLong(), 18);
    EXPECT_EQ(Routines::nextmembernumber(db()), QStringLiteral("26-0018"));
}

// Skipping needs to write the new sequence, and the trigger makes that write fail. The taken
// number 26-0017 then comes back, so a caller can't rely on a proposal being free and has to be
// ready for a duplicate when saving.
TEST_F(MemberNumbersTest, FailingUpdateReturnsTheCandidateUnchecked)
{
    configure({});
    addMember(QStringLiteral("26-0017"));
    db().execNative(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON [member generation]"
                                   " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_EQ(Routines::nextmembernumber(db()), QStringLiteral("26-0017"));
    EXPECT_EQ(stored("[sequence next]").toLongLong(), 17);
}

// The zeros set a least width and cut nothing off: 12345 stays whole under "0000", and an empty
// format gives the bare digits. Each %num is replaced, as in A07B07, but the placeholders must be
// in lower case. In the sixth case 260305 and 3 simply run together as 2603053, so a pattern
// without a separator can be hard to read back.
TEST_F(MemberNumbersTest, FormatMemberNumber)
{
    const struct
    {
        const char* pattern;
        qint64 sequence;
        const char* sequenceFormat;
        const char* dateFormat;
        const char* expected;
    } cases[] = {
        {"%date-%num", 17, "0000", "yy", "26-0017"},
        {"%date/%num", 5, "000", "yyyy", "2026/005"},
        {"%num", 12345, "0000", "yy", "12345"},
        {"%num", 17, "", "yy", "17"},
        {"A%numB%num", 7, "00", "yy", "A07B07"},
        {"%date%num", 3, "0", "yymmdd", "2603053"},
        {"%DATE-%Num", 17, "0000", "yy", "%DATE-%Num"},
        {"plain text", 17, "0000", "yy", "plain text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Routines::formatmembernumber(QLatin1String(c.pattern), c.sequence,
                                               QLatin1String(c.sequenceFormat),
                                               QLatin1String(c.dateFormat)),
                  QLatin1String(c.expected));
    }
}

} // namespace
