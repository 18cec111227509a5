/*
 * Drives a real fees window over a test database: tests put fees and packages into the tables,
 * open the window, act on it by synthetic typing, clicks and drags, and compare what its package
 * list shows. Two small windows go with it, a stock library whose list is the default source of
 * drags and a student window whose combo lists the packages. SetUp() creates only the library;
 * open() has to come before the helpers that read or click the fees window, as these use `window`
 * unchecked.
 */
#include "tests/billing/FeesWindowFixture.h"

#include "billing/ui/FeeLists.h"
#include "billing/ui/FeePackagesTab.h"
#include "core/DBCalls.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/lists/GridPoints.h"
#include "tests/support/DragLeave.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>

namespace FeesStandIns {

frmStockLibrary::frmStockLibrary()
{
    WindowKinds::mark(this, StockLibraryKind);
    tlstIcons = new GridView(this);
    tlstIcons->setObjectName(QStringLiteral("tlstIcons"));
    (new QVBoxLayout(this))->addWidget(tlstIcons);
    resize(300, 200);
}

// Fills the list only and writes nothing to the database; addFee() is what adds to [item types].
int frmStockLibrary::addItem(const QString& key, const QString& name, bool isStock,
                             const QVariant& price)
{
    Grid& grid = tlstIcons->grid();
    const int row = grid.addRow(name);
    grid.setValue(row, QStringLiteral("is"), QStringLiteral("StockItem"));
    grid.setValue(row, QStringLiteral("isstock"), isStock);
    grid.setValue(row, QStringLiteral("id"), key);
    grid.setValue(row, QStringLiteral("name"), name);
    grid.setValue(row, QStringLiteral("price"), price);
    return row;
}

frmStudent::frmStudent()
{
    setObjectName(QStringLiteral("frmStudent"));
    cmbfee = new QComboBox(this);
    refillfees();
}

void frmStudent::refillfees()
{
    const auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("select k,description from [Fee Groups] where [type]=1 and deleted is "
                       "null order by description"));
    cmbfee->clear();
    DataLinks::fillcombo(cmbfee, *rs, true);
}

QStringList frmStudent::packages() const
{
    QStringList names;
    // Entry 0 is passed over, as it is not counted as a package; with fewer than two entries the
    // result is empty.
    for (int i = 1; i < cmbfee->count(); ++i)
        names << cmbfee->itemText(i);
    return names;
}

} // namespace FeesStandIns

void FeesWindowTest::SetUp()
{
    SchemaTest::SetUp();
    library = std::make_unique<FeesStandIns::frmStockLibrary>();
    library->show();
}

void FeesWindowTest::TearDown()
{
    // The drag source may point at a list inside one of the windows, so it is cleared before they
    // go. The database is torn down last, after the windows that use it.
    DragSource::clear();
    window.reset();
    library.reset();
    SchemaTest::TearDown();
}

void FeesWindowTest::addFee(const QString& key, const QString& name, int price)
{
    db().execute(QStringLiteral("insert into [item types] (db, k, name, [default sell], "
                                "frequency, isstock) values ('HQ', ?, ?, ?, 1, False)"),
                 {key, name, price});
}

QString FeesWindowTest::addPackage(const QString& name, const QList<std::pair<QString, int>>& fees)
{
    // The package goes in first because each link row carries its key. The price is the link's
    // own, apart from the fee's [default sell].
    const QString key = DBCalls::insertkeyed(
        QStringLiteral("insert into [fee groups] (DB, description) values ('HQ', ?)"), {name},
        QStringLiteral("[fee groups]"), true);
    for (const auto& [fee, price] : fees)
        DBCalls::insertkeyed(QStringLiteral("insert into [fee group link] (db, groupk, itemk, "
                                            "price) values ('HQ', ?, ?, ?)"),
                             {key, fee, price}, QStringLiteral("[fee group link]"), true,
                             QStringLiteral("linkk"));
    return key;
}

frmFees& FeesWindowTest::open()
{
    // A second call builds the new window before the old one is destroyed, and references from the
    // first call are then dead.
    window = std::make_unique<frmFees>();
    window->show();
    QCoreApplication::processEvents();
    return *window;
}

GridView& FeesWindowTest::packageList() const
{
    return *window->packages()->list();
}

QStringList FeesWindowTest::packageRows() const
{
    Grid& grid = packageList().grid();
    grid.flushView();
    QStringList rows;
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (grid.rowDepth(row) == 0)
            rows << grid.rowText(row);
        else
            rows << QStringLiteral("  %1 %2").arg(grid.text(row, QStringLiteral("Name")),
                                                  grid.cellView(row, 2).text);
    }
    return rows;
}

int FeesWindowTest::rowOf(const QString& text) const
{
    Grid& grid = packageList().grid();
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (grid.rowText(row) == text)
            return row;
    }
    // The failure is recorded but the test goes on with -1, which dropOn() takes as the space near
    // the bottom edge.
    ADD_FAILURE() << "no row " << text.toStdString();
    return -1;
}

QLineEdit* FeesWindowTest::openEditor(GridView& list)
{
    return qobject_cast<QLineEdit*>(FeeLists::openEditor(list));
}

void FeesWindowTest::typeInCell(GridView& list, int row, int column, const QString& text)
{
    // An editor that is already open is used as it is, and row and column then do not choose the
    // cell.
    QLineEdit* editor = openEditor(list);
    if (!editor) {
        list.editCell(row, column);
        editor = openEditor(list);
    }
    ASSERT_NE(editor, nullptr) << "no editor on row " << row;
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // processEvents() alone may leave a deleteLater() pending, so it is carried out explicitly;
    // otherwise the next openEditor() could find the closed editor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void FeesWindowTest::dropOn(GridView& list, int row, int column, GridView* from)
{
    // A negative row aims 2 pixels above the bottom edge, for example (10, 198) in a viewport 200
    // high, which is free space as long as the rows do not fill the list.
    QPoint at = row >= 0 ? GridPoints::viewportPoint(list, row, column)
                         : QPoint(10, list.viewport()->height() - 2);
    DragSource::set(from ? from : library->tlstIcons);
    QMimeData data;
    data.setText(QStringLiteral("rows"));
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &move);
    // As in a real drag, a drop follows only a move that was accepted; a refused one ends by
    // leaving.
    if (move.isAccepted()) {
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &drop);
    } else {
        leaveDrag(list.viewport());
    }
    DragSource::clear();
}

void FeesWindowTest::clickButton(const char* name) const
{
    auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

int FeesWindowTest::count(const QString& sql) const
{
    return DBCalls::gConn().scalarNative(sql).toInt();
}
