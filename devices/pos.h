// The till's cash drawer: a serial device that opens when it receives "0000000000". Its row
// in inputdevices (a serial device marked cashdraw) gives the port number, the speed and the
// line parameters. COM port n is /dev/ttyS<n-1> unless the setting "Cash Drawer/COM<n>" names
// another device, such as a USB serial adapter.
#pragma once

#include <QSerialPort>
#include <QString>
#include <optional>

namespace pos {

// The drawer of the session: its port, -1 when there is none; its settings "speed,params";
// the text that opens it.
int gDrawerPort();
QString gDrawerSettings();
QString gDrawerCode();

// Reads the first enabled, live drawer row. A row without a usable port, speed or parameters
// counts as no drawer and is logged; a database error reaches the caller.
void loadCashDrawer();

// Reads the drawer again and sends it the opening text; says "No Cashdrawer" when there is
// none, and names the serial port's error when it cannot be opened or written.
void openCashDrawer();

// The line of a settings text "speed,parity,data bits,stop bits": parity n, e, o, m or s,
// 5 to 8 data bits, 1, 1.5 or 2 stop bits. Nothing when the text is not of that form.
struct LineSettings
{
    qint32 speed = 0;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    bool operator==(const LineSettings&) const = default;
};
std::optional<LineSettings> parseSettings(const QString& text);

// The device of COM port `port`.
QString devicePath(int port);

} // namespace pos
