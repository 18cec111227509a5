// The supplier editor's tests: the stock school with its supplier windows registered, a few
// suppliers and postcodes, and the editor opened through the program's opener.
#pragma once

#include "tests/stock/StockSchool.h"

#include <QString>

class frmSupplier;
class QWidget;

class SupplierSchool : public StockSchool
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A stored supplier with every detail filled.
    void supplier(const QString& key, const QString& name, bool active = true);
    void postcode(const QString& suburb, const QString& state, const QString& postcode,
                  const QString& country);
    // Opens the editor of the key ("" a new supplier) as the menus do, shown.
    frmSupplier* openSupplier(const QString& key);
    QVariant stored(const QString& key, const QString& column);

    template <class T> static T* child(QWidget* window, const char* name);
};

template <class T> T* SupplierSchool::child(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}
