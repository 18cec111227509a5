// The printer a report remembers for one computer and one user (table printersettings), put on
// the report before it is shown or printed, and changed through the printer set-up dialog.
//
// Stored codes are Qt's own values:
//   orientation  QPageLayout::Orientation   0 portrait, 1 landscape
//   size         QPageSize::PageSizeId       0 A4, 2 Letter, 3 Legal, 4 Executive, 5 A0, ...
//   source       QPrinter::PaperSource       0 only one, 1 lower, 2 middle, 3 manual, 6 auto, ...
//   duplex       QPrinter::DuplexMode        0 none, 1 auto, 2 long side, 3 short side
// devicename is the printer's name (a PDF file's path for the file printer), drivername its
// make and model ("cups" when it gives none, "pdf" for a file), port always "0"; "?" stands for
// no printer. A stored printer that has gone from the computer leaves the template's printer.
#pragma once

#include <QString>

class QWidget;

namespace Report {
class Report;
struct PageSetup;
} // namespace Report

class cPrinterSettings
{
public:
    enum Result
    {
        Unchanged = 0,     // the dialog was cancelled, or accepted without a change
        StoredDefault = 1, // changed and stored for this report, computer and user
        ThisTimeOnly = 2,  // changed for this use only
        NotShown = 3       // no force and no Shift: nothing was shown
    };

    bool isValid = false;
    QString DriverName;
    QString DeviceName;
    QString port;
    long PaperOrientation = 0;
    long PaperSize = 0;
    long PaperSource = 6;
    long PrinterDuplex = 0;

    // Puts the stored printer and paper on the report when settings are held and the printer
    // still exists; otherwise the report keeps its template's printer. The caller refreshes
    // what shows the report.
    void apply(Report::Report& report) const;
    const QString& reportk() const { return m_reportk; }
    const QString& instructork() const { return m_userk; }
    const QString& host() const { return m_host; }
    bool valid() const { return isValid; }
    // The printer set-up dialog over `owner` (shown only when forced or while Shift is held)
    // and the question whether to keep the outcome as this report's default here. `cancelled`
    // tells a cancelled dialog from an unchanged OK (both Unchanged). Raises on a failed save.
    Result changePrinterSettings(QWidget* owner, Report::Report& report, bool force,
                                 bool* cancelled = nullptr);
    // Remembers the row's identity and loads it; raises when the database cannot be read.
    void initialize(const QString& reportKey, const QString& userKey, const QString& hostName);

private:
    void save();
    bool differs(const Report::PageSetup& page) const;
    void takeFrom(const Report::PageSetup& page);

    QString m_reportk;
    QString m_userk;
    QString m_host;
};
