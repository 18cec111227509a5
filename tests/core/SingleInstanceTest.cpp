// One copy per user: the lock, the hand-over over a real local socket, and the window that
// comes forward.
#include "core/SingleInstance.h"

#include "core/ui/HandoverWindow.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKind.h"
#include "tests/support/TalvoraTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <QUuid>
#include <QWidget>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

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
        WindowFactory::reset();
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

TEST_F(SingleInstanceTest, TheLockOfACopyThatCrashedIsTakenOver)
{
    QProcess gone;
    gone.start(QStringLiteral("true"));
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    const QString name = uniqueName();
    // What a copy killed while running leaves behind: its lock, naming a process that is gone.
    QFile lock(mMain::lockPath(name));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + "\ntalvora\n" + QSysInfo::machineHostName().toUtf8() +
               '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n');
    lock.close();
    EXPECT_TRUE(mMain::firstinstance(name));
}

TEST_F(SingleInstanceTest, TheSocketOfACopyThatCrashedIsReplaced)
{
    const QString name = uniqueName();
    // A socket file nobody listens on, as a killed copy leaves it.
    const QByteArray path = QFile::encodeName(mMain::socketPath(name));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
    std::copy(path.cbegin(), path.cend(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(mMain::socketPath(name)));

    // A second copy that finds only the leftover ends at once, without waiting.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(mMain::handover(QStringLiteral("x"), name), mMain::HandOver::NoInstance);
    EXPECT_LT(clock.elapsed(), 1000);

    // The next first copy listens in its place, and hand-overs reach it.
    mMain::CopyDataListener listener;
    ASSERT_TRUE(listener.hookcopydata(name));
    QSignalSpy received(&listener, &mMain::CopyDataListener::commandLineReceived);
    EXPECT_EQ(mMain::handover(QStringLiteral("y"), name), mMain::HandOver::Sent);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 3000));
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

TEST_F(SingleInstanceTest, OfSeveralWindowsTheFirstLoadedComesForward)
{
    static const WindowKind<QWidget> plainKind{"plainWindow"};
    WindowFactory::registerKind(plainKind, [] { return new QWidget; });
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int i = 0; i < 8; ++i) {
        windows.emplace_back(WindowFactory::create(plainKind));
        windows.back()->show();
    }
    windows.front()->showMinimized();
    EXPECT_EQ(mMain::handlecommandline(QString()), windows.front().get());
    EXPECT_FALSE(windows.front()->isMinimized());
}
