/*
 * Asks a scan server for its attached devices over a socket and lets the user pick one by name.
 * start opens the connection, tcp_Connect sends the query, and tcp_DataArrival cuts the reply into
 * lines for takeLine, which fills the list. The list and OK stay closed to the user until as many
 * names have come as the server announced. OK then hands the selected name to the target and
 * closes the dialog. The steps after start are driven by socket signals, so they need a running
 * event loop, which getusb provides through exec.
 */
#include "devices/ui/dlgquerytessory.h"

#include "core/RoutinesUtil.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/WindowKinds.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QVBoxLayout>

dlgquerytessory::dlgquerytessory(QWidget* owner) : QDialog(owner)
{
    WindowKinds::mark(this, DeviceQueryKind);
    setWindowTitle(QStringLiteral("Select Tessory Scanner"));
    lblDevice = new QLabel(QStringLiteral("Select Device:"), this);
    lblDevice->setObjectName(QStringLiteral("lblDevice"));
    lstdev = new QListWidget(this);
    lstdev->setObjectName(QStringLiteral("lstdev"));
    // Opened by takeLine once the names are complete, so no choice is made from a partial list.
    lstdev->setEnabled(false);
    lblStatus = new QLabel(QStringLiteral("Connecting to Host..."), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    // m_loaded is still false, so OK starts out refused with the loading message.
    setbuttons();
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    tcp = new QTcpSocket(this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblStatus, 1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblDevice);
    layout->addWidget(lstdev, 1);
    layout->addLayout(buttons);

    connect(tcp, &QTcpSocket::connected, this,
            [this] { EventGuard::run([this] { tcp_Connect(); }); });
    connect(tcp, &QTcpSocket::readyRead, this,
            [this] { EventGuard::run([this] { tcp_DataArrival(); }); });
    connect(tcp, &QTcpSocket::errorOccurred, this,
            [this] { EventGuard::run([this] { tcp_Error(); }); });
    connect(lstdev, &QListWidget::itemSelectionChanged, this,
            [this] { EventGuard::run([this] { setbuttons(); }); });
    connect(lstdev, &QListWidget::itemDoubleClicked, this, [this] {
        // A double click counts as OK, but only under the conditions setbuttons has set for the
        // button.
        if (OKButton->isEnabled())
            EventGuard::run([this] { OKButton_Click(); });
    });
    connect(OKButton, &QPushButton::clicked, this,
            [this] { EventGuard::run([this] { OKButton_Click(); }); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Closing ends the query's connection.
    connect(this, &QDialog::finished, tcp, &QTcpSocket::abort);
}

dlgquerytessory::~dlgquerytessory() = default;

void dlgquerytessory::getusb(QWidget* owner, const QString& host, int port, const Target& target,
                             const QString& current)
{
    dlgquerytessory dialog(owner);
    // Only begins the connection; its signals are handled in the event loop of exec() below. The
    // dialog is local, so its socket goes with it on return.
    dialog.start(host, port, target, current);
    dialog.exec();
}

std::optional<QString> dlgquerytessory::chooseDevice(QWidget* owner, const QString& host, int port,
                                                     const QString& current)
{
    std::optional<QString> chosen;
    // The lambda may hold a reference to the local because getusb returns only after the dialog
    // has closed. Cancel never calls it, so the result stays empty, which differs from a chosen
    // name that is itself empty.
    getusb(
        owner, host, port, [&](const QString& name) { chosen = name; }, current);
    return chosen;
}

void dlgquerytessory::start(const QString& host, int port, const Target& target,
                            const QString& current)
{
    // Stored before connecting, since the handlers use them later: the host for the error text,
    // the current name for the preselection.
    m_host = host;
    m_port = port;
    m_target = target;
    m_current = current;
    lblStatus->setText(QStringLiteral("Connecting to Tessory on %1:%2...").arg(host).arg(port));
    tcp->connectToHost(host, quint16(port));
}

QString dlgquerytessory::status() const
{
    return lblStatus->text();
}

void dlgquerytessory::tcp_Connect()
{
    lblStatus->setText(QStringLiteral("Connected. Sending USB device query..."));
    tcp->write("enumFingers\r");
}

void dlgquerytessory::tcp_DataArrival()
{
    lblStatus->setText(QStringLiteral("Retrieving Devices..."));
    // The decoder is a member because a UTF-8 character may be split between two arrivals: its
    // first bytes are held back and completed by the next read.
    QString data = m_decoder.decode(tcp->readAll());
    while (!data.isEmpty()) {
        // The loop ends once takeline has used up data. m_carry lives on between arrivals, so a
        // line that comes in two pieces can be joined.
        const QString line = Routines::takeline(data, m_carry);
        if (!line.isEmpty())
            takeLine(line);
    }
}

void dlgquerytessory::takeLine(const QString& line)
{
    // "count|3" announces three names and "device|Reader 1" brings one. Fields after the second
    // are ignored, as are lines with another first field.
    const QStringList fields = line.split(QLatin1Char('|'));
    // A reply without its value says nothing.
    if (fields.size() < 2)
        return;
    if (fields[0] == QLatin1String("count")) {
        static const QRegularExpression leadingNumber(QStringLiteral("^\\d+"));
        const QRegularExpressionMatch number = leadingNumber.match(fields[1]);
        // Only the leading digits count: "3 found" gives 3, while "none" gives 0.
        m_count = number.hasMatch() ? number.captured().toInt() : 0;
        return;
    }
    if (fields[0] != QLatin1String("device"))
        return;
    lstdev->addItem(fields[1]);
    const int names = lstdev->count();
    // After "count|3" the first two names return here and the third opens the list. Without a
    // count m_count is 0, so the first name already opens it.
    if (names < m_count)
        return;
    // More names than announced are counted as they came.
    const int loaded = std::max(m_count, names);
    // Runs again for each name beyond the count: a fourth after "count|3" changes the text to "4
    // Devices Loaded".
    lblStatus->setText(loaded >= 2 ? QStringLiteral("%1 Devices Loaded").arg(loaded)
                                   : QStringLiteral("1 Device Loaded"));
    m_loaded = true;
    lstdev->setEnabled(true);
    const QList<QListWidgetItem*> current = lstdev->findItems(m_current, Qt::MatchExactly);
    // Preselects the name the cell holds now, unless an item is already current, so that a late
    // name does not move the user's choice.
    if (!current.isEmpty() && !lstdev->currentItem())
        lstdev->setCurrentItem(current.first());
    // Needed even when nothing was preselected: no selection signal comes then, and the reason for
    // refusing OK changes from loading to selecting.
    setbuttons();
}

void dlgquerytessory::tcp_Error()
{
    // Changes the text only. Names already loaded stay selectable, for example when the server
    // closes the connection after its reply.
    lblStatus->setText(QStringLiteral("Query of %1 failed : %2").arg(m_host, tcp->errorString()));
}

void dlgquerytessory::setbuttons()
{
    // The reasons are tested in order, loading before selection; the empty text at the end means
    // nothing stands against OK.
    Routines::allowCommand(*OKButton, !m_loaded
                                          ? QStringLiteral("The device list is still loading.")
                                      : lstdev->selectedItems().isEmpty()
                                          ? QStringLiteral("Select a device in the list.")
                                          : QString());
}

void dlgquerytessory::OKButton_Click()
{
    const QList<QListWidgetItem*> chosen = lstdev->selectedItems();
    if (chosen.isEmpty())
        return;
    // The target is written before accept(), so the name is in place when exec() returns to the
    // caller. If the target raises, accept() is not reached and the dialog stays open.
    if (m_target)
        m_target(chosen.first()->text());
    accept();
}
