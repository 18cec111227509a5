// "Select Tessory Scanner" asks a scan server of its own accord, loads the names once the
// announced number has come, and writes only the name chosen with OK.
#include "devices/ui/dlgquerytessory.h"
#include "tests/support/FakeScanServer.h"
#include "tests/support/TalvoraTest.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class DeviceQueryTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        ASSERT_TRUE(server.listen());
    }
    // Starts a query of the fake server and waits until it has asked.
    void ask(dlgquerytessory& dialog, const QString& current = {})
    {
        // Taken before start(), so the wait and the check see only this query's lines. The table
        // test reuses one server, and an earlier enumFingers would otherwise end the wait at once.
        const int from = int(server.allLines().size());
        dialog.start(
            QStringLiteral("127.0.0.1"), server.port(),
            [this](const QString& name) { written << name; }, current);
        ASSERT_TRUE(server.waitForLine(QStringLiteral("enumFingers"), 3000, from));
        EXPECT_EQ(server.allLines().mid(from), QStringList({"enumFingers"}));
    }
    static QStringList names(const dlgquerytessory& dialog)
    {
        QStringList texts;
        for (int i = 0; i < dialog.devices()->count(); ++i)
            texts << dialog.devices()->item(i)->text();
        return texts;
    }

    FakeScanServer server;
    // Filled by the callback given to start(). Being a list, it shows a repeated or premature
    // write as an extra entry.
    QStringList written;
};

TEST_F(DeviceQueryTest, TheNamesLoadOnceTheAnnouncedNumberHasCome)
{
    struct Case
    {
        const char* name;
        // Each element is sent on its own and must change the item count or the status, or the
        // wait after it times out.
        QList<QByteArray> reads;
        QStringList names;
        const char* status;
    };
    // Lines end in \r and split at the bar. With count|3 and one name the status stays at
    // "Retrieving Devices...", while three names without a count still load as 3. "2 readers"
    // counts as 2, and a name cut into "Le" and "ft" must be listed as "Left".
    const Case cases[] = {
        {"two announced in one read",
         {"count|2\rdevice|Left\rdevice|Right\r"},
         {"Left", "Right"},
         "2 Devices Loaded"},
        {"one announced", {"count|1\rdevice|Left\r"}, {"Left"}, "1 Device Loaded"},
        {"none announced", {"device|A\rdevice|B\rdevice|C\r"}, {"A", "B", "C"}, "3 Devices Loaded"},
        {"a line split over two reads",
         {"count|2\rdevice|Le", "ft\rdevice|Right\r"},
         {"Left", "Right"},
         "2 Devices Loaded"},
        {"fewer than announced", {"count|3\rdevice|Left\r"}, {"Left"}, "Retrieving Devices..."},
        {"lines without their value",
         {"count\rdevice\rnoise|x\r\rdevice|Left\r"},
         {"Left"},
         "1 Device Loaded"},
        {"a count with a tail",
         {"count|2 readers\rdevice|L\rdevice|R\r"},
         {"L", "R"},
         "2 Devices Loaded"},
    };
    server.setSilent(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlgquerytessory dialog;
        ask(dialog);
        EXPECT_EQ(dialog.status(), "Connected. Sending USB device query...");
        for (const QByteArray& read : c.reads) {
            // Recorded before sending, because the wait looks for any difference from this state.
            const qsizetype before = dialog.devices()->count();
            const QString statusBefore = dialog.status();
            server.sendRaw(read);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return dialog.devices()->count() != before || dialog.status() != statusBefore;
                },
                3000));
        }
        EXPECT_EQ(names(dialog), c.names);
        EXPECT_EQ(dialog.status(), QString::fromLatin1(c.status));
        EXPECT_EQ(dialog.devices()->isEnabled(), dialog.status().endsWith("Loaded"));
        // No current name was passed to ask(), so nothing is preselected and even a loaded list
        // leaves OK disabled.
        EXPECT_FALSE(dialog.okButton()->isEnabled());
        // Comes after the checks, so a status change caused by the disconnect cannot affect them.
        server.closeConnections();
    }
}

TEST_F(DeviceQueryTest, NothingLoadsBeforeTheLastAnnouncedName)
{
    server.setSilent(true);
    dlgquerytessory dialog;
    ask(dialog);
    server.sendRaw("count|2\rdevice|Left\r");
    // A name is listed as soon as it arrives; only enabling the list waits for the full count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.devices()->count() == 1; }, 3000));
    EXPECT_FALSE(dialog.devices()->isEnabled());
    EXPECT_EQ(dialog.status(), "Retrieving Devices...");
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_TRUE(dialog.okButton()->toolTip().contains("still loading"));
    server.sendRaw("device|Right\r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.devices()->isEnabled(); }, 3000));
    EXPECT_EQ(dialog.status(), "2 Devices Loaded");
}

TEST_F(DeviceQueryTest, TheCurrentNameIsChosenAndOkWritesIt)
{
    server.setDevices({"Left reader", "Right reader"});
    dlgquerytessory dialog;
    ask(dialog, QStringLiteral("Right reader"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.devices()->isEnabled(); }, 3000));
    ASSERT_NE(dialog.devices()->currentItem(), nullptr);
    EXPECT_EQ(dialog.devices()->currentItem()->text(), "Right reader");
    ASSERT_TRUE(dialog.okButton()->isEnabled());
    dialog.okButton()->click();
    // Exactly one entry also proves that preselecting the name wrote nothing.
    EXPECT_EQ(written, QStringList({"Right reader"}));
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

TEST_F(DeviceQueryTest, AnUnlistedCurrentNameWaitsForAClickAndCancelWritesNothing)
{
    server.setDevices({"Left reader", "Right reader"});
    dlgquerytessory dialog;
    ask(dialog, QStringLiteral("Gone reader"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.devices()->isEnabled(); }, 3000));
    // An unknown current name must not fall back to the first entry, or OK could write a reader
    // nobody picked.
    EXPECT_EQ(dialog.devices()->selectedItems().size(), 0);
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_TRUE(dialog.okButton()->toolTip().contains("Select a device in the list"))
        << dialog.okButton()->toolTip().toStdString();
    QListWidget* list = dialog.devices();
    // Sent to the viewport, since visualItemRect() returns viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    dialog.cancelButton()->click();
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
}

TEST_F(DeviceQueryTest, ARefusedConnectionSaysWhichServerFailedAndStaysOpen)
{
    const quint16 port = server.port();
    server.refuse();
    dlgquerytessory dialog;
    dialog.start(QStringLiteral("127.0.0.1"), port, [&](const QString& n) { written << n; }, {});
    // Checked before the event loop runs again, so start() itself must set this text.
    EXPECT_EQ(dialog.status(),
              QStringLiteral("Connecting to Tessory on 127.0.0.1:%1...").arg(port));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.status().startsWith("Query of"); }, 3000));
    EXPECT_TRUE(dialog.status().startsWith("Query of 127.0.0.1 failed : "));
    // Only requires that some reason follows the prefix, as its wording may vary by platform.
    EXPECT_GT(dialog.status().size(), QStringLiteral("Query of 127.0.0.1 failed : ").size());
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(DeviceQueryTest, TheOptionsDialogsQueryShowsTheDialogOverItsOwner)
{
    server.setDevices({"Left reader"});
    QWidget owner;
    QWidget* shownOver = nullptr;
    // chooseDevice() blocks until its dialog closes, so this timer plays the user from inside the
    // modal event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* dialog = qobject_cast<dlgquerytessory*>(QApplication::activeModalWidget());
        // Ticks are skipped until the names have loaded and the current one is selected, which is
        // what enables OK.
        if (!dialog || !dialog->okButton()->isEnabled())
            return;
        shownOver = dialog->parentWidget();
        dialog->okButton()->click();
    });
    // Must be running before chooseDevice(), which would otherwise wait for a click that never
    // comes.
    poll.start(5);
    const std::optional<QString> chosen = dlgquerytessory::chooseDevice(
        &owner, QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("Left reader"));
    EXPECT_EQ(chosen, QStringLiteral("Left reader"));
    EXPECT_EQ(shownOver, &owner);
}

} // namespace
