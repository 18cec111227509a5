// The fees window shown for real over a school with packages, fees and contract types; the
// item library's list as the drag source it is, a member window that lists the packages, and
// the list editing, drags and drops that staff do.
#pragma once

#include "billing/ui/frmFees.h"
#include "core/ui/RefreshListeners.h"
#include "tests/support/SchemaTest.h"

#include <QComboBox>
#include <memory>

class GridView;
class QLineEdit;

namespace FeesStandIns {

// The item library window: its list of items and fees, as a drag source.
class frmStockLibrary : public QWidget
{
    Q_OBJECT
public:
    frmStockLibrary();
    GridView* tlstIcons;
    // A row as the library lists items and fees.
    int addItem(const QString& key, const QString& name, bool isStock, const QVariant& price);
};

// A member window: its package list follows the fees window's word.
class frmStudent : public QWidget, public PackageListener
{
    Q_OBJECT
    Q_INTERFACES(PackageListener)
public:
    frmStudent();
    void refillfees() override;
    QStringList packages() const;
    QComboBox* cmbfee;
};

} // namespace FeesStandIns

class FeesWindowTest : public SchemaTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A package with its fees (item key and price), stored.
    QString addPackage(const QString& name, const QList<std::pair<QString, int>>& fees = {});
    void addFee(const QString& key, const QString& name, int price);

    frmFees& open();
    GridView& packageList() const;
    // The list rows as "package" and "  fee price" lines, in list order.
    QStringList packageRows() const;
    int rowOf(const QString& text) const;

    // The text editor open in the list, if any.
    static QLineEdit* openEditor(GridView& list);
    // Types into the cell's editor (the one open, else one opened on the cell) and commits it.
    static void typeInCell(GridView& list, int row, int column, const QString& text);
    // Drags the selected rows of the library (or of `from`) onto the list row (-1: below the
    // rows).
    void dropOn(GridView& list, int row, int column = 0, GridView* from = nullptr);
    void clickButton(const char* name) const;

    int count(const QString& sql) const;

    std::unique_ptr<frmFees> window;
    std::unique_ptr<FeesStandIns::frmStockLibrary> library;
};
