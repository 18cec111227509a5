// The connection control against a web server on loopback: downloads and their events, the
// timeout of a silent server, reachability, its own page cache, the connection state read afresh
// at each access, and its fixed size.
#include "controls/wiremind/Wiremind.h"

#include "tests/support/FakeWebServer.h"
#include "tests/support/TalvoraTest.h"

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <future>
#include <optional>

namespace {

QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

// A port nothing listens on: one just given up by a server.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace

class WiremindTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(server.listen());
        net.setCacheDirectory(folder.filePath(QStringLiteral("cache")));
        server.setPage(QStringLiteral("/LatestVersion.html"),
                       {200, QByteArrayLiteral("KVVersion=3.4\r\n"),
                        QByteArrayLiteral("Cache-Control: max-age=3600\r\n")});
    }
    QString destination() const { return folder.filePath(QStringLiteral("page.html")); }

    QTemporaryDir folder;
    FakeWebServer server;
    Wiremind net;
};

TEST_F(WiremindTest, ADownloadedPageIsInPlaceWhenCompleteIsRaisedBeforeTheCallReturns)
{
    QByteArray seen;
    bool returned = false;
    int failed = 0;
    QObject::connect(&net, &Wiremind::DownloadComplete, [&] {
        EXPECT_FALSE(returned);
        seen = fileText(destination());
    });
    QObject::connect(&net, &Wiremind::DownloadFailed, [&] { ++failed; });
    net.DownloadURL(server.url(QStringLiteral("/LatestVersion.html")), destination());
    returned = true;
    EXPECT_EQ(seen, QByteArrayLiteral("KVVersion=3.4\r\n"));
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("page.html")})
        << "no temporary file is left beside it";
}

TEST_F(WiremindTest, AFailedDownloadRaisesFailedOnlyAndLeavesTheDestinationAsItWas)
{
    server.setPage(QStringLiteral("/moved.html"), {500, QByteArrayLiteral("oops"), {}});
    const struct
    {
        const char* name;
        QString source;
        int timeoutMs;
        bool silent;
    } cases[] = {
        {"a page not found", server.url(QStringLiteral("/missing.html")), 5000, false},
        {"a server error", server.url(QStringLiteral("/moved.html")), 5000, false},
        {"a closed port", QStringLiteral("http://127.0.0.1:%1/x.html").arg(closedPort()), 5000,
         false},
        {"a server that never answers", server.url(QStringLiteral("/LatestVersion.html")), 300,
         true},
        {"not a web address", QStringLiteral("file://") + destination(), 5000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile old(destination());
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("what was there");
        }
        server.setSilent(c.silent);
        net.setDownloadTimeout(c.timeoutMs);
        QSignalSpy complete(&net, &Wiremind::DownloadComplete);
        QSignalSpy failed(&net, &Wiremind::DownloadFailed);
        net.DownloadURL(c.source, destination());
        EXPECT_EQ(complete.count(), 0);
        EXPECT_EQ(failed.count(), 1);
        EXPECT_EQ(fileText(destination()), QByteArrayLiteral("what was there"));
    }
}

TEST_F(WiremindTest, ADestinationIsReachableOnlyWhileSomethingListensThere)
{
    EXPECT_TRUE(net.IsDestinationReachable(server.url(QStringLiteral("/LatestVersion.html"))));
    EXPECT_FALSE(
        net.IsDestinationReachable(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort())));
    EXPECT_FALSE(net.IsDestinationReachable(QStringLiteral("not an address")));
}

TEST_F(WiremindTest, TheCacheRemovesOnlyTheExactAddressAndClearsWithOneEvent)
{
    QSignalSpy cleared(&net, &Wiremind::CacheCleared);
    net.ClearCache();
    EXPECT_EQ(cleared.count(), 1) << "an empty cache is cleared too";

    const QString page = server.url(QStringLiteral("/LatestVersion.html"));
    net.DownloadURL(page, destination());
    QSignalSpy removed(&net, &Wiremind::URLRemovedFromCache);
    net.RemoveFromCache(server.url(QStringLiteral("/latestversion.html")));
    EXPECT_EQ(removed.count(), 0) << "the path in other letters is another address";
    net.RemoveFromCache(page);
    EXPECT_EQ(removed.count(), 1);
    net.RemoveFromCache(page);
    EXPECT_EQ(removed.count(), 1) << "removed already";

    // Served from the network again, not from the cache.
    const int asked = server.requests(QStringLiteral("/LatestVersion.html"));
    net.DownloadURL(page, destination());
    EXPECT_EQ(server.requests(QStringLiteral("/LatestVersion.html")), asked + 1);
}

TEST_F(WiremindTest, TheStateIsReadAtEveryAccessAndDiallingRaisesNothing)
{
    int reads = 0;
    Wiremind::State lan;
    lan.connected = lan.configured = lan.lan = true;
    net.setStateSource([&](const QUrl&) {
        ++reads;
        return lan;
    });
    EXPECT_TRUE(net.Connected());
    EXPECT_TRUE(net.WiremindionViaLAN());
    EXPECT_FALSE(net.WiremindionViaModem());
    EXPECT_FALSE(net.WiremindionOffline());
    EXPECT_EQ(reads, 4);
    lan = {};
    lan.offline = true;
    EXPECT_FALSE(net.Connected());
    EXPECT_TRUE(net.WiremindionOffline());
    EXPECT_FALSE(net.RASInstalled());

    QSignalSpy connected(&net, &Wiremind::ConnectedEvent);
    QSignalSpy disconnected(&net, &Wiremind::Disconnected);
    net.DefaultConnection();
    net.AutoConnection();
    net.Disconnect();
    EXPECT_EQ(connected.count() + disconnected.count(), 0);
}

TEST_F(WiremindTest, TheSystemsStateAgreesWithItself)
{
    // Whatever this computer's network: connected and offline never both hold, and a
    // connection goes one way at most.
    const Wiremind::State s = Wiremind::systemState(QUrl());
    EXPECT_NE(s.connected, s.offline);
    EXPECT_FALSE(s.lan && s.modem);
    EXPECT_TRUE(!s.connected || s.configured);
}

TEST_F(WiremindTest, TheControlKeepsItsSize)
{
    const QSize size = net.size();
    EXPECT_EQ(size.width(), size.height());
    EXPECT_EQ(size.width(), Wiremind::SizeTwips * net.logicalDpiX() / 1440);
    net.resize(400, 90);
    EXPECT_EQ(net.size(), size);
}

// A hostile site on a thread of its own: a page that never ends, sent in chunks of a megabyte as
// fast as the other end takes them. Returns the bytes it sent before the other end hung up.
class EndlessSite
{
public:
    static constexpr qint64 Chunk = 1024 * 1024;

    EndlessSite()
    {
        std::promise<quint16> listening;
        m_port = listening.get_future();
        m_sent = std::async(std::launch::async, [listening = std::move(listening)]() mutable {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            listening.set_value(server.serverPort());
            if (!server.waitForNewConnection(10000))
                return qint64(-1);
            QTcpSocket* socket = server.nextPendingConnection();
            while (!socket->readAll().contains("\r\n\r\n") && socket->waitForReadyRead(10000)) {
            }
            const QByteArray chunk =
                QByteArray::number(Chunk, 16) + "\r\n" + QByteArray(Chunk, 'z') + "\r\n";
            qint64 sent = socket->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            // Bounded: a client that neither reads nor hangs up ends it after ten seconds.
            while (socket->state() == QAbstractSocket::ConnectedState) {
                sent += socket->write(chunk);
                if (!socket->waitForBytesWritten(10000))
                    break;
            }
            return sent - socket->bytesToWrite();
        });
    }
    QString url() { return QStringLiteral("http://127.0.0.1:%1/endless.html").arg(m_port.get()); }
    // The bytes sent, once the other end has hung up; nothing when it never did.
    std::optional<qint64> sentUntilHungUp()
    {
        if (m_sent.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
            return std::nullopt;
        return m_sent.get();
    }

private:
    std::future<quint16> m_port;
    std::future<qint64> m_sent;
};

// The download is given up as soon as the page passes its limit and its connection closed at
// once: the network thread reads no more than a little ahead of the control, so the site gets
// rid of no more than the limit, the read-ahead and what the two ends' buffers hold.
TEST_F(WiremindTest, AnEndlessPageInLargeChunksIsGivenUpAtItsLimitAndItsConnectionClosed)
{
    constexpr qint64 kLimit = 64 * 1024;
    EndlessSite site;
    QSignalSpy failed(&net, &Wiremind::DownloadFailed);
    QSignalSpy complete(&net, &Wiremind::DownloadComplete);
    net.startDownload(site.url(), destination(), kLimit);
    auto* reply = net.findChild<QNetworkReply*>();
    ASSERT_NE(reply, nullptr);
    qint64 received = 0;
    QObject::connect(reply, &QNetworkReply::downloadProgress,
                     [&](qint64 bytes, qint64) { received = std::max(received, bytes); });

    ASSERT_TRUE(failed.wait(10000));
    EXPECT_EQ(complete.count(), 0);
    const std::optional<qint64> sent = site.sentUntilHungUp();
    ASSERT_TRUE(sent.has_value()) << "the connection stayed open";
    EXPECT_LE(received, kLimit + Wiremind::ReadAheadBytes);
    EXPECT_LT(*sent, 16 * EndlessSite::Chunk);
    EXPECT_FALSE(QFile::exists(destination()));
}
