// The clock, the dialog layer, call-by-name over the open windows, twips and the home folder.
#include "core/Dialogs.h"
#include "core/HomeFolder.h"
#include "core/RecordingDialogs.h"
#include "platform/base/Clock.h"
#include "platform/base/Twips.h"
#include "tests/support/TalvoraTest.h"

#include <QDir>

using namespace Dialogs;

// Exercises the clock, the dialog provider, the twips conversion and the home folder. The fixture
// adds nothing to its base, from which the tests take a fixed clock, recording dialogs and a home
// folder of their own. These are shared by the whole process, so a test that changes one works on
// the same state that the code under test reads.
class CoreTest : public TalvoraTest
{
};

TEST_F(CoreTest, ClockIsFixedAndMoves)
{
    EXPECT_EQ(Clock::now(), QDateTime(QDate(2024, 11, 15), QTime(14, 30)));
    Clock::advance(90);
    EXPECT_EQ(Clock::now().time(), QTime(14, 31, 30));
    EXPECT_EQ(Clock::today(), QDate(2024, 11, 15));
    Clock::clearFixed();
    EXPECT_LE(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())), 2);
    EXPECT_EQ(Clock::now().time().msec(), 0);
}

TEST_F(CoreTest, RecorderAnswersInOrderAndFallsBackToTheDefault)
{
    dialogs().answer(No);
    dialogs().answerInput(QStringLiteral("typed"));
    EXPECT_FALSE(confirm(QStringLiteral("Confirm Exit"), QStringLiteral("Sure?")));
    EXPECT_EQ(provider().input(QStringLiteral("Name"), QStringLiteral("Who?"), {}),
              std::optional<QString>(QStringLiteral("typed")));
    // Nothing queued: a Yes/No question with No as default gets No; Ok-only gets Ok.
    EXPECT_EQ(ask({QStringLiteral("t"), QStringLiteral("x"), Icon::Question, Yes | No, No}), No);
    EXPECT_EQ(ask({QStringLiteral("t"), QStringLiteral("y"), Icon::None, Ok, NoButton}), Ok);
    EXPECT_FALSE(provider().input(QStringLiteral("Again"), {}, {}).has_value());
    // Five questions were put, but the two input prompts are not among the messages; wasAsked
    // still finds Who?, which was one of them.
    ASSERT_EQ(dialogs().messages().size(), 3);
    EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Confirm Exit"));
    EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("Who?")));
    EXPECT_FALSE(dialogs().wasAsked(QStringLiteral("never")));
}

TEST_F(CoreTest, RecorderRestoresThePreviousProvider)
{
    Provider* outer = &provider();
    {
        // Constructing the recorder makes it the current provider, and its destructor puts the
        // previous one back, so recorders can be nested by scope.
        RecordingDialogs inner;
        EXPECT_EQ(&provider(), &inner);
    }
    EXPECT_EQ(&provider(), outer);
}

TEST_F(CoreTest, TwipsFollowTheScreenResolution)
{
    const double tpp = Twips::twipsPerPixel();
    EXPECT_GT(tpp, 0.0);
    EXPECT_EQ(Twips::toPixels(1440), qRound(1440 / tpp));
    EXPECT_DOUBLE_EQ(Twips::fromPixels(10), 10 * tpp);
}

TEST_F(CoreTest, HomeFolderFollowsTheEnvironment)
{
    EXPECT_EQ(HomeFolder::path(), QDir::cleanPath(homePath()));
    EXPECT_EQ(HomeFolder::filePath(QStringLiteral("data.kvd")),
              QDir(homePath()).filePath(QStringLiteral("data.kvd")));
}

// The start-up moves into the home folder; a relative home must not move along with it.
TEST_F(CoreTest, ARelativeHomeFolderIsTakenFromTheFolderAtItsFirstUse)
{
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(homePath()));
    qputenv("TALVORA_HOME", "school");
    const QString home = QDir(homePath()).filePath(QStringLiteral("school"));
    EXPECT_EQ(HomeFolder::path(), home);
    // The absolute path is written back to the environment at first use. Without that, the move
    // into the folder below would turn school into school/school.
    EXPECT_EQ(qEnvironmentVariable("TALVORA_HOME"), home);
    ASSERT_TRUE(QDir::setCurrent(HomeFolder::path()));
    EXPECT_EQ(HomeFolder::filePath(QStringLiteral("data.kvd")), home + QStringLiteral("/data.kvd"));
    // The working directory belongs to the whole process and would otherwise stay changed for
    // later tests.
    QDir::setCurrent(started);
}
