// Printer settings per report, computer and user.
#include "reports/ui/cPrinterSettings.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/RoutinesKeyboard.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/report/Report.h"
#include "reports/ui/ReportPrinter.h"

#include <QPrinterInfo>

namespace {

// Stored rows hold a visible mark in place of an empty text. apply() turns the "?" of a device
// name back into an empty one.
QString orUnknown(const QString& text, const QString& unknown)
{
    return text.isEmpty() ? unknown : text;
}

} // namespace

void cPrinterSettings::initialize(const QString& reportKey, const QString& userKey,
                                  const QString& hostName)
{
    m_reportk = reportKey;
    m_userk = userKey;
    m_host = hostName;
    // Cleared before the query, so that an object used again for a report without a stored row
    // does not apply the settings of the previous one. The fields keep their old values in that
    // case and count for nothing while this is false.
    isValid = false;
    const auto row = DBCalls::gConn().openNative(
        QStringLiteral("select * from printersettings where reportk = ? and hostname = ? and "
                       "userk = ?"),
        {reportKey, hostName, userKey});
    if (row->eof())
        return;
    DriverName = row->textOr(QStringLiteral("drivername"), QString());
    DeviceName = row->textOr(QStringLiteral("devicename"), QString());
    port = row->textOr(QStringLiteral("port"), QString());
    PaperOrientation = long(row->longValue(QStringLiteral("orientation")));
    PaperSize = long(row->longValue(QStringLiteral("size")));
    PaperSource = long(row->longValue(QStringLiteral("source")));
    PrinterDuplex = long(row->longValue(QStringLiteral("duplex")));
    isValid = true;
}

void cPrinterSettings::apply(Report::Report& report) const
{
    if (!isValid)
        return;
    // "?" stands for no named printer and becomes the empty name, which the page setup reads as
    // the system default. An empty name skips the check below, as there is no printer to look for.
    const QString printer = DeviceName == u"?" ? QString() : DeviceName;
    if (!printer.isEmpty() && !ReportPrinter::exists(printer))
        return; // gone from this computer: the template's printer stays
    Report::PageSetup& page = report.pageSetup();
    page.printer = printer;
    page.orientation = QPageLayout::Orientation(PaperOrientation);
    page.paper = QPageSize::PageSizeId(PaperSize);
    page.paperSource = int(PaperSource);
    page.duplex = int(PrinterDuplex);
}

// Puts the page into the form takeFrom() stores, with "?" for no printer and "0" as the port, and
// compares field by field. Right after takeFrom(page) the answer is therefore false, and changing
// just the paper makes it true. A change to what takeFrom() stores has to be repeated here.
bool cPrinterSettings::differs(const Report::PageSetup& page) const
{
    return orUnknown(ReportPrinter::driverName(page.printer), QStringLiteral("?")) != DriverName ||
           orUnknown(page.printer, QStringLiteral("?")) != DeviceName ||
           QStringLiteral("0") != port || long(page.orientation) != PaperOrientation ||
           long(page.paper) != PaperSize || long(page.paperSource) != PaperSource ||
           long(page.duplex) != PrinterDuplex;
}

// Leaves isValid alone on purpose of its callers: changePrinterSettings uses this both for a mere
// starting point to compare with and for settings the user has confirmed, and sets the flag itself
// in the second case.
void cPrinterSettings::takeFrom(const Report::PageSetup& page)
{
    DriverName = ReportPrinter::driverName(page.printer);
    DeviceName = orUnknown(page.printer, QStringLiteral("?"));
    port = QStringLiteral("0");
    PaperOrientation = long(page.orientation);
    PaperSize = long(page.paper);
    PaperSource = long(page.paperSource);
    PrinterDuplex = long(page.duplex);
}

// Without force the dialog appears only while Shift is held. The report's page setup is edited in
// place, so on return it already holds the accepted choice, whether or not that was saved as the
// default.
cPrinterSettings::Result cPrinterSettings::changePrinterSettings(QWidget* owner,
                                                                 Report::Report& report, bool force,
                                                                 bool* cancelled)
{
    Q_UNUSED(owner); // the dialog layer owns its dialogs by the active window
    if (cancelled)
        *cancelled = false;
    if (!force && !Routines::shiftdown())
        return NotShown;
    Report::PageSetup& page = report.pageSetup();
    // Copied before apply() changes the page, so cancelling undoes the stored settings as well as
    // anything chosen in the dialog.
    const Report::PageSetup atStart = page;
    // The dialog starts from what the report will print with: the settings held, else the
    // template's printer; what it is compared with afterwards is that same starting point.
    apply(report);
    if (!isValid)
        takeFrom(page);
    // Filled in after the starting point was taken, which still holds "?". Accepting the dialog
    // with the default printer now named therefore counts as a change, and the question about
    // saving is asked.
    if (page.printer.isEmpty())
        page.printer = QPrinterInfo::defaultPrinterName();
    for (;;) {
        const auto choice = Dialogs::provider().printerSetup(ReportPrinter::choiceOf(page));
        if (!choice) {
            if (cancelled)
                *cancelled = true;
            page = atStart;
            return Unchanged;
        }
        ReportPrinter::applyChoice(*choice, page);
        // The choice equals the settings held, so there is nothing to save. Unlike a cancel, this
        // leaves the page as the dialog returned it.
        if (!differs(page))
            return Unchanged;
        const Dialogs::Button answer = Dialogs::ask(
            {QStringLiteral("Set default printer"),
             QStringLiteral("Do you wish to save these new printer settings as the default for "
                            "this report? This will only take effect when you run this report on "
                            "this computer."),
             Dialogs::Icon::Question, Dialogs::Yes | Dialogs::No, Dialogs::Yes});
        // No printer chosen: the dialog comes again on the system's default printer, unless
        // this computer has none, where going round again would never end.
        const QString fallback = QPrinterInfo::defaultPrinterName();
        if (page.printer.isEmpty() && !fallback.isEmpty()) {
            page.printer = fallback;
            continue;
        }
        // Held after either answer, so a later apply() on this object uses the new settings even
        // if the user said No. Yes additionally writes them to the table for later runs.
        takeFrom(page);
        isValid = true;
        if (answer == Dialogs::Yes) {
            save();
            return StoredDefault;
        }
        return ThisTimeOnly;
    }
}

void cPrinterSettings::save()
{
    Db::Connection& conn = DBCalls::gConn();
    // The order matches the column lists of both statements below. The update binds these seven
    // values and then the three of the identity, the insert binds the identity first; moving an
    // entry here means changing both texts.
    const QVariantList values{DriverName,
                              DeviceName,
                              port,
                              qint64(PaperOrientation),
                              qint64(PaperSize),
                              qint64(PaperSource),
                              qint64(PrinterDuplex)};
    const QVariantList identity{m_reportk, m_host, m_userk};
    // The update is tried first, and a count of 0 means there is no row yet for this report,
    // computer and user, so one is inserted. Saving again then changes that row instead of adding
    // a second.
    const qint64 changed = conn.execNative(
        QStringLiteral("update printersettings set drivername = ?, devicename = ?, port = ?, "
                       "orientation = ?, size = ?, source = ?, duplex = ? where reportk = ? and "
                       "hostname = ? and userk = ?"),
        values + identity);
    if (changed == 0)
        conn.execNative(QStringLiteral("insert into printersettings (reportk, hostname, userk, "
                                       "drivername, devicename, port, orientation, size, source, "
                                       "duplex) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        identity + values);
}
