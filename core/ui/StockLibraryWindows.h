// What other windows ask of the stock library window: the purchase order window names the
// supplier of the order it shows each time it becomes the active window.
#pragma once

#include <QObject>
#include <QString>

class StockLibraryWindow
{
public:
    virtual ~StockLibraryWindow() = default;
    // supplierKey: the [External Suppliers] key chosen on the order; "" for none.
    virtual void topSupplier(const QString& supplierKey) = 0;
};

Q_DECLARE_INTERFACE(StockLibraryWindow, "org.talvora.StockLibraryWindow")
