// One copy per user: the lock, the hand-over over a real local socket, and the window that
// comes forward.
#include "core/mMain.h"
#include "core/ui/mMainWindows.h"
#include "tests/support/TalvoraTest.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <QWidget>

class SingleInstanceTest : public TalvoraTest
{
protected:
    // A name of its own, so that a Talvora running on this machine is never disturbed.
    QString uniqueName() const
    {
        return QStringLiteral("TalvoraTest_") + QUuid::createUuid().toString(QUuid::Id128);
    }
    void TearDown() override
    {
        mMain::releaseInstance();
        TalvoraTest::TearDown();
    }
};

TEST_F(SingleInstanceTest, OnlyTheFirstCopyGetsTheLock)
{
    const QString name = uniqueName();
    EXPECT_TRUE(mMain::firstinstance(name));
    // The second copy is another process in real life; a second lock object in this process
    // is refused in the same way.
    QLockFile other(mMain::lockPath(name));
    EXPECT_FALSE(other.tryLock(0));
    mMain::releaseInstance();
    EXPECT_TRUE(other.tryLock(0));
}

TEST_F(SingleInstanceTest, HandOverDeliversTheCommandLine)
{
    const QString name = uniqueName();
    mMain::CopyDataListener listener;
    ASSERT_TRUE(listener.hookcopydata(name));
    QSignalSpy received(&listener, &mMain::CopyDataListener::commandLineReceived);

    struct Case
    {
        QString commandLine;
        QString delivered;
    };
    const Case cases[] = {
        {QStringLiteral("  /open report.kve "), QStringLiteral("/open report.kve")},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine.toStdString());
        received.clear();
        EXPECT_EQ(mMain::handover(c.commandLine, name), mMain::HandOver::Sent);
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 3000));
        EXPECT_EQ(received.first().first().toString(), c.delivered);
    }
}

TEST_F(SingleInstanceTest, EmptyCommandLineIsOneZeroByte)
{
    EXPECT_EQ(mMain::handoverBytes(QString()), QByteArray(1, '\0'));
    EXPECT_EQ(mMain::handoverBytes(QStringLiteral("x y")), QByteArray("x y"));
}

TEST_F(SingleInstanceTest, NobodyListeningMeansNoInstance)
{
    EXPECT_EQ(mMain::handover(QStringLiteral("x"), uniqueName(), 500), mMain::HandOver::NoInstance);
}

TEST_F(SingleInstanceTest, TheFirstVisibleTaskbarWindowComesForward)
{
    QWidget hidden;
    QWidget tool(nullptr, Qt::Tool);
    tool.show();
    QWidget main;
    main.show();
    main.showMinimized();
    QWidget* chosen = mMain::handlecommandline(QStringLiteral("ignored"));
    EXPECT_EQ(chosen, &main);
    EXPECT_FALSE(main.isMinimized());
}
