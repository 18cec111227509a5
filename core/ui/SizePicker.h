// The size and quantity picker of stock orders, and the windows that take what it orders. The
// stock library registers the picker for SizePickerKind; a window that hands stock
// rows to it offers SizePickerOwner so that the picker's OK adds the chosen units there.
#pragma once

#include "platform/db/Currency.h"

#include <QObject>
#include <QString>
#include <QVariant>

class cTax;
class QWidget;

class SizePickerWindow
{
public:
    virtual ~SizePickerWindow() = default;
    // itemKey empty: the user picks the item among the family's sizes.
    virtual void setup(QWidget* owner, const QString& itemKey, const QVariant& family,
                       const QString& memberKey, const QString& memberName,
                       const QString& caption) = 0;
    // Records the choice now shown with its owner (nothing for a quantity below 1) and closes.
    virtual void doOrder() = 0;
    // The owner may be gone before the picker: it closes the pickers it opened as it goes, but a
    // picker holds it in a QPointer and orders nothing once it is null.
    virtual QWidget* owner() const = 0;
};

class SizePickerOwner
{
public:
    virtual ~SizePickerOwner() = default;
    // quantity units of the item at price (tax included); tax may be null. The owner keeps its
    // own copy of the tax for each unit.
    virtual void add_items(int quantity, const QString& itemKey, const QString& description,
                           Db::Currency exTax, Db::Currency price, const cTax* tax,
                           const QString& detail) = 0;
};

Q_DECLARE_INTERFACE(SizePickerWindow, "org.talvora.SizePickerWindow")
Q_DECLARE_INTERFACE(SizePickerOwner, "org.talvora.SizePickerOwner")
