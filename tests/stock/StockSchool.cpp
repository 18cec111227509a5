/*
 * Fills a test database with stock data through plain inserts and reads results back as text that
 * tests can compare with string lists. The catalogue comes first: folder gives the id that item
 * and family take as parent, while taxGroup and member write the keys that items and member orders
 * refer to. receive and memberOrder then put movements on those items, drawing their order keys
 * from one shared counter. StatementCounter stands apart and watches the SQL that a connection
 * runs while the counter lives.
 */
#include "tests/stock/StockSchool.h"

#include "core/DBCalls.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"

#include <QAbstractItemModel>
#include <initializer_list>
#include <sqlite3.h>

void StockSchool::SetUp()
{
    // The base fixture is set up before anything here and torn down last. The location set next
    // must stay equal to the taxlocationk that taxGroup writes.
    SchemaTest::SetUp();
    DBCalls::settings().gLocation = QStringLiteral("HQ.home");
    m_orders = 0;
}

void StockSchool::forgetStockWindows()
{
    // The element type is spelled out so that the address of each kind converts to the common base
    // pointer.
    for (const WindowKindBase* kind : std::initializer_list<const WindowKindBase*>{
             &StockLibraryKind, &PurchaseOrderKind, &SupplierKind, &SuppliersKind, &StockItemKind,
             &SizePickerKind})
        WindowFactory::unregisterKind(*kind);
}

void StockSchool::TearDown()
{
    DBCalls::settings().gLocation.clear();
    SchemaTest::TearDown();
}

QString StockSchool::uniformSize(const QString& size)
{
    return db()
        .scalarNative(QStringLiteral("select s.k from sizes s join sizegroups g on "
                                     "s.sizegroup = g.k where g.Description = "
                                     "'Uniforms' and s.size = ?"),
                      {size})
        .toString();
}

int StockSchool::folder(const QString& name)
{
    db().execNative(QStringLiteral("insert into [item categories] (name) values (?)"), {name});
    // Read straight after the insert, since another insert on the connection would replace the
    // identity.
    return int(db().lastIdentity());
}

void StockSchool::taxGroup(const QString& key, double rate)
{
    db().execNative(QStringLiteral("insert into taxgroup (db, k, name) values ('HQ', ?, ?)"),
                    {key, key});
    // The rate hangs on the group by taxgroupk and has a key of its own: group HQ.gst gets rate
    // HQ.gst.rate.
    db().execNative(QStringLiteral("insert into taxrate (db, k, name, rate, taxgroupk, "
                                   "taxlocationk, accountk) values ('HQ', ?, 'GST', ?, ?, "
                                   "'HQ.home', 'HQ.gst')"),
                    {key + QStringLiteral(".rate"), rate, key});
}

void StockSchool::item(const Item& item)
{
    // The values follow the column order. Fields left as an empty QVariant, such as family for a
    // single item, are bound as Null.
    db().execNative(
        QStringLiteral("insert into [item types] (db, k, name, parent, family, size, "
                       "[default buy], [default sell], taxgroup, incTax, isstock) values "
                       "('HQ', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {item.k, item.name, item.parent, item.family, item.size, item.buy, item.sell, item.taxgroup,
         item.incTax, item.isstock});
}

void StockSchool::family(const QString& key, const QString& name, int parent,
                         const QStringList& sizes, double sell)
{
    // Every member, the first included, carries the first member's key as its family. Key HQ.gi
    // with three sizes gives HQ.gi.1 to HQ.gi.3, all of family HQ.gi.1.
    for (int i = 0; i < sizes.size(); ++i)
        item({.k = key + QLatin1Char('.') + QString::number(i + 1),
              .name = name,
              .parent = parent,
              .family = key + QStringLiteral(".1"),
              .size = uniformSize(sizes.at(i)),
              .sell = sell});
}

void StockSchool::receive(const QString& itemKey, int count)
{
    // A fresh order for each call lets one item be received repeatedly without a key clash. The
    // counter is shared with memberOrder, so HQ.r1 may be followed by HQ.o2.
    const QString order = QStringLiteral("HQ.r%1").arg(++m_orders);
    db().execNative(QStringLiteral("insert into [purch order] (db, k, [ordered from], [order "
                                   "date], closed) values ('HQ', ?, 'HQ.sup', 45600, 1)"),
                    {order});
    db().execNative(QStringLiteral("insert into [PO - Items] (db, k, [order], [item type], "
                                   "[count], buy, [supply date]) values ('HQ', ?, ?, ?, ?, 5, "
                                   "45601)"),
                    {order + QStringLiteral(".line"), order, itemKey, count});
}

void StockSchool::memberOrder(const QString& itemKey, const QString& memberKey, bool supplied,
                              bool cancelled)
{
    const QString order = QStringLiteral("HQ.o%1").arg(++m_orders);
    db().execNative(QStringLiteral("insert into [order] (db, k, [membership number], [order "
                                   "date]) values ('HQ', ?, ?, 45600)"),
                    {order, memberKey});
    // The two dates are independent: both may be set, and an item with neither is still waiting.
    db().execNative(QStringLiteral("insert into [order items] (db, k, [order], [item type], "
                                   "buy, [supply date], cancelled) values ('HQ', ?, ?, ?, 10, "
                                   "?, ?)"),
                    {order + QStringLiteral(".item"), order, itemKey,
                     supplied ? QVariant(45601) : QVariant(),
                     cancelled ? QVariant(45602) : QVariant()});
}

void StockSchool::member(const QString& key, const QString& given, const QString& surname)
{
    db().execNative(QStringLiteral("insert into Members (db, k, [Given Names], Surname) values "
                                   "('HQ', ?, ?, ?)"),
                    {key, given, surname});
}

StatementCounter::StatementCounter(Db::Connection& conn, QString piece)
    : m_conn(conn), m_piece(std::move(piece))
{
    // SQLite keeps one trace callback per connection, so only one counter can work on a connection
    // at a time. It holds this object's address until the destructor runs.
    sqlite3_trace_v2(m_conn.handle(), SQLITE_TRACE_STMT, &StatementCounter::trace, this);
}

StatementCounter::~StatementCounter()
{
    // Without this the connection would go on calling back into a destroyed counter.
    sqlite3_trace_v2(m_conn.handle(), 0, nullptr, nullptr);
}

int StatementCounter::trace(unsigned, void* self, void*, void* sql)
{
    // For this event SQLite passes the unexpanded SQL text, so a piece must match placeholders,
    // not bound values. A statement counts once however often the piece occurs in it.
    auto* counter = static_cast<StatementCounter*>(self);
    if (QString::fromUtf8(static_cast<const char*>(sql))
            .contains(counter->m_piece, Qt::CaseInsensitive))
        ++counter->m_count;
    return 0;
}

QStringList StockSchool::rowsOf(const QString& sql)
{
    // Null and empty text both come out as nothing between the bars. Rows keep the order of the
    // query.
    QStringList rows;
    const auto all = db().openNative(sql);
    for (; !all->eof(); all->moveNext()) {
        QStringList fields;
        for (int f = 0; f < all->fieldCount(); ++f)
            fields << all->value(f).toString();
        rows << fields.join(u'|');
    }
    return rows;
}

QStringList StockSchool::shownRows(const GridView* view, const QList<int>& columns)
{
    // Refreshed before reading, and rowCount without a parent counts top-level rows only, so
    // children of a tree are left out.
    view->grid().refresh();
    const QAbstractItemModel& model = *view->model();
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c : columns)
            cells << model.index(r, c).data(Qt::DisplayRole).toString();
        rows << cells.join(u'|');
    }
    return rows;
}
