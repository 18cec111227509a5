// A mail server that stops answering: before it greets, the send ends as a server that could not
// be reached; after it has taken the whole message, the send ends saying the server did not
// confirm delivery. Either way in the time the timeouts give, never for good.
#include "platform/mail/SmtpSession.h"
#include "tests/support/SmtpTestServer.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <exception>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

// Sends on a thread of its own while this one serves the test server's sockets.
std::optional<Mail::SendError> sendAside(const Mail::SmtpServer& server)
{
    std::optional<Mail::SendError> failure;
    QEventLoop loop;
    std::thread sender([&] {
        try {
            Mail::SmtpSession session(server, QString());
            Mail::MailMessage message;
            message.from = QStringLiteral("office@dojo.example");
            message.to = QStringLiteral("ann@dojo.example");
            message.subject = QStringLiteral("Grading");
            message.plain = QStringLiteral("See you on Saturday.");
            session.send(message);
        } catch (const Mail::SendError& e) {
            failure = e;
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    sender.join();
    return failure;
}

Mail::SmtpServer quickServer(quint16 port)
{
    Mail::SmtpServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = port;
    server.security = Mail::Security::None;
    server.sender = QStringLiteral("office@dojo.example");
    server.timeouts = {2000, 1000, 10000};
    return server;
}

} // namespace

TEST(SmtpTimeouts, AServerSilentAfterTheMessageDidNotConfirmDelivery)
{
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.listen());
    smtp.setSilentAfterData(true);
    const std::optional<Mail::SendError> failure = sendAside(quickServer(smtp.port()));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind(), Mail::SendError::Unconfirmed);
    EXPECT_TRUE(failure->message().contains("the server did not confirm delivery"))
        << failure->message().toStdString();
    EXPECT_TRUE(failure->message().contains("ann@dojo.example"));
    ASSERT_EQ(smtp.received().size(), 1) << "the server has the message";
}

TEST(SmtpTimeouts, AServerThatNeverGreetsCouldNotBeReached)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket*> held; // accepted, never answered
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection())
            held << socket;
    });
    const std::optional<Mail::SendError> failure = sendAside(quickServer(silent.serverPort()));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind(), Mail::SendError::Connection);
    EXPECT_TRUE(failure->message().contains("could not be reached"))
        << failure->message().toStdString();
}
