/*
 * Prepares the supplier editor's tests, writes suppliers and postcodes straight to the database,
 * and opens the editor through the program's own opener. The stock set-up must run before the
 * lists are reloaded and the windows registered, and the tear-down goes the opposite way.
 */
#include "tests/stock/SupplierSchool.h"

#include "core/DataLinks.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "platform/db/Connection.h"
#include "stock/ui/StockWindows.h"
#include "stock/ui/frmSupplier.h"

#include <QCoreApplication>

void SupplierSchool::SetUp()
{
    StockSchool::SetUp();
    DataLinks::reloadlists();
    Stock::registerWindows();
}

void SupplierSchool::TearDown()
{
    // Windows are closed before the stock tear-down, so no editor outlives the data it shows.
    closeOpenWindows();
    forgetStockWindows();
    StockSchool::TearDown();
}

void SupplierSchool::supplier(const QString& key, const QString& name, bool active)
{
    // The details are fixed, and tests compare against these literals, so a change here must be
    // made there too.
    db().execNative(QStringLiteral("insert into [External Suppliers] (db, k, name, phone, fax, "
                                   "mobile, email, [street address], suburb, state, country, "
                                   "postcode, active) values ('HQ', ?, ?, '03 9000 1000', "
                                   "'03 9000 1001', '0400 000 000', 'orders@acme.example', "
                                   "'1 Mill Rd', 'Fitzroy', 'VIC', 'Australia', '3065', ?)"),
                    {key, name, active});
}

void SupplierSchool::postcode(const QString& suburb, const QString& state, const QString& postcode,
                              const QString& country)
{
    db().execNative(QStringLiteral("insert into postcodes (suburb, state, postcode, country) "
                                   "values (?, ?, ?, ?)"),
                    {suburb, state, postcode, country});
}

frmSupplier* SupplierSchool::openSupplier(const QString& key)
{
    Routines::opensupplier(key);
    QCoreApplication::processEvents();
    const QList<QWidget*> open = WindowFactory::loadedOfKind(SupplierKind);
    // Searched from the back: an empty key takes the last editor in the list, another key the
    // editor whose reuseKey equals it.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        auto* editor = qobject_cast<frmSupplier*>(*it);
        if (editor && (key.isEmpty() || editor->reuseKey() == key))
            return editor;
    }
    return nullptr;
}

QVariant SupplierSchool::stored(const QString& key, const QString& column)
{
    return db().scalarNative(
        QStringLiteral("select [%1] from [External Suppliers] where k = ?").arg(column), {key});
}
