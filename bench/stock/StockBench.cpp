// On the large school with a stock catalogue of 40 or 200 folders and 1,000 or 5,000 item types
// (families of sizes and single items, each family with its own icon, three tax groups, two
// suppliers listing some items, stock received and member orders waiting): the stock library
// rebuilding its tree, the rebuild's one query on its own, and opening every family of a folder;
// and, among the school's 5,000 purchase orders, opening a sent order of 200 lines and saving an
// unsent one of 200 lines, each with its first paint and again after 200 new orders were sent,
// and sending a new one; the supplier list window's two lists refilled.
#include "bench/support/ConnectedSchool.h"
#include "bench/support/PaintCounter.h"
#include "bench/support/WindowBenchMain.h"
#include "billing/Financials.h"
#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "stock/PurchaseOrderSave.h"
#include "stock/ui/PurchaseOrderLines.h"
#include "stock/ui/frmPurchaseOrder.h"
#include "stock/ui/frmStockLibrary.h"
#include "stock/ui/frmSuppliers.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr quint32 kSeed = 20241115;

struct Catalogue
{
    int folders;
    int itemTypes;
};

QByteArray iconOf(int n)
{
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(QColor::fromHsv(n * 37 % 360, 200, 220));
    QPainter(&picture).drawText(picture.rect(), Qt::AlignCenter, QString::number(n % 10));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// Families of four to eight sizes of the seeded scales and single items, spread over the
// folders; every third item taxed; some listed by suppliers, received and ordered by members.
void writeCatalogue(const Catalogue& size, const LargeSchoolKeys& keys)
{
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction tx(conn);
    const QString db = keys.siteCode;
    for (int g = 0; g < 3; ++g) {
        const QString group = QStringLiteral("%1.tg%2").arg(db).arg(g);
        conn.execNative(QStringLiteral("insert into taxgroup (db, k, name) values (?, ?, ?)"),
                        {db, group, group});
        conn.execNative(QStringLiteral("insert into taxrate (db, k, name, rate, taxgroupk, "
                                       "taxlocationk) values (?, ?, 'Tax', ?, ?, ?)"),
                        {db, group + QStringLiteral(".r"), 0.05 * (g + 1), group,
                         DBCalls::settings().gLocation});
    }
    std::vector<qint64> folders;
    for (int f = 0; f < size.folders; ++f) {
        conn.execNative(QStringLiteral("insert into [item categories] (name) values (?)"),
                        {QStringLiteral("Folder %1").arg(f, 3, 10, QLatin1Char('0'))});
        folders.push_back(conn.lastIdentity());
    }
    std::vector<QString> sizes;
    const auto sizeRows = conn.openNative(QStringLiteral("select k from sizes order by id"));
    for (; !sizeRows->eof(); sizeRows->moveNext())
        sizes.push_back(sizeRows->text(QStringLiteral("k")));
    const QString member = keys.instructors.value(0);

    int written = 0;
    for (int n = 0; written < size.itemTypes; ++n) {
        const qint64 parent = folders[size_t(n) % folders.size()];
        const int count = n % 3 == 0 ? 1 : 4 + n % 5;
        const QString family = count > 1 ? QStringLiteral("%1.it%2.1").arg(db).arg(n) : QString();
        const QByteArray icon = iconOf(n);
        for (int s = 0; s < count && written < size.itemTypes; ++s, ++written) {
            const QString key = QStringLiteral("%1.it%2.%3").arg(db).arg(n).arg(s + 1);
            conn.execNative(
                QStringLiteral("insert into [item types] (db, k, name, parent, icon, family, "
                               "size, [default buy], [default sell], taxgroup, incTax, isstock) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {db, key, QStringLiteral("Item %1").arg(n), parent, icon,
                 family.isEmpty() ? QVariant() : QVariant(family),
                 count > 1 ? QVariant(sizes[size_t(s) % sizes.size()]) : QVariant(), 5.0 + n % 7,
                 12.5 + n % 11,
                 n % 3 == 1 ? QVariant(QStringLiteral("%1.tg%2").arg(db).arg(n % 9 / 3))
                            : QVariant(),
                 n % 2, n % 17 != 0});
            if (written % 4 == 0) {
                conn.execNative(QStringLiteral("insert into [external supplier items] (db, k, "
                                               "supplier, item, buy) values (?, ?, ?, ?, 4)"),
                                {db, key + QStringLiteral(".sup"),
                                 QStringLiteral("%1.sup%2").arg(db).arg(written % 2), key});
            }
            if (written % 3 == 0) {
                conn.execNative(QStringLiteral("insert into [purch order] (db, k, [ordered "
                                               "from], [order date], closed) values (?, ?, "
                                               "'Adjustment', 45000, 1)"),
                                {db, key + QStringLiteral(".po")});
                conn.execNative(
                    QStringLiteral("insert into [PO - Items] (db, k, [order], [item "
                                   "type], [count], buy, [supply date]) values (?, "
                                   "?, ?, ?, 12, 0, 45000)"),
                    {db, key + QStringLiteral(".pol"), key + QStringLiteral(".po"), key});
            }
            if (written % 7 == 0 && !member.isEmpty()) {
                conn.execNative(QStringLiteral("insert into [order] (db, k, [membership "
                                               "number], [order date]) values (?, ?, ?, 45000)"),
                                {db, key + QStringLiteral(".ord"), member});
                conn.execNative(
                    QStringLiteral("insert into [order items] (db, k, [order], [item "
                                   "type], buy) values (?, ?, ?, ?, 10)"),
                    {db, key + QStringLiteral(".oi"), key + QStringLiteral(".ord"), key});
            }
        }
    }
    tx.commit();
}

ConnectedSchool& school(const Catalogue& size)
{
    static std::map<int, std::unique_ptr<ConnectedSchool>> schools;
    auto& held = schools[size.itemTypes];
    if (!held) {
        held = std::make_unique<ConnectedSchool>(LargeSchoolSize::forMembers(2000), kSeed);
        writeCatalogue(size, held->keys());
    }
    held->use();
    return *held;
}

Catalogue catalogueOf(const benchmark::State& state)
{
    return {int(state.range(0)), int(state.range(1))};
}

void BM_StockLibraryRebuild(benchmark::State& state)
{
    school(catalogueOf(state));
    frmStockLibrary window;
    window.show();
    for (auto _ : state) {
        window.updatehierarchy();
        benchmark::DoNotOptimize(window.grid().rowCount());
    }
    state.counters["rows"] = window.grid().rowCount();
}
BENCHMARK(BM_StockLibraryRebuild)
    ->Args({40, 1000})
    ->Args({200, 5000})
    ->Unit(benchmark::kMillisecond);

// The rebuild's own query, read to its end: what the window adds to it is the rest.
void BM_FolderQuery(benchmark::State& state)
{
    school(catalogueOf(state));
    for (auto _ : state) {
        const auto rows =
            DBCalls::gConn().openRecordset(QStringLiteral("select * from [item folder count]"));
        int count = 0;
        for (; !rows->eof(); rows->moveNext())
            ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_FolderQuery)->Args({40, 1000})->Args({200, 5000})->Unit(benchmark::kMillisecond);

// Opening every family of the first folder, as a user going through it does.
void BM_OpenFamiliesOfAFolder(benchmark::State& state)
{
    school(catalogueOf(state));
    frmStockLibrary window;
    window.show();
    window.updatehierarchy();
    Grid& grid = window.grid();
    std::vector<int> opened; // row ids of the families opened
    for (auto _ : state) {
        state.PauseTiming();
        // Closed again as the library lists them unopened: a whole rebuild here would cost a
        // hundred times what is timed, in every iteration.
        for (const int id : opened) {
            const int row = grid.rowOfId(id);
            while (grid.childCount(row) > 0)
                grid.removeRow(grid.childRow(row, grid.childCount(row) - 1));
            grid.setExpanded(row, false);
            grid.setChildState(row, Grid::ChildrenToLoad);
        }
        opened.clear();
        state.ResumeTiming();
        const int folder = grid.topRow(0);
        for (int c = 0; c < grid.childCount(folder); ++c) {
            const int row = grid.childRow(folder, c);
            if (grid.hasChildrenToShow(row) && grid.childCount(row) == 0) {
                grid.setExpanded(row, true);
                emit window.tlstIcons()->rowExpanded(row);
                opened.push_back(grid.rowId(row));
            }
        }
    }
    if (opened.empty())
        state.SkipWithError("no family was opened");
}
BENCHMARK(BM_OpenFamiliesOfAFolder)
    ->Args({40, 1000})
    ->Args({200, 5000})
    ->Unit(benchmark::kMillisecond);

// A new order of the lines of the order, to be sent at its first save.
Stock::PoSave bigOrderRecords(const QString& order)
{
    Stock::PoSave records;
    const auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from [PO - report] where k=?"), {order});
    for (; !rows->eof(); rows->moveNext())
        records.lines.append({.itemKey = rows->text(QStringLiteral("itemk")),
                              .name = rows->text(QStringLiteral("name")),
                              .qty = rows->longValue(QStringLiteral("qty")),
                              .cost = rows->currencyValue(QStringLiteral("cost"))});
    records.header.supplier = school({40, 1000}).keys().suppliers.value(0);
    records.header.sentDate = QDate(2026, 6, 1);
    records.shipping = Db::Currency::fromRaw(150000);
    return records;
}

// The catalogue school after that many new orders of 200 lines were sent: made once, on a copy
// of the school, so that neither each run nor the other benchmarks pay for the sends.
ConnectedSchool& schoolAfterSends(int sends)
{
    static std::map<int, std::unique_ptr<ConnectedSchool>> schools;
    auto& held = schools[sends];
    if (!held) {
        ConnectedSchool& base = school({40, 1000});
        const Stock::PoSave records = bigOrderRecords(base.keys().bigUnsentOrder);
        held = std::make_unique<ConnectedSchool>(base);
        Financials::loadsysaccounts();
        for (int sent = 0; sent < sends; ++sent) {
            Stock::PoSave sending = records;
            Stock::saveorder(sending);
        }
    }
    held->use();
    return *held;
}

// A sent, partly received order of 200 lines opened in its window and drawn: the header, the
// lines with their stock figures and the receive list of what is still awaited. With an
// argument, that many new orders of 200 lines were sent first.
void BM_OpenSentPurchaseOrder(benchmark::State& state)
{
    const int sends = int(state.range(0));
    const QString order =
        (sends > 0 ? schoolAfterSends(sends) : school({40, 1000})).keys().bigSentOrder;
    int lines = 0;
    int drawn = 0;
    for (auto _ : state) {
        frmPurchaseOrder window;
        PaintCounter counter;
        window.tlstorder()->viewport()->installEventFilter(&counter);
        window.set_PO(order, QString());
        window.show();
        // The first paint of the whole window, its lists' visible rows included.
        const QPixmap picture = window.grab();
        benchmark::DoNotOptimize(picture.cacheKey());
        lines = window.orderLines().rowCount();
        drawn += counter.paints > 0 ? 1 : 0;
        window.tlstorder()->viewport()->removeEventFilter(&counter);
    }
    state.counters["lines"] = lines;
    if (drawn < int(state.iterations()))
        state.SkipWithError("the order's lines were not drawn at every opening");
}
BENCHMARK(BM_OpenSentPurchaseOrder)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

// The order's lines query on its own, read to its end.
void BM_PurchaseOrderLinesQuery(benchmark::State& state)
{
    const QString order = school({40, 1000}).keys().bigSentOrder;
    for (auto _ : state) {
        const auto rows = DBCalls::gConn().openRecordset(
            QStringLiteral("select * from [PO - report] where k=? order by k,listorder"), {order});
        int count = 0;
        for (; !rows->eof(); rows->moveNext())
            ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_PurchaseOrderLinesQuery)->Unit(benchmark::kMillisecond);

// An unsent order of 200 lines with one quantity changed, saved from its window and drawn again:
// that line written and every other one checked still on the order, the lines read back and the
// window's first paint after it. With an
// argument, that many new orders of 200 lines are sent first, as a school does over the months.
void BM_SaveUnsentPurchaseOrder(benchmark::State& state)
{
    const int sends = int(state.range(0));
    const QString order =
        (sends > 0 ? schoolAfterSends(sends) : school({40, 1000})).keys().bigUnsentOrder;
    Financials::loadsysaccounts();
    frmPurchaseOrder window;
    window.set_PO(order, QString());
    window.show();
    PaintCounter counter;
    window.tlstorder()->viewport()->installEventFilter(&counter);
    Grid& lines = window.orderLines();
    qint64 qty = 1;
    for (auto _ : state) {
        lines.editorWrote(lines.nodeAt(0), Stock::PoLines::Qty, ++qty % 50 + 1, false);
        if (!window.saveorder())
            state.SkipWithError("the save failed");
        const QPixmap picture = window.grab();
        benchmark::DoNotOptimize(picture.cacheKey());
    }
    window.tlstorder()->viewport()->removeEventFilter(&counter);
    state.counters["lines"] = lines.rowCount();
    if (counter.paints < int(state.iterations()))
        state.SkipWithError("the order's lines were not drawn after every save");
}
BENCHMARK(BM_SaveUnsentPurchaseOrder)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

// A new order of the 200 lines sent at its first save: header, lines and the ledger booking.
void BM_SendNewPurchaseOrder(benchmark::State& state)
{
    const QString order = school({40, 1000}).keys().bigUnsentOrder;
    Financials::loadsysaccounts();
    const Stock::PoSave records = bigOrderRecords(order);
    for (auto _ : state) {
        Stock::PoSave sending = records;
        Stock::saveorder(sending);
        if (!sending.becameSent)
            state.SkipWithError("the order was not sent");
    }
    state.counters["lines"] = double(records.lines.size());
}
BENCHMARK(BM_SendNewPurchaseOrder)->Unit(benchmark::kMillisecond);

double countOf(const char* sql)
{
    return DBCalls::gConn().scalarNative(QString::fromLatin1(sql)).toDouble();
}

// The supplier list window refilling its suppliers, with their order counts and what each is
// owed over the school's orders, lines and payments.
void BM_SupplierListRepopulate(benchmark::State& state)
{
    school({40, 1000});
    frmSuppliers window;
    window.show();
    for (auto _ : state) {
        window.repopulate();
        benchmark::DoNotOptimize(window.grid().rowCount());
    }
    state.counters["suppliers"] = window.grid().rowCount();
    state.counters["orders"] = countOf("select count(*) from [purch order]");
    state.counters["lines"] = countOf("select count(*) from [PO - Items]");
    state.counters["links"] = countOf("select count(*) from [payment link] where [order] in "
                                      "(select k from [purch order])");
}
BENCHMARK(BM_SupplierListRepopulate)->Unit(benchmark::kMillisecond);

// Its Purchase Orders tab rebuilt: every order with its state, total and sent date.
void BM_SupplierListRepopPO(benchmark::State& state)
{
    school({40, 1000});
    frmSuppliers window;
    window.show();
    for (auto _ : state) {
        window.repopPO();
        benchmark::DoNotOptimize(window.tlstPO()->grid().rowCount());
    }
    state.counters["orders"] = window.tlstPO()->grid().rowCount();
}
BENCHMARK(BM_SupplierListRepopPO)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv);
}
