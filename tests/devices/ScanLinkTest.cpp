// The scan-server links: which links the devices make, the lines cut from what arrives, what is
// sent, and how a link comes back after a time-out or a server restart.
#include "devices/ScanLine.h"
#include "devices/cTessory.h"
#include "devices/ui/frmback.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "tests/devices/FakeLinkSocket.h"
#include "tests/support/FakeScanServer.h"
#include "tests/support/SchemaTest.h"

#include <QEventLoop>
#include <QTest>

namespace {

// Flattens a scan into one string, so that a failed comparison prints whole scans. QString::number
// keeps six significant digits: 45000.5 just fits, a finer time would be rounded, and a live
// scan's time of 0 ends the text in "/0".
QString describe(const Scan& s)
{
    return QStringList{s.device, s.target, s.type, s.subject, s.code, QString::number(s.time)}.join(
        QLatin1Char('/'));
}

// Collects what the clients report through the static scan receiver. Tests on fakes drive the
// sockets by hand and can check right after a call; tests on real sockets must wait for the event
// loop. Links are built from the inputdevices rows, so a test writes its rows first and then calls
// connect2Tessory.
class ScanLinkTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        db();
        // The receiver belongs to the class, not to one client, so it serves whichever client the
        // test makes. It captures this test and therefore has to be taken out again in TearDown.
        cTessory::setScanReceiver([this](const Scan& scan) { scans << describe(scan); });
    }
    void TearDown() override
    {
        // Cleared before the client goes, so that nothing delivered from here on can reach a test
        // that is ending.
        cTessory::setScanReceiver({});
        m_client.reset();
        SchemaTest::TearDown();
    }

    void device(const QString& k, const QString& server, int port, bool enabled = true)
    {
        db().execNative(QStringLiteral("INSERT INTO inputdevices (db, k, name, enabled, "
                                       "tcpserver, tcpport) VALUES ('HQ', ?, ?, ?, ?, ?)"),
                        {k, k, enabled ? 1 : 0, server, port});
    }
    // Changes the row only; the links follow at the next connect2Tessory.
    void move(const QString& k, const QString& server, int port)
    {
        db().execNative(QStringLiteral("UPDATE inputdevices SET tcpserver=?, tcpport=? WHERE k=?"),
                        {server, port, k});
    }

    // A client whose sockets are fakes the test drives.
    cTessory& fakeClient()
    {
        // Replacing the client destroys the previous one together with its sockets, so pointers
        // still in `fakes` dangle from here; a test that calls this repeatedly empties the list
        // first.
        m_client = std::make_unique<cTessory>();
        // Runs once for each new link, which is why fakes[i] is the socket of link i. A link that
        // is reopened keeps its socket and adds no entry.
        m_client->setSocketFactory([this] {
            auto socket = std::make_unique<FakeLinkSocket>();
            // The plain pointer is noted before ownership passes to the client with the return.
            fakes << socket.get();
            return socket;
        });
        return *m_client;
    }
    // A fake client with one device on one link, connected.
    FakeLinkSocket& connectedLink()
    {
        // Expects `fakes` to be empty on entry, since it hands out fakes[0] as the new link's
        // socket.
        device("HQ.d1", "servera", 4000);
        fakeClient().connect2Tessory();
        fakes[0]->establish();
        return *fakes[0];
    }
    // A client on real sockets.
    cTessory& tcpClient()
    {
        // No socket factory is set, so the client uses its own default sockets.
        m_client = std::make_unique<cTessory>();
        return *m_client;
    }

    QStringList scans;
    // Not owned: the client owns the sockets, and these pointers are good only as long as it
    // lives.
    QList<FakeLinkSocket*> fakes;
    std::unique_ptr<cTessory> m_client;
};

// A live line has exactly six fields after splitting on the bar, while a timed one keeps further
// bars in its code ("e|f"). With CR LF the second line begins with the line feed, so its first
// field is not "1" and it yields no scan. The code page case turns the bytes 80 and E9 into the
// euro sign and é, as Windows-1252 does.
TEST_F(ScanLinkTest, LinesAreCutOnCarriageReturnAndOnlyScanLinesCount)
{
    struct Case
    {
        const char* name;
        // Each element is one delivery by the socket; where the deliveries break must not matter
        // to the lines.
        QList<QByteArray> arrivals;
        QStringList expected;
    } cases[] = {
        {"three pieces", {"1|de", "v|t|1", "|m|c\r"}, {"dev/t/1/m/c/0"}},
        {"two in one read", {"1|a|t|1|m|x\r1|b|t|1|n|y\r"}, {"a/t/1/m/x/0", "b/t/1/n/y/0"}},
        {"a partial line waits", {"1|a|t|1|m|x\r1|b|t"}, {"a/t/1/m/x/0"}},
        {"CR LF", {"1|a|t|1|m|x\r\n1|b|t|1|n|y\r\n"}, {"a/t/1/m/x/0"}},
        {"seven fields starting 1", {"1|a|b|c|d|e|f\r"}, {}},
        {"timed", {"2|45000.5|a|b|c|d|e|f\r"}, {"a/b/c/d/e|f/45000.5"}},
        {"timed at 0 is live", {"2|0|a|b|1|d|e\r"}, {"a/b/1/d/e/0"}},
        {"time not a number", {"2|x|a|b|1|d|e\r", "2||a|b|1|d|e\r"}, {}},
        {"empty lines", {"\r\r1|a|t|1|m|x\r\r"}, {"a/t/1/m/x/0"}},
        {"too few fields", {"1|a|t|1|m\r", "2|1|a|t|1|m\r"}, {}},
        {"code page", {"1|a|t|9||\x80\xE9\r"}, {QString::fromUtf8("a/t/9//€é/0")}},
    };
    // One row serves all cases; only the client is made anew, so that no part line carries over
    // from the case before.
    device("HQ.d1", "scans.example", 4000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scans.clear();
        // Must come before fakeClient, which destroys the sockets these pointers name and appends
        // the new one as fakes[0].
        fakes.clear();
        cTessory& client = fakeClient();
        client.connect2Tessory();
        ASSERT_EQ(fakes.size(), 1);
        fakes[0]->establish();
        for (const QByteArray& bytes : c.arrivals)
            fakes[0]->arrive(bytes);
        EXPECT_EQ(scans, c.expected);
    }
    // Ties the timed case to the calendar: the whole part of the serial counts days and .5 is
    // noon.
    EXPECT_EQ(Db::fromSerial(45000.5), QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
}

// Host names are compared without regard to case, device keys with it. A link keeps its index for
// good: a server that loses its devices leaves an idle link in place, which a later rebuild can
// take up again.
TEST_F(ScanLinkTest, DevicesOfOneServerShareALinkAndMovedDevicesGetANewOne)
{
    device("HQ.d1", "ServerA", 4000);
    device("HQ.d2", "servera", 4000);
    device("HQ.d3", "serverb", 4000, false);
    cTessory& client = fakeClient();
    client.connect2Tessory();
    ASSERT_EQ(client.linkCount(), 1);
    EXPECT_EQ(client.host(0), "servera");
    EXPECT_EQ(client.port(0), 4000);
    EXPECT_EQ(client.devices(0), QStringList({"HQ.d1", "HQ.d2"}));
    EXPECT_EQ(fakes[0]->connects, 1);
    EXPECT_EQ(client.findHost("HQ.d2"), 0);
    EXPECT_EQ(client.findHost("hq.d2"), -1) << "device keys compare exactly";
    EXPECT_EQ(client.findHost("HQ.d3"), -1) << "disabled devices get no link";

    // Both devices move to another server: a new link; the old one is idle and closed.
    fakes[0]->establish();
    // Both devices have to leave, as a single one remaining would keep link 0 in use.
    move("HQ.d1", "serverb", 4001);
    move("HQ.d2", "serverb", 4001);
    client.connect2Tessory();
    ASSERT_EQ(client.linkCount(), 2);
    EXPECT_FALSE(client.inUse(0));
    EXPECT_EQ(fakes[0]->current, LinkSocket::Closed);
    EXPECT_TRUE(client.devices(0).isEmpty());
    EXPECT_TRUE(client.inUse(1));
    EXPECT_EQ(client.findHost("HQ.d1"), 1);

    // A later rebuild takes the idle link back and reopens it; no third link.
    move("HQ.d1", "SERVERA", 4000);
    client.connect2Tessory();
    EXPECT_EQ(client.linkCount(), 2);
    EXPECT_TRUE(client.inUse(0));
    // One connect from the first build and one from now; becoming idle in between closed the link
    // without connecting.
    EXPECT_EQ(fakes[0]->connects, 2);
    EXPECT_EQ(client.findHost("HQ.d1"), 0);
    EXPECT_EQ(client.findHost("HQ.d2"), 1);
    // A link already connecting is left to finish.
    client.connect2Tessory();
    EXPECT_EQ(fakes[0]->connects, 2);
}

TEST_F(ScanLinkTest, EveryConnectionStartsWithMainAndSendsReachTheirServers)
{
    FakeScanServer a, b;
    ASSERT_TRUE(a.listen());
    ASSERT_TRUE(b.listen());
    device("HQ.d1", "127.0.0.1", a.port());
    device("HQ.d2", "LOCALHOST", b.port());
    cTessory& client = tcpClient();
    client.connect2Tessory();
    ASSERT_TRUE(a.waitForLine("MAIN"));
    ASSERT_TRUE(b.waitForLine("MAIN"));
    EXPECT_EQ(a.lines(0).first(), "MAIN");
    EXPECT_EQ(b.lines(0).first(), "MAIN");
    ASSERT_EQ(client.linkCount(), 2);
    EXPECT_EQ(client.host(1), "localhost");

    client.send2Tessory("HQ.d1", "register|HQ.d1|register");
    client.send2Tessory("HQ.nowhere", "register|HQ.nowhere|register");
    client.updateFinger("42", true);
    client.updateFinger("41", false);
    // Waiting for the last line sent is enough to compare the whole list: TCP keeps the order
    // within a connection, so whatever was sent before it has arrived too.
    ASSERT_TRUE(b.waitForLine("finger del|41"));
    ASSERT_TRUE(a.waitForLine("finger del|41"));
    EXPECT_EQ(a.lines(0),
              QStringList({"MAIN", "register|HQ.d1|register", "finger add|42", "finger del|41"}));
    EXPECT_EQ(b.lines(0), QStringList({"MAIN", "finger add|42", "finger del|41"}));

    // Scan lines from both servers arrive.
    a.sendLive("HQ.d1", "", "1", "HQ.ann", "card7");
    b.sendTimed("45000.5", "HQ.d2", "HQ.ct1", "1", "HQ.bob", "card8");
    ASSERT_TRUE(QTest::qWaitFor([&] { return scans.size() == 2; }, 3000));
    // The scans come over two separate connections, so either may be first.
    scans.sort();
    EXPECT_EQ(scans,
              QStringList({"HQ.d1//1/HQ.ann/card7/0", "HQ.d2/HQ.ct1/1/HQ.bob/card8/45000.5"}));
}

// Lines sent too early are dropped, not queued: once the connection stands, MAIN is the only line
// that goes out.
TEST_F(ScanLinkTest, NothingIsSentOnALinkStillConnecting)
{
    device("HQ.d1", "servera", 4000);
    cTessory& client = fakeClient();
    client.connect2Tessory();
    ASSERT_EQ(fakes[0]->current, LinkSocket::Connecting);
    client.send2Tessory("HQ.d1", "register|HQ.d1|register");
    client.updateFinger("42", true);
    EXPECT_TRUE(fakes[0]->sent.isEmpty());
    fakes[0]->establish();
    EXPECT_EQ(fakes[0]->sent, QList<QByteArray>({"MAIN\r"}));
}

// A receiver may run its own event loop and so re-enter the link's reading. The nested delivery
// must first take the lines already waiting and then its own, and the outer one must find nothing
// left to repeat.
TEST_F(ScanLinkTest, LinesArrivingWhileAScanIsHandledAreHandledOnceInOrder)
{
    connectedLink();
    // The first scan opens a dialog, whose event loop lets more lines in.
    cTessory::setScanReceiver([this](const Scan& scan) {
        scans << scan.code;
        if (scan.code == "first") {
            QEventLoop dialog;
            // Fires only once the loop below is running, so the arrivals come while the first scan
            // is still being handled.
            QTimer::singleShot(0, &dialog, [&] {
                // Completes the part left by the outer delivery: "1|HQ.d1|" and "|1|s|third" make
                // one line. The "1|HQ.d1||" at its end waits in turn for the next arrival.
                fakes[0]->arrive("|1|s|third\r1|HQ.d1||");
                fakes[0]->arrive("1|s|fourth\r");
                dialog.quit();
            });
            dialog.exec();
            // Noted after the nested loop has returned, so its place in the list shows which scans
            // were handled inside it.
            scans << "dialog closed";
        }
    });
    fakes[0]->arrive("1|HQ.d1||1|s|first\r1|HQ.d1||1|s|second\r1|HQ.d1|");
    // The dialog took the lines that were waiting and those that came, in order.
    EXPECT_EQ(scans, QStringList({"first", "second", "third", "fourth", "dialog closed"}));
    // A line after the dialog shows that the outer delivery left neither an old line nor a stray
    // part behind.
    fakes[0]->arrive("1|HQ.d1||1|s|fifth\r");
    EXPECT_EQ(scans, QStringList({"first", "second", "third", "fourth", "dialog closed", "fifth"}))
        << "each line once, in the order received";
}

// The receiver destroys the client, and with it the very link whose arrive is still on the stack.
// After the callback the reading must not touch the link again, and "second" and "third" are lost
// with it.
TEST_F(ScanLinkTest, ASessionEndingWhileAScanIsHandledLeavesTheRestUnhandled)
{
    FakeLinkSocket& link = connectedLink();
    // The scan's dialog lets the session end, which drops the client with its links.
    cTessory::setScanReceiver([this](const Scan& scan) {
        scans << scan.code;
        if (scan.code == "first") {
            // The sockets die with the client on the next line, so the list must not keep their
            // addresses.
            fakes.clear();
            m_client.reset();
        }
    });
    // `link` refers to a destroyed socket once this returns; only `scans` may be looked at
    // afterwards.
    link.arrive("1|HQ.d1||1|s|first\r1|HQ.d1||1|s|second\r1|HQ.d1||1|s|third\r");
    EXPECT_EQ(scans, QStringList({"first"}));
}

// The part line ends in "ca". If it outlived the reconnect, Bob's line would be glued to it as
// "ca1|HQ.d1|..." and would no longer be a line of its own.
TEST_F(ScanLinkTest, APartLineIsDroppedWhenTheLinkReconnects)
{
    device("HQ.d1", "servera", 4000);
    cTessory& client = fakeClient();
    client.connect2Tessory();
    fakes[0]->establish();
    fakes[0]->arrive("1|HQ.d1|t|1|HQ.ann|ca");
    fakes[0]->fail(LinkSocket::TimedOut);
    EXPECT_EQ(fakes[0]->connects, 2) << "a time-out reconnects at once";
    fakes[0]->establish();
    fakes[0]->arrive("1|HQ.d1|t|1|HQ.bob|card\r");
    EXPECT_EQ(scans, QStringList({"HQ.d1/t/1/HQ.bob/card/0"}));
}

// The bound limits the memory a server that never sends a CR can take. Going over it closes the
// link and throws the part line away, but complete lines that came before are still delivered.
TEST_F(ScanLinkTest, ALineLongerThanTheBoundClosesTheLinkAndHoldsNoMore)
{
    device("HQ.d1", "servera", 4000);
    cTessory& client = fakeClient();
    client.connect2Tessory();
    fakes[0]->establish();
    // A line of the bound itself is still a line.
    const QByteArray longest = "1|HQ.d1||9||" + QByteArray(cTessory::LongestLine - 12, 'c');
    fakes[0]->arrive(longest + "\r");
    ASSERT_EQ(scans.size(), 1);
    ASSERT_EQ(fakes[0]->current, LinkSocket::Connected);

    // 10 MB without a CR, as the network delivers it: the link holds no more than the bound.
    fakes[0]->arrive("1|HQ.d1||1|HQ.ann|before\r1|HQ.d1|");
    const QByteArray piece(64 * 1024, 'x');
    // 160 pieces of 64 KiB. The amount held is checked after each piece, since a check at the end
    // alone would miss a buffer that had grown and been emptied. Pieces go on arriving after the
    // link has closed, and the bound holds for them too.
    for (int sent = 0; sent < (10 << 20); sent += int(piece.size())) {
        fakes[0]->arrive(piece);
        ASSERT_LE(client.carried(0), cTessory::LongestLine);
    }
    EXPECT_EQ(fakes[0]->current, LinkSocket::Closed);
    EXPECT_EQ(fakes[0]->connects, 1) << "the watchdog opens it again";
    // mid(1) skips the scan of the longest line above, which would swamp the message of a failure.
    EXPECT_EQ(scans.mid(1), QStringList({"HQ.d1//1/HQ.ann/before/0"})) << "what came before counts";

    // Ten seconds, so that the watchdog's wait of eight since the last attempt is over.
    Clock::advance(10);
    client.watchdog();
    EXPECT_EQ(fakes[0]->connects, 2);
    fakes[0]->establish();
    // Comes out whole only if nothing of the x's was kept for the new connection.
    fakes[0]->arrive("1|HQ.d1||1|HQ.bob|after\r");
    EXPECT_EQ(scans.mid(1), QStringList({"HQ.d1//1/HQ.ann/before/0", "HQ.d1//1/HQ.bob/after/0"}));
}

// Only the time-out code reconnects at once, and only on a link that still has devices. After any
// other error the link stays down until the watchdog runs.
TEST_F(ScanLinkTest, ATimeOutReconnectsOnlyALinkInUse)
{
    device("HQ.d1", "servera", 4000);
    cTessory& client = fakeClient();
    client.connect2Tessory();
    move("HQ.d1", "serverb", 4000);
    client.connect2Tessory();
    ASSERT_FALSE(client.inUse(0));
    const int idleConnects = fakes[0]->connects;
    fakes[0]->fail(LinkSocket::TimedOut);
    EXPECT_EQ(fakes[0]->connects, idleConnects);
    const int usedConnects = fakes[1]->connects;
    // Stands for any error code other than the time-out.
    fakes[1]->fail(LinkSocket::TimedOut + 1);
    EXPECT_EQ(fakes[1]->connects, usedConnects) << "other errors wait for the watchdog";
    fakes[1]->fail(LinkSocket::TimedOut);
    EXPECT_EQ(fakes[1]->connects, usedConnects + 1);
    EXPECT_TRUE(dialogs().messages().isEmpty()) << "link failures are never shown";
}

// The three links are a healthy one (0), a broken one in use (1) and an idle one (2). Counting the
// connects of all three shows both who is reopened and who is left alone.
TEST_F(ScanLinkTest, TheWatchdogReopensBrokenLinksInUseAtMostOnceIn8Seconds)
{
    device("HQ.d1", "servera", 4000);
    device("HQ.d2", "serverb", 4000);
    device("HQ.d3", "serverc", 4000);
    cTessory& client = fakeClient();
    client.connect2Tessory();
    move("HQ.d3", "serverb", 4000);
    client.connect2Tessory(); // serverc's link is idle now
    fakes[0]->establish();
    fakes[1]->current = LinkSocket::Closed; // refused
    const auto connects = [&] {
        return QList<int>{fakes[0]->connects, fakes[1]->connects, fakes[2]->connects};
    };
    const QList<int> start = connects();

    client.watchdog();
    EXPECT_EQ(connects(), QList<int>({start[0], start[1] + 1, start[2]}))
        << "only the broken link in use";
    fakes[1]->current = LinkSocket::Closed;
    // Two seconds are added each round, so the wait is checked at 2, 4, 6 and 8 seconds after the
    // reopening; at exactly 8 it is still too early, and the second added below makes it 9.
    for (int second : {2, 4, 6, 8}) {
        SCOPED_TRACE(second);
        Clock::advance(2);
        client.watchdog();
        EXPECT_EQ(connects()[1], start[1] + 1);
    }
    Clock::advance(1);
    client.watchdog();
    EXPECT_EQ(connects(), QList<int>({start[0], start[1] + 2, start[2]}));
    // An idle link found open is closed.
    fakes[2]->current = LinkSocket::Connected;
    // The wait is over again, so the count staying the same is due to the link being idle and not
    // to the pause between attempts.
    Clock::advance(9);
    client.watchdog();
    EXPECT_EQ(fakes[2]->current, LinkSocket::Closed);
    EXPECT_EQ(connects()[2], start[2]);
    // A healthy link is never torn down, however long it has been.
    Clock::advance(600);
    fakes[1]->establish();
    client.watchdog();
    // The count of link 1 also covers the watchdog call before this one, when that link was still
    // connecting and was left to finish.
    EXPECT_EQ(connects(), QList<int>({start[0], start[1] + 2, start[2]}));
}

// The same recovery over real sockets, through the shared client and the background window's own
// reconnect handler.
TEST_F(ScanLinkTest, AServerThatRestartsGetsItsLinkBackFromTheBackgroundWindow)
{
    FakeScanServer server;
    ASSERT_TRUE(server.listen());
    device("HQ.d1", "127.0.0.1", server.port());
    frmback back;
    cTessory::shared().connect2Tessory(); // the login's step
    ASSERT_TRUE(server.waitForLine("MAIN"));
    EXPECT_EQ(cTessory::shared().linkCount(), 1);

    server.refuse();
    // The client learns of the lost connection only through the event loop; the watchdog has
    // nothing to reopen until the state is Closed.
    ASSERT_TRUE(
        QTest::qWaitFor([] { return cTessory::shared().state(0) == LinkSocket::Closed; }, 3000));
    ASSERT_TRUE(server.listen());
    // Moves past the watchdog's eight seconds without waiting for them.
    Clock::advance(10);
    back.timerreconnect_Timer();
    ASSERT_TRUE(server.waitForConnections(2));
    // Starts after the first line received, as the MAIN of the first connection would otherwise
    // satisfy the wait at once.
    ASSERT_TRUE(server.waitForLine("MAIN", 3000, 1));
    EXPECT_EQ(server.lines(1), QStringList({"MAIN"}));
}

} // namespace
