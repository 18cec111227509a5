/*
 * Opens the till's drawer by writing a short text to a serial port. openCashDrawer drives it all:
 * loadCashDrawer copies the database row into the session's DrawerState, parseSettings turns the
 * joined settings into line parameters, and devicePath turns the port number into a device to
 * open, write and close. Settings that cannot be read and errors of the port end in a dialog, not
 * in a return value. The gDrawer functions show what the last load left.
 */
#include "devices/pos.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/SettingsStore.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace pos {
namespace {

// The port decides whether there is a drawer; the other two count only while it is not -1, as a
// load that finds no usable row leaves them as they were.
struct DrawerState
{
    int port = -1;
    QString settings;
    QString code;
};

DrawerState& drawer()
{
    return Session::current().part<DrawerState>();
}

// A write to a drawer that does not take it (a cable pulled) must not hold the till for long.
constexpr int DrawerWriteWaitMs = 3000;

// Read as text, so a number and a text column both do: " 3 " gives 3, while null, "COM3" and "0"
// give nothing. Ports start at 1 because devicePath subtracts one.
std::optional<int> drawerPortOf(const QVariant& value)
{
    bool ok = false;
    const int port = value.toString().trimmed().toInt(&ok);
    if (!ok || port < 1)
        return std::nullopt;
    return port;
}

void reportDrawerError(int number, const QString& description)
{
    Dialogs::ask({QStringLiteral("Cashdrawer Error %1").arg(number),
                  QStringLiteral("The error ") + description +
                      QStringLiteral(" occured while attempting to open the cashdrawer. Please "
                                     "check settings and cashdrawer connection."),
                  Dialogs::Icon::Critical, Dialogs::Ok});
}

bool applyLine(QSerialPort& port, const LineSettings& line)
{
    // Serial ports here send one or two stop bits; two satisfy a receiver that waits for one
    // and a half, as the extra stop time is only idle line.
    const QSerialPort::StopBits stopBits =
        line.stopBits == QSerialPort::OneAndHalfStop ? QSerialPort::TwoStop : line.stopBits;
    // The chain stops at the first setting the port refuses, so the error openCashDrawer then
    // shows is that setting's.
    return port.setBaudRate(line.speed) && port.setParity(line.parity) &&
           port.setDataBits(line.dataBits) && port.setStopBits(stopBits) &&
           port.setFlowControl(QSerialPort::NoFlowControl);
}

} // namespace

int gDrawerPort()
{
    return drawer().port;
}

QString gDrawerSettings()
{
    return drawer().settings;
}

QString gDrawerCode()
{
    return drawer().code;
}

void loadCashDrawer()
{
    DrawerState& state = drawer();
    // Reset before the query, so that an early return or a database error leaves no drawer instead
    // of the previous one.
    state.port = -1;
    auto rs = DBCalls::gConn().openRecordset(QStringLiteral(
        "select * from inputdevices where deleted is null and cashdraw and enabled"));
    if (rs->eof())
        return;
    const QString device = rs->text(QStringLiteral("k"));
    const std::optional<int> port = drawerPortOf(rs->value(QStringLiteral("port")));
    if (!port || rs->isNull(QStringLiteral("speed")) || rs->isNull(QStringLiteral("params"))) {
        qCWarning(lcDevices).noquote()
            << "the cash drawer" << device
            << "has no usable port, speed or parameters; no drawer is used";
        return;
    }
    state.port = *port;
    // A speed of 9600 and params of "n,8,1" give "9600,n,8,1", the four parts parseSettings
    // expects. Whether they are valid is found out when the drawer is opened.
    state.settings =
        rs->text(QStringLiteral("speed")) + QLatin1Char(',') + rs->text(QStringLiteral("params"));
    state.code = QStringLiteral("0000000000");
}

void openCashDrawer()
{
    // Loaded at each opening, so a changed row counts without a new session.
    loadCashDrawer();
    const DrawerState& state = drawer();
    if (state.port < 0) {
        Dialogs::ask(
            {QStringLiteral("No Cashdrawer"),
             QStringLiteral("There is no cashdraw currently configured and enabled for this PC."),
             Dialogs::Icon::Critical, Dialogs::Ok});
        return;
    }
    const std::optional<LineSettings> line = parseSettings(state.settings);
    if (!line) {
        reportDrawerError(QSerialPort::UnsupportedOperationError,
                          QStringLiteral("\"%1\" (the settings are a speed, a parity of n, e, o, "
                                         "m or s, 5 to 8 data bits and 1, 1.5 or 2 stop bits)")
                              .arg(state.settings));
        return;
    }
    QSerialPort port;
    port.setPortName(devicePath(state.port));
    // The error is read before closing, because closing a QIODevice resets its error string. A
    // port that never opened is not closed.
    const auto failed = [&port] {
        reportDrawerError(port.error(), port.errorString());
        if (port.isOpen())
            port.close();
    };
    if (!port.open(QIODevice::WriteOnly) || !applyLine(port, *line))
        return failed();
    const QByteArray code = state.code.toLatin1();
    if (port.write(code) != code.size())
        return failed();
    // write has only put the bytes into the port's buffer, and no event loop runs here to send
    // them, so they are waited for before the port is closed. The time limit holds for each wait,
    // not for the whole text.
    while (port.bytesToWrite() > 0) {
        if (!port.waitForBytesWritten(DrawerWriteWaitMs))
            return failed();
    }
    port.close();
}

// Blanks around a part and the parity's case do not matter: "9600, N, 8, 1" is accepted. Empty
// parts are kept by the split, so "9600,,8,1" passes the count and fails at the parity, while
// "9600,n,8" fails the count.
std::optional<LineSettings> parseSettings(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    LineSettings line;
    bool ok = false;
    line.speed = parts[0].trimmed().toInt(&ok);
    if (!ok || line.speed <= 0)
        return std::nullopt;

    const QString parity = parts[1].trimmed().toLower();
    if (parity == QLatin1String("n"))
        line.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("e"))
        line.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("o"))
        line.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("m"))
        line.parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("s"))
        line.parity = QSerialPort::SpaceParity;
    else
        return std::nullopt;

    const int dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || dataBits < 5 || dataBits > 8)
        return std::nullopt;
    // The enum's values are the bit counts themselves, so the cast holds for the 5 to 8 let
    // through above.
    line.dataBits = QSerialPort::DataBits(dataBits);

    const QString stopBits = parts[3].trimmed();
    if (stopBits == QLatin1String("1"))
        line.stopBits = QSerialPort::OneStop;
    else if (stopBits == QLatin1String("1.5"))
        line.stopBits = QSerialPort::OneAndHalfStop;
    else if (stopBits == QLatin1String("2"))
        line.stopBits = QSerialPort::TwoStop;
    else
        return std::nullopt;
    return line;
}

QString devicePath(int port)
{
    const QString named =
        SettingsStore::open()->value(QStringLiteral("Cash Drawer/COM%1").arg(port)).toString();
    // A missing setting reads as empty too: without a "Cash Drawer/COM3" entry, port 3 becomes
    // /dev/ttyS2.
    if (!named.isEmpty())
        return named;
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

} // namespace pos
