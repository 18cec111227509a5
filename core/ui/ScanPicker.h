// The scanner picker of a window that takes scans (a combo of scan devices), which the scan-device
// windows provide: a window places the picker the devices registered, or a disabled stand-in until
// they have. Scans reach the window only from the device the picker claimed for it.
#pragma once

#include "core/ui/RegisteredWidget.h"

#include <QString>
#include <QWidget>

class ScanPicker : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Refills the list of scan devices.
    virtual void setup() = 0;
    // Claims the device chosen in the picker for the window that holds it, or lets go of the
    // claim when none is chosen; the window that claimed last receives the device's scans.
    virtual void aquire() = 0;

signals:
    // A membership card: the member's key.
    void studentscan(const QString& memberKey);
    // A stock item: the item type's key.
    void itemscan(const QString& itemKey);
    // Any other code, as scanned.
    void otherscan(const QString& code);
};

// The scan devices register the picker they make here.
using ScanPickers = RegisteredWidget<ScanPicker>;
