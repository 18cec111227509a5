// What a window part offers to take a scan device's reads for itself (a scan-code list, a
// scanner picker, the enrolment dialog): it claims the device through commports and is handed
// each live read of it before any check-in.
#pragma once

#include <QString>

class ScanOwner
{
public:
    virtual ~ScanOwner() = default;
    // True when the owner took the scan; false lets check-in go ahead as for an unclaimed device.
    virtual bool grabcomm(const QString& device, const QString& type, const QString& subject,
                          const QString& code) = 0;
};

// The enrolment dialog as commports runs it: it takes the device's reads while it is open and
// tells its owner the code it accepts.
class ScanEnrolment
{
public:
    virtual ~ScanEnrolment() = default;
    // The dialog's own object, which claims the device while the dialog is open; it implements
    // ScanOwner.
    virtual QObject* claimant() = 0;
    // Counts a code as one read.
    virtual void addtovalues(const QString& code) = 0;
    // Shows the dialog and returns when it closes.
    virtual void exec() = 0;
};
