#include "billing/TypedNumbers.h"
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/RoutinesUser.h"
#include "core/ui/AccountWindows.h"
#include "core/ui/EventGuard.h"
#include "lists/DragSource.h"
#include "lists/IconTheme.h"
#include "lists/ui/ListCode.h"
#include "menus/ui/menusCommands.h"
#include "menus/ui/menusContext.h"
#include "platform/base/Clock.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"
#include "stock/ui/PurchaseOrderLines.h"
#include "stock/ui/frmPurchaseOrder.h"

#include <QKeyEvent>

namespace {

enum PoPaymentColumn
{
    kPoPayDate = 1,
    kPoPayPaidBy,
    kPoPayAmount,
    kPoPayAccount,
    kPoPayColumns
};

struct PoPaymentColumnDef
{
    const char* caption;
    const char* key;
    int width;
    int alignment;
    const char* format;
    int editorKind; // -1 not editable
};

const PoPaymentColumnDef kPoPaymentColumns[] = {
    {"Date", "date", 2500, 2, "*Short Date*", GridEditSettings::Date},
    {"Paid By", "paid by", 3000, 2, "", -1},
    {"Payment", "payment", 900, 8, "*Currency*", GridEditSettings::Text},
    {"Account", "account", 2000, 2, "", GridEditSettings::DropDown},
};

QString poPayerName(const QVariant& given, const QVariant& surname)
{
    if (given.isNull() && surname.isNull())
        return QObject::tr("? Unknown User");
    return given.toString() + QLatin1Char(' ') + surname.toString();
}

bool poIsSaved(const Grid& list, int row)
{
    return !list.text(row, QStringLiteral("paymentk")).isEmpty();
}

} // namespace

void frmPurchaseOrder::paymentsgrid_init(Grid& list)
{
    ListCode::listStyle(list, false, true);
    list.clear();
    GridLevel& level = list.allLevels();
    level.setColumnCount(kPoPayColumns);
    // Room for the money picture.
    level.setColumnWidth(0, 600);
    int column = 0;
    for (const PoPaymentColumnDef& def : kPoPaymentColumns) {
        const int c = ListCode::nextCol(column);
        const QString key = QString::fromLatin1(def.key);
        ListCode::addKeyCol(level, c, QString::fromLatin1(def.caption), key, def.width,
                            def.alignment);
        GridColumn& col = level.column(c);
        col.setKey(key);
        if (*def.format)
            col.style().format = QString::fromLatin1(def.format);
        if (def.editorKind >= 0) {
            col.style().edit.kind = GridEditSettings::Kind(def.editorKind);
            col.style().edit.start = GridEditSettings::CurrentCell;
        } else {
            col.style().edit.start = GridEditSettings::Never;
        }
    }
    // The finance accounts a supplier is paid from.
    GridDropDownList& accounts = level.column(kPoPayAccount).style().edit.list();
    accounts.clear();
    const auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral("select k, name from accounts where acctype=4 order by [name]"));
    for (; !rows->eof(); rows->moveNext())
        accounts.addItem(rows->textOr(QStringLiteral("k"), {}), QIcon(),
                         rows->textOr(QStringLiteral("name"), {}));
    list.setFilterHidden(Stock::PoLines::Removed, true);
}

void frmPurchaseOrder::repopulate_payments(Grid& list, Db::Recordset& rows)
{
    list.setRedraw(false);
    GridLevel& level = list.allLevels();
    level.setSorting(GridLevel::SortingOff);
    list.clear();
    try {
        for (; !rows.eof(); rows.moveNext()) {
            const int row = list.addRow(QString());
            list.rowStyle(row).picture = IconTheme::icon(QStringLiteral("money"));
            const QVariant amount =
                QVariant::fromValue(rows.currencyValue(QStringLiteral("Sumofamount")));
            list.setValue(row, QStringLiteral("paymentk"), rows.value(QStringLiteral("payment")));
            list.setValue(row, QStringLiteral("date"),
                          rows.dateValue(QStringLiteral("stamp")).date());
            list.setValue(row, QStringLiteral("paid by"),
                          poPayerName(rows.value(QStringLiteral("Given Names")),
                                      rows.value(QStringLiteral("Surname"))));
            list.setValue(row, QStringLiteral("payment"), amount);
            list.setValue(row, QStringLiteral("oldPayment"), amount);
            if (!rows.isNull(QStringLiteral("accountk")))
                list.setValue(row, QStringLiteral("account"),
                              rows.value(QStringLiteral("accountk")));
        }
    } catch (const talvora::Error&) {
        // The payments read so far stay.
    }
    level.setSorting(GridLevel::SortingOn);
    list.setRedraw(true);
}

void frmPurchaseOrder::addPayment(const QString& payerKey)
{
    addPayment(payerKey, QString());
}

void frmPurchaseOrder::addPayment(const QString& payerKey, const QString& accountKey)
{
    // Only a sent, open order is paid; nothing else would be stored.
    if (!issent || isclosed)
        return;
    Grid& list = payments();
    list.setRedraw(false);
    const int row = list.addRow(QString());
    list.rowStyle(row).picture = IconTheme::icon(QStringLiteral("money"));
    list.setValue(row, QStringLiteral("memberk"), payerKey);
    const auto payer = DBCalls::gConn().openRecordset(
        QStringLiteral("select [Given Names], Surname from members where k=?"), {payerKey});
    list.setValue(row, QStringLiteral("paid by"),
                  payer->eof() ? tr("? Unknown User")
                               : poPayerName(payer->value(QStringLiteral("Given Names")),
                                             payer->value(QStringLiteral("Surname"))));
    list.setValue(row, QStringLiteral("payment"), QVariant::fromValue(Db::Currency()));
    list.setValue(row, QStringLiteral("oldPayment"), QVariant::fromValue(Db::Currency()));
    list.setValue(row, QStringLiteral("account"), accountKey);
    list.setValue(row, QStringLiteral("date"), Clock::today());
    list.setRedraw(true);
    change();
    Retotal(-1, Db::Currency());
}

void frmPurchaseOrder::delSelectedPayments()
{
    if (isclosed)
        return;
    Grid& list = payments();
    QList<int> ids;
    for (int i = 0; i < list.selectedCount(); ++i)
        ids << list.rowId(list.selectedRow(i));
    if (ids.isEmpty())
        return;
    list.setRedraw(false);
    for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
        const int row = list.rowOfId(*it);
        if (row < 0)
            continue;
        // A stored payment is cancelled by the next save; a new one simply goes.
        if (poIsSaved(list, row))
            list.setFilterValue(row, Stock::PoLines::Removed);
        else
            list.removeRow(row);
    }
    list.setRedraw(true);
    change();
    Retotal(-1, Db::Currency());
}

bool frmPurchaseOrder::paymentsComplete() const
{
    const Grid& list = payments();
    for (int row = 0; row < list.rowCount(); ++row) {
        if (list.filterValue(row) == Stock::PoLines::Removed)
            continue;
        const Db::Currency amount =
            Stock::PoLines::moneyOf(list.value(row, QStringLiteral("payment"))).roundCents();
        if (!(amount > Db::Currency()) || list.text(row, QStringLiteral("account")).isEmpty())
            return false;
    }
    return true;
}

void frmPurchaseOrder::lockClosedPayments()
{
    GridLevel& level = payments().allLevels();
    for (int column : {kPoPayDate, kPoPayAmount, kPoPayAccount})
        level.column(column).style().edit.start = GridEditSettings::Never;
}

void frmPurchaseOrder::wirePayments()
{
    connect(m_tlstpayments, &GridView::editStarting, this, [this](int row, int, bool* cancel) {
        EventGuard::run([&] { tlstpayments_EditStarting(row, cancel); });
    });
    connect(&payments(), &Grid::cellEdited, this,
            EventGuard::guarded(this, &frmPurchaseOrder::tlstpayments_AfterEdit));
    connect(m_tlstpayments, &GridView::mouseDown, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x, double y) {
                EventGuard::run([&] { tlstpayments_MouseDown(buttons, x, y); });
            });
    m_tlstpayments->setAcceptsDrops(true);
    connect(m_tlstpayments, &GridView::dragOver, this,
            [this](const QMimeData*, Qt::DropAction* effect, Qt::MouseButtons,
                   Qt::KeyboardModifiers, double, double,
                   int) { EventGuard::run([&] { tlstpayments_DragOver(effect); }); });
    connect(m_tlstpayments, &GridView::dropped, this,
            [this] { EventGuard::run([&] { tlstpayments_DragDrop(); }); });
    m_tlstpayments->installEventFilter(this);
    menus::setupPaymentMenu(m_paymentMenu, m_tlstpayments);
}

void frmPurchaseOrder::tlstpayments_EditStarting(int row, bool* cancel)
{
    const Grid& list = payments();
    if (row < 0 || row >= list.rowCount() || !poIsSaved(list, row))
        return;
    *cancel = true;
    Dialogs::ask({.title = tr("Cannot edit"),
                  .text = tr("You cannot edit saved Payments"),
                  .icon = Dialogs::Icon::Critical,
                  .buttons = Dialogs::Ok});
}

void frmPurchaseOrder::tlstpayments_AfterEdit(int row, int column)
{
    Grid& list = payments();
    if (row < 0 || row >= list.rowCount())
        return;
    if (column == kPoPayAmount) {
        // A typed amount is kept as money; a text that is no amount stays shown and counts as 0,
        // so Save waits until it is put right.
        const QVariant typed = list.value(row, QStringLiteral("payment"));
        if (typed.metaType() != QMetaType::fromType<Db::Currency>())
            if (const auto amount = TypedNumbers::amount(typed.toString()))
                list.setValue(row, QStringLiteral("payment"), QVariant::fromValue(*amount));
    }
    change();
    Retotal(-1, Db::Currency());
}

void frmPurchaseOrder::tlstpayments_MouseDown(Qt::MouseButtons buttons, double x, double y)
{
    if (buttons != Qt::RightButton || isclosed || !issent)
        return;
    const QPoint at(Twips::toPixels(x), Twips::toPixels(y));
    if (const int chosen = PopupMenuView::show(m_paymentMenu, m_tlstpayments, at); chosen > 0)
        menus::doPaymentMenu(chosen, m_paymentMenu, &payments(), this);
}

AccountWindow* frmPurchaseOrder::transferDragSource() const
{
    const auto* source = qobject_cast<const QWidget*>(DragSource::current());
    if (!source || source->objectName() != QLatin1String("cmdtransfer"))
        return nullptr;
    return qobject_cast<AccountWindow*>(source->window());
}

void frmPurchaseOrder::tlstpayments_DragOver(Qt::DropAction* effect)
{
    *effect = transferDragSource() ? Qt::CopyAction : Qt::IgnoreAction;
}

void frmPurchaseOrder::tlstpayments_DragDrop()
{
    if (!DragSource::current())
        return;
    if (isclosed) {
        Dialogs::ask({.title = tr("Purchase Order Closed"),
                      .text = tr("This Purchase Order is closed, no more payments are possible"),
                      .icon = Dialogs::Icon::Critical,
                      .buttons = Dialogs::Ok});
        return;
    }
    if (AccountWindow* account = transferDragSource())
        addPayment(Routines::gUser(), account->selectedAccountKey());
}

GridView* frmPurchaseOrder::tlstpayments() const
{
    return m_tlstpayments;
}
