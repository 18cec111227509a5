// The till's cash drawer on a pseudo-terminal standing in for its serial cable: the drawer row
// it reads, the line settings it opens the port with, the ten zeros it sends, and what it says
// when there is no drawer or the port cannot be used.
#include "core/CashDrawer.h"

#include "core/SettingsStore.h"
#include "core/ui/StartupHooks.h"
#include "devices/pos.h"
#include "devices/ui/DevicesWindows.h"
#include "tests/devices/DevicesRegistration.h"
#include "tests/support/SchemaTest.h"

#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The far end of a serial cable: what the program writes to the device arrives here. The
// device end is held open too, so that the line stays up when the program closes it.
class DrawerTerminal
{
public:
    // A step that fails leaves m_held at -1, so ready() answers false and SetUp() stops the test.
    // The device end can be opened only after grantpt() and unlockpt() have succeeded, so
    // ptsname() and the second open come last.
    DrawerTerminal()
    {
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        m_device = QString::fromLocal8Bit(ptsname(m_master));
        m_held = ::open(m_device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    }
    ~DrawerTerminal()
    {
        if (m_held >= 0)
            ::close(m_held);
        if (m_master >= 0)
            ::close(m_master);
    }
    bool ready() const { return m_held >= 0; }
    const QString& device() const { return m_device; }

    // What the program has sent: a mark sent from this end after it arrives behind all of it.
    QByteArray received()
    {
        // The mark goes in at the device end, as the program's own bytes do, so it queues up
        // behind them. With nothing sent it arrives alone, and the answer is empty without waiting
        // for a timeout.
        if (::write(m_held, "|", 1) != 1)
            return "(no mark)";
        QByteArray bytes;
        pollfd fd{m_master, POLLIN, 0};
        // One read may bring a part of what was sent, so the pieces are gathered until the mark
        // ends them. The 5000 ms limit each wait, not the whole loop.
        while (!bytes.endsWith('|') && ::poll(&fd, 1, 5000) > 0 && (fd.revents & POLLIN)) {
            char buffer[64];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            bytes.append(buffer, n);
        }
        if (!bytes.endsWith('|'))
            return "(mark lost)";
        bytes.chop(1);
        return bytes;
    }

    // How many descriptors of this process have the device open.
    int openedHere() const
    {
        // The links in /proc/self/fd lead to resolved paths, so the device's path is resolved too
        // before the two are compared. QDir::System is the filter that lets device files through.
        const QString target = QFileInfo(m_device).canonicalFilePath();
        int count = 0;
        for (const QFileInfo& fd :
             QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System))
            count += fd.symLinkTarget() == target ? 1 : 0;
        return count;
    }

private:
    // -1 stands for not open; the destructor closes just the ends that were opened.
    int m_master = -1;
    int m_held = -1;
    QString m_device;
};

class CashDrawerTest : public SchemaTest
{
public:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // A failed ASSERT in SetUp() makes googletest skip the test body, so no drawer test runs
        // without its terminal.
        ASSERT_TRUE(terminal.ready()) << "no pseudo-terminal";
        pointComPortAt(3, terminal.device());
    }

    static void pointComPortAt(int port, const QString& device)
    {
        SettingsStore::open()->setValue(QStringLiteral("Cash Drawer/COM%1").arg(port), device);
    }

    // The key counts on from the rows present: HQ.1, then HQ.2. The values are QVariants so that a
    // case can leave one out or store text where a number belongs, such as "COM3" for the port.
    void addDevice(const QVariant& port, const QVariant& speed, const QVariant& params,
                   bool enabled = true, bool cashdraw = true, const QVariant& deleted = {})
    {
        db().execNative("INSERT INTO inputdevices (db, k, name, enabled, port, speed, params, "
                        "cashdraw, deleted) VALUES ('HQ', 'HQ.' || (SELECT count(*) + 1 FROM "
                        "inputdevices), 'Till', ?, ?, ?, ?, ?, ?)",
                        {enabled, port, speed, params, cashdraw, deleted});
    }

    // The whole list is compared where a dialog is expected, so that a second, unexpected dialog
    // fails the test too.
    QStringList titles()
    {
        QStringList seen;
        for (const Dialogs::Message& m : dialogs().messages())
            seen << m.title;
        return seen;
    }

    DrawerTerminal terminal;
};

// Ten characters '0', not ten zero bytes.
const QByteArray TenZeros("0000000000");

TEST_F(CashDrawerTest, TheDrawerOnPortThreeGetsTenZerosAndThePortIsClosedAfterwards)
{
    // The speed and the params are joined with a comma: "9600" and "n,8,1" become "9600,n,8,1".
    addDevice(3, "9600", "n,8,1");
    pos::loadCashDrawer();
    EXPECT_EQ(pos::gDrawerPort(), 3);
    EXPECT_EQ(pos::gDrawerSettings(), "9600,n,8,1");
    EXPECT_EQ(pos::gDrawerCode(), "0000000000");

    // The one descriptor counted is the terminal's own m_held. The same count after the drawer was
    // opened shows that the program has closed its own.
    ASSERT_EQ(terminal.openedHere(), 1);
    pos::openCashDrawer();
    EXPECT_TRUE(dialogs().messages().isEmpty()) << titles().join(", ").toStdString();
    EXPECT_EQ(terminal.received(), TenZeros);
    EXPECT_EQ(terminal.openedHere(), 1) << "the drawer's port was left open";

    // A second sale opens it again.
    pos::openCashDrawer();
    EXPECT_EQ(terminal.received(), TenZeros);
}

TEST_F(CashDrawerTest, EveryStopBitCountAndMarkOrSpaceParityOpensTheDrawer)
{
    // A pseudo-terminal refuses other data sizes and even or odd parity, which the reading of
    // the settings below shows.
    const char* params[] = {"n,8,1", "n,8,1.5", "N,8,2", "m,8,1", "s,8,2"};
    addDevice(3, "2400", "n,8,1");
    for (const char* text : params) {
        SCOPED_TRACE(text);
        db().execNative("UPDATE inputdevices SET params = ?", {QLatin1String(text)});
        // Nothing loads the row anew after the UPDATE, so opening has to cope with the changed
        // params by itself.
        pos::openCashDrawer();
        EXPECT_TRUE(dialogs().messages().isEmpty()) << titles().join(", ").toStdString();
        EXPECT_EQ(terminal.received(), TenZeros);
        dialogs().clear();
    }
}

TEST_F(CashDrawerTest, SettingsTextsAreReadAsSpeedParityDataBitsAndStopBits)
{
    using P = QSerialPort;
    // The accepted texts cover each parity letter, 5 to 8 data bits and the three stop bit counts,
    // with a capital letter and blanks around a field. The refused ones have one bad field each or
    // the wrong number of fields; std::nullopt stands for a text that is refused as a whole.
    struct Case
    {
        const char* text;
        std::optional<pos::LineSettings> line;
    } cases[] = {
        {"9600,n,8,1", pos::LineSettings{9600, P::NoParity, P::Data8, P::OneStop}},
        {"1200,E,7,2", pos::LineSettings{1200, P::EvenParity, P::Data7, P::TwoStop}},
        {"19200, o ,5,1.5", pos::LineSettings{19200, P::OddParity, P::Data5, P::OneAndHalfStop}},
        {"300,m,6,1", pos::LineSettings{300, P::MarkParity, P::Data6, P::OneStop}},
        {"4800,s,8,2", pos::LineSettings{4800, P::SpaceParity, P::Data8, P::TwoStop}},
        {"9600,x,8,1", std::nullopt},
        {"9600,n,9,1", std::nullopt},
        {"9600,n,4,1", std::nullopt},
        {"9600,n,8,3", std::nullopt},
        {"fast,n,8,1", std::nullopt},
        {"0,n,8,1", std::nullopt},
        {"9600,n,8", std::nullopt},
        {"9600,n,8,1,1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pos::parseSettings(QLatin1String(c.text)), c.line);
    }
}

TEST_F(CashDrawerTest, WhichRowIsTheDrawerAndWhatIsSaidWithoutOne)
{
    // A port of -1 means that no row was taken as the drawer, and an empty title that the drawer
    // opens. In the last case the row is taken, with port 3, but "9600,n,8" has three fields
    // instead of four, so the failure comes at opening and not at loading.
    struct Case
    {
        const char* what;
        std::function<void(CashDrawerTest&)> rows;
        int port;
        QString title;
    } cases[] = {
        {"two enabled drawers: the first",
         [](CashDrawerTest& t) {
             t.addDevice(3, "9600", "n,8,1");
             t.addDevice(5, "1200", "e,7,2");
         },
         3, ""},
        {"a disabled drawer", [](CashDrawerTest& t) { t.addDevice(3, "9600", "n,8,1", false); }, -1,
         "No Cashdrawer"},
        {"a deleted drawer",
         [](CashDrawerTest& t) { t.addDevice(3, "9600", "n,8,1", true, true, 45000); }, -1,
         "No Cashdrawer"},
        {"a scanner, not a drawer",
         [](CashDrawerTest& t) { t.addDevice(3, "9600", "n,8,1", true, false); }, -1,
         "No Cashdrawer"},
        {"a drawer without a port", [](CashDrawerTest& t) { t.addDevice({}, "9600", "n,8,1"); }, -1,
         "No Cashdrawer"},
        {"a drawer whose port is not a number",
         [](CashDrawerTest& t) { t.addDevice("COM3", "9600", "n,8,1"); }, -1, "No Cashdrawer"},
        {"a drawer without parameters", [](CashDrawerTest& t) { t.addDevice(3, "9600", {}); }, -1,
         "No Cashdrawer"},
        {"a drawer with parameters that cannot be read",
         [](CashDrawerTest& t) { t.addDevice(3, "9600", "n,8"); }, 3,
         QStringLiteral("Cashdrawer Error %1").arg(QSerialPort::UnsupportedOperationError)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied first, so that a drawer of the case before cannot answer for this one.
        db().execNative("DELETE FROM inputdevices");
        c.rows(*this);
        // Loading at login never fails on the row.
        EXPECT_NO_THROW(pos::loadCashDrawer());
        EXPECT_EQ(pos::gDrawerPort(), c.port);
        pos::openCashDrawer();
        const QByteArray sent = terminal.received();
        if (c.title.isEmpty()) {
            EXPECT_EQ(sent, TenZeros);
            EXPECT_EQ(pos::gDrawerSettings(), "9600,n,8,1");
            EXPECT_TRUE(dialogs().messages().isEmpty());
        } else {
            EXPECT_EQ(sent, QByteArray()) << "sent although it failed";
            // An ASSERT, because first() on the next line needs a message to be there.
            ASSERT_EQ(titles(), QStringList{c.title});
            EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Critical);
        }
        dialogs().clear();
    }
}

TEST_F(CashDrawerTest, NoDrawerAndAMissingDeviceSayWhatIsWrong)
{
    pos::openCashDrawer();
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, "No Cashdrawer");
    EXPECT_EQ(dialogs().messages().first().text,
              "There is no cashdraw currently configured and enabled for this PC.");
    dialogs().clear();

    addDevice(7, "9600", "n,8,1");
    // Port 7 is led to a path where no file exists, so the opening itself fails although the row
    // is in order.
    pointComPortAt(7, homeFile("no-such-adapter"));
    pos::openCashDrawer();
    ASSERT_EQ(dialogs().messages().size(), 1);
    // 1 is the value of QSerialPort::DeviceNotFoundError.
    EXPECT_EQ(dialogs().messages().first().title, "Cashdrawer Error 1");
    EXPECT_EQ(dialogs().messages().first().text,
              "The error No such file or directory occured while attempting to open the "
              "cashdrawer. Please check settings and cashdrawer connection.");
}

TEST_F(CashDrawerTest, TheProgramsDrawerButtonAndLoginReachTheDrawer)
{
    Devices::registerWindows();
    addDevice(3, "9600", "n,8,1");
    // From here the drawer is reached through the core's hook and CashDrawer rather than through
    // pos, once the registration has been made.
    StartupHooks::hooks().loadCashDrawer();
    EXPECT_EQ(pos::gDrawerPort(), 3);
    const bool offered = CashDrawer::available();
    CashDrawer::open();
    const QByteArray sent = terminal.received();
    forgetDevicesRegistration();
    EXPECT_TRUE(offered);
    EXPECT_EQ(sent, TenZeros);
}

TEST_F(CashDrawerTest, ComPortsAreTheSerialDevicesUnlessTheSettingsNameAnother)
{
    // Windows counts COM ports from 1 and Linux its serial devices from 0, so COM1 is ttyS0 and
    // COM4 is ttyS3. COM3 would be ttyS2, but SetUp() has named the terminal for it in the
    // settings.
    EXPECT_EQ(pos::devicePath(1), "/dev/ttyS0");
    EXPECT_EQ(pos::devicePath(4), "/dev/ttyS3");
    EXPECT_EQ(pos::devicePath(3), terminal.device());
}

} // namespace
