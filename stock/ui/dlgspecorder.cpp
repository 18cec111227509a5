/*
 * Lets the user choose a quantity and, for a family, a size, then hands them to the window that
 * setup was given. The constructor builds the controls, and setup has to follow it to load the
 * item. setupsizes fills lstsize and m_sizes in step, so a list row is also an index into m_sizes.
 * A row change reaches chooseSize, which copies that size's key, prices and name into the members
 * doOrder passes on. OK and Cancel both end in closeEvent, which schedules the dialog's deletion.
 */
#include "stock/ui/dlgspecorder.h"

#include "core/DBCalls.h"
#include "core/TypedNumbers.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/TypedBoxes.h"
#include "core/ui/WindowKinds.h"
#include "lists/IconTheme.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/imagebox/ui/ImageBoxView.h"
#include "stock/ItemSizes.h"
#include "stock/StockCommands.h"
#include "stock/StockLog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Heights in twips, 1440 to the inch: at 96 dots per inch 3600 is 240 pixels, 1590 is 106 and 2985
// is 199.
constexpr int kPickerHeightTwips = 3600;
constexpr int kNoSizesHeightTwips = 1590;
constexpr int kNoMemberHeightTwips = 2985;

template <class Control> Control* pickerControl(QWidget* parent, const char* name)
{
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// A price that cannot be converted becomes a default Currency, so one bad row does not stop the
// item from loading.
Db::Currency pickerPrice(const Db::Recordset& row, const QString& column)
{
    return Db::Currency::tryFromVariant(row.value(column)).value_or(Db::Currency());
}

} // namespace

dlgspecorder::dlgspecorder(QWidget* parent) : QDialog(parent)
{
    WindowKinds::mark(this, SizePickerKind);
    setWindowTitle(QStringLiteral("Specify order"));
    setModal(false);

    // The view is tied to m_icon, which is still empty here; setup imports the picture into it and
    // then calls refresh.
    dbpic = new ImageBoxView(m_icon, this);
    dbpic->setObjectName(QStringLiteral("dbpic"));
    dbpic->setFixedSize(32, 32);
    pfee = pickerControl<QLabel>(this, "pfee");
    pfee->setPixmap(IconTheme::icon(QStringLiteral("money")).pixmap(32, 32));
    pfee->setFixedSize(32, 32);
    lblnoicon = pickerControl<QLabel>(this, "lblnoicon");
    // An empty picture frame where the item's picture would be, rather than words.
    lblnoicon->setPixmap(IconTheme::icon(QStringLiteral("picempty")).pixmap(32, 32));
    lblnoicon->setFixedSize(32, 32);
    lblnoicon->setToolTip(QStringLiteral("This item has no picture."));
    pfee->hide();
    lblnoicon->hide();

    auto* caption = new QLabel(QStringLiteral("Number of items:"), this);
    txtorderqty = pickerControl<QLineEdit>(this, "txtorderqty");
    txtorderqty->setText(QStringLiteral("1"));
    txtorderqty->setMaximumWidth(Twips::toPixels(900));
    // The filter sees keys before the box does, which lets eventFilter turn arrows and Space to
    // other uses while the quantity keeps the focus.
    txtorderqty->installEventFilter(this);
    udorder = pickerControl<QWidget>(this, "udorder");
    auto* up = pickerControl<QToolButton>(udorder, "udorderUp");
    up->setArrowType(Qt::UpArrow);
    auto* down = pickerControl<QToolButton>(udorder, "udorderDown");
    down->setArrowType(Qt::DownArrow);
    auto* arrows = new QVBoxLayout(udorder);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    for (QToolButton* arrow : {up, down}) {
        arrow->setFixedSize(18, 12);
        arrows->addWidget(arrow);
    }
    lstsize = pickerControl<QListWidget>(this, "lstsize");
    chkPerm = pickerControl<QCheckBox>(this, "chkPerm");
    chkPerm->setText(QStringLiteral("Record this as default size for "));
    chkPerm->setChecked(true);
    OKButton = pickerControl<QPushButton>(this, "OKButton");
    OKButton->setText(QStringLiteral("OK"));
    OKButton->setDefault(true);
    CancelButton = pickerControl<QPushButton>(this, "CancelButton");
    CancelButton->setText(QStringLiteral("Cancel"));

    auto* top = new QHBoxLayout;
    top->addWidget(dbpic);
    top->addWidget(pfee);
    top->addWidget(lblnoicon);
    top->addStretch(1);
    top->addWidget(caption);
    top->addWidget(txtorderqty);
    top->addWidget(udorder);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lstsize, 1);
    layout->addWidget(chkPerm);
    layout->addLayout(buttons);
    resize(Twips::toPixels(4800), Twips::toPixels(kPickerHeightTwips));

    TypedBoxes::watch(txtorderqty, quantityRule());
    connect(up, &QToolButton::clicked, this, [this] { step(1); });
    connect(down, &QToolButton::clicked, this, [this] { step(-1); });
    // This also fires when code changes the row, and setupsizes relies on that to have its
    // preselected size taken over.
    connect(lstsize, &QListWidget::currentRowChanged, this,
            [this](int index) { EventGuard::run(lcStock(), [&] { chooseSize(index); }); });
    connect(lstsize, &QListWidget::itemDoubleClicked, this,
            [this] { EventGuard::run(lcStock(), [&] { doOrder(); }); });
    connect(OKButton, &QPushButton::clicked, this,
            [this] { EventGuard::run(lcStock(), [&] { doOrder(); }); });
    connect(CancelButton, &QPushButton::clicked, this, &dlgspecorder::reject);
}

// --- Setting up -------------------------------------------------------------------------------

void dlgspecorder::setup(QWidget* owner, const QString& itemKey, const QVariant& family,
                         const QString& memberKey, const QString& memberName,
                         const QString& caption)
{
    // Held in a QPointer: the dialog is not modal, so the opener may be destroyed first, and
    // doOrder then adds nothing.
    m_owner = owner;
    m_memberKey = memberKey;
    m_itemKey = itemKey;
    // A given-up item is never sold, even when its key is still on a list.
    const auto items = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from [item types] where (k = ? or family = ?) and deleted is "
                       "null"),
        {itemKey, family.isNull() ? QString() : family.toString()});
    // The first row alone supplies the picture, tax group and starting price. With an empty
    // itemKey it is a row of the family standing for all of it, and chooseSize later puts the
    // chosen size's own price in place.
    if (!items->eof()) {
        const QByteArray picture = items->value(QStringLiteral("icon")).toByteArray();
        // A missing picture and one that fails to import end the same way: dbpic gives its place
        // to lblnoicon for a row with isstock set, else to pfee.
        if (picture.isEmpty() ||
            !EventGuard::runLogged(lcStock(), QStringLiteral("reading the icon of ") + itemKey,
                                   [&] { m_icon.importBytes(picture, ImageBox::StoredFormat); })) {
            dbpic->hide();
            (items->boolValue(QStringLiteral("isstock")) ? lblnoicon : pfee)->show();
        }
        dbpic->refresh();
        // The tax group and incTax have to be set before applytaxes runs, both here and for each
        // size in setupsizes.
        m_tax.setTaxgroupk(items->textOr(QStringLiteral("taxgroup"), {}));
        m_incTax = items->boolValue(QStringLiteral("incTax"));
        m_prices = m_tax.applytaxes(m_incTax, pickerPrice(*items, QStringLiteral("default sell")));
        // A row without a family has no sizes to offer. Otherwise m_itemKey goes in by reference,
        // because setupsizes may fill it with the member's recorded size.
        if (items->isNull(QStringLiteral("family")))
            hidesizes();
        else
            setupsizes(memberKey, items->text(QStringLiteral("family")), m_itemKey);
    } else {
        hidesizes();
        Routines::allowCommand(*OKButton, QStringLiteral("The item could not be found."));
    }
    // Recording a default size needs both a member to record it for and a name to show, so the
    // tick box goes when either is empty.
    if (!memberKey.isEmpty() && !memberName.isEmpty()) {
        chkPerm->setText(QStringLiteral("Record this as default size for ") + memberName);
    } else {
        chkPerm->hide();
        chkPerm->setChecked(false);
        // The test keeps a smaller height already set: after hidesizes the dialog stands at 1590
        // twips, below 2985, and is left alone.
        if (height() > Twips::toPixels(kNoMemberHeightTwips))
            setFixedHeight(Twips::toPixels(kNoMemberHeightTwips));
    }
    setWindowTitle(caption);
    txtorderqty->setText(QStringLiteral("1"));
}

// Offers the family's live sizes in listorder and preselects the one whose item is itemKey. A
// family without any is treated like a single item.
void dlgspecorder::setupsizes(const QString& memberKey, const QString& familyKey, QString& itemKey)
{
    // Sizes given up and items of the family given up are not offered.
    const auto sizes = DBCalls::gConn().openRecordset(
        QStringLiteral("select s.[listorder] as listorder, sg.k as groupk, [Description], "
                       "i.k as itemk, s.[size] as sizename, s.k as sizek, i.[default sell] as "
                       "sell from [sizegroups] sg, [sizes] s, [item types] i where sg.[k] = "
                       "s.[Sizegroup] and sg.k = i.sizegroup and s.k = i.[size] and i.family = ? "
                       "and s.deleted is null and i.deleted is null group by s.[listorder], sg.k, "
                       "[Description], i.k, s.[size], s.k, i.[default sell] order by "
                       "s.[listorder]"),
        {familyKey});
    if (sizes->eof()) {
        hidesizes();
        return;
    }
    m_sizeGroup = sizes->text(QStringLiteral("groupk"));
    // An item asked for by key wins over the member's recorded size. The result is written through
    // the reference into m_itemKey.
    if (itemKey.isEmpty() && !memberKey.isEmpty())
        itemKey = Stock::memberSizeItem(familyKey, memberKey);
    int chosen = -1;
    m_sizes.clear();
    lstsize->clear();
    for (; !sizes->eof(); sizes->moveNext()) {
        lstsize->addItem(sizes->text(QStringLiteral("sizename")));
        // Each size is taxed once here, so choosing a row later just copies its prices. Every
        // addItem needs its push_back, or rows and entries no longer match.
        m_sizes.push_back(
            {sizes->text(QStringLiteral("sizek")), sizes->text(QStringLiteral("itemk")),
             m_tax.applytaxes(m_incTax, pickerPrice(*sizes, QStringLiteral("sell")))});
        // Keys are matched without regard to case, so the same key stored in another case still
        // finds its row.
        if (m_sizes.back().itemKey.compare(itemKey, Qt::CaseInsensitive) == 0)
            chosen = int(m_sizes.size()) - 1;
    }
    // Without a match m_itemKey may name no offered size, so OK is given a reason to wait;
    // chooseSize lifts it.
    if (chosen < 0) {
        Routines::allowCommand(*OKButton, QStringLiteral("Choose a size in the list."));
        return;
    }
    // The signal runs chooseSize before this call returns, so the key, prices and size name are
    // set from here on.
    lstsize->setCurrentRow(chosen);
    chkPerm->setChecked(false); // chosen for the user, not by them
}

// Leaves just the quantity to choose. With m_sizes empty, doOrder records no size and sends the
// key and prices setup left.
void dlgspecorder::hidesizes()
{
    lstsize->hide();
    chkPerm->hide();
    chkPerm->setChecked(false);
    setFixedHeight(Twips::toPixels(kNoSizesHeightTwips));
}

void dlgspecorder::chooseSize(int index)
{
    // The list reports row -1 when it has no current item, for example after being cleared; the
    // last choice then stands.
    if (index < 0 || index >= int(m_sizes.size()))
        return;
    chkPerm->setEnabled(true);
    Routines::allowCommand(*OKButton, {});
    m_itemKey = m_sizes[size_t(index)].itemKey;
    m_prices = m_sizes[size_t(index)].prices;
    m_sizeText = lstsize->item(index)->text();
}

// --- The quantity -----------------------------------------------------------------------------

TypedNumbers::NumberRule dlgspecorder::quantityRule()
{
    // "3 shirts" is 3.
    return TypedNumbers::NumberRule::counted({.least = 0, .most = kMaxQuantity, .leading = true});
}

// Moves the quantity by one within 0 to kMaxQuantity. "3 shirts" stepped up becomes "4", losing
// the words; text that gives no count starts from 0; 10000 stepped up stays 10000.
void dlgspecorder::step(int by)
{
    const qint32 number =
        TypedNumbers::count(txtorderqty->text(), quantityRule().count).value_or(0);
    txtorderqty->setText(QString::number(std::clamp(number + by, 0, kMaxQuantity)));
}

bool dlgspecorder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != txtorderqty || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // Up and Down choose the size and Space ticks the box: the number stays as typed.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        const int current = lstsize->currentRow();
        // With no row chosen, current is -1, so Down goes to row 0 and Up does nothing. An empty
        // list fails both tests.
        if (key == Qt::Key_Down && current + 1 < lstsize->count())
            lstsize->setCurrentRow(current + 1);
        else if (key == Qt::Key_Up && current > 0)
            lstsize->setCurrentRow(current - 1);
        // Returning true keeps the key from the box, even when the selection could not move.
        return true;
    }
    if (key == Qt::Key_Space) {
        if (!chkPerm->isHidden())
            chkPerm->toggle();
        return true;
    }
    return false;
}

void dlgspecorder::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Selecting the number on each activation lets the user type a new one straight over the 1
    // that setup put there.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        txtorderqty->selectAll();
}

// --- Ordering and closing ---------------------------------------------------------------------

void dlgspecorder::doOrder()
{
    // closeEvent leaves the object alive until its deferred deletion, so a second OK or
    // double-click could still arrive and add the units twice.
    if (m_closing)
        return;
    const std::optional<TypedNumbers::TypedNumber> typed =
        TypedBoxes::take(txtorderqty, QStringLiteral("Number of items"), quantityRule());
    // No number was taken, so the dialog stays open for the user to correct it.
    if (!typed)
        return;
    const int chosen = lstsize->currentRow();
    if (chosen >= 0 && chosen < int(m_sizes.size()) && chkPerm->isChecked() &&
        !chkPerm->isHidden() && !m_memberKey.isEmpty()) {
        // This comes before the quantity is looked at, so a quantity of 0 still records the size.
        // If it throws, no units are added and the dialog stays open.
        Stock::keepmembersize(m_memberKey, m_sizeGroup, m_sizes[size_t(chosen)].sizeKey);
    }
    const qint32 quantity = typed->value.toInt();
    // The cast gives null when the owner is gone or does not implement SizePickerOwner; the dialog
    // then closes without adding anything.
    auto* target = qobject_cast<SizePickerOwner*>(m_owner.data());
    if (quantity > 0 && target)
        target->add_items(quantity, m_itemKey, windowTitle(), m_prices.exclusive,
                          m_prices.inclusive, &m_tax, m_sizeText);
    close();
}

// QDialog's own reject, which Escape also triggers, merely hides the dialog. Going through close
// reaches closeEvent, so cancelling deletes it too.
void dlgspecorder::reject()
{
    close();
}

// QDialog::closeEvent is not called, since it would call reject, which comes back to close.
// Deletion is deferred because doOrder may still be running on this object.
void dlgspecorder::closeEvent(QCloseEvent* event)
{
    m_closing = true;
    Routines::markUnloaded(this);
    deleteLater();
    event->accept();
}
