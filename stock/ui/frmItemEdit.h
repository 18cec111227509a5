// The stock item editor: one window per item or item family, with its name, folder, tax
// settings, icon and barcodes, and a single item's prices and reorder figures. OK stores the
// item with any revaluation of its stock in one transaction; closing otherwise asks about what
// changed. At most one window shows a family.
#pragma once

#include "core/TypedCells.h"
#include "core/ui/RecordWindows.h"
#include "lists/ui/RecordFrame.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Currency.h"
#include "platform/imagebox/ImageBox.h"

#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>

class GridView;
class ImageBoxView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class scancodectl;
namespace Billing {
class cLedgerBlock;
}
namespace Db {
class Recordset;
class RowEditor;
} // namespace Db
namespace Stock {
struct SizeEdit;
}

class frmItemEdit : public QWidget, public StockItemWindow, public RecordFrame
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow StockItemWindow UnsavedWork)

public:
    // The icon commands of the Edit menu, in menu order.
    enum class IconEdit
    {
        Cut,
        Copy,
        Paste,
        Clear
    };

    explicit frmItemEdit(QWidget* parent = nullptr);
    ~frmItemEdit() override;

    // The key of the item the window was opened for; empty for a new item until its first save.
    QString itemk() const { return m_itemk; }
    // The family key; empty for a single item and a family not yet saved.
    QString family() const { return m_family; }
    QString reuseKey() const override { return m_itemk; }

    // An empty key prepares a new item filed in the category (an [item categories] id). False
    // when another editor already shows the item's family: that one came forward with the item
    // current and this window closed. A key that names no item raises.
    bool set_icon(const QString& itemKey, const QString& categoryKey) override;
    void selectSize(const QString& itemKey) override;

    // Stores the item and its revaluation lines in one transaction, then has the item library
    // rebuild its tree. Raises, keeping every edit and storing nothing, when the save fails.
    bool dosave();
    void showStoredItem();
    void updateitem(Billing::cLedgerBlock& block);
    // Saves a family row by row: each row's size, then its item when the family is made in
    // it, else the item given up with its barcodes. A stored size or item gets only what was
    // changed here, each on condition that it is still as read; one changed in the same field,
    // or deleted, elsewhere since refuses the save naming it.
    void updateitems(Billing::cLedgerBlock& block);
    // A family as stored now: its shared fields, its sizes and its items, each as its next save
    // compares with.
    void showStoredFamily();
    void retitle();
    void refillcategories();
    void refilltaxgroups();
    void refillsizegroups();

    // The size list of the family and the chosen size group, then the item's size current.
    void repopulate();
    // Writes the size of a row of the size list: inserted, renamed and reordered, or given up.
    void managesize(int row);
    GridView* sizeList() const { return tlstsizes; }

    // The size list's commands.
    void cmdAdd_Click();
    void cmdDelete_Click();
    // Exchanges the current size's place with the one before (up) or after it.
    void moveSize(bool up);

    bool changed() const { return m_changed; }
    // Changed, named, filed in a category, and (for a family) made in a size.
    bool cansave() const { return whyNotSave().isEmpty(); }
    // The first of those still missing, naming its box; empty when the item may be saved.
    QString whyNotSave() const;
    // Changes that cannot be saved are only dropped or kept; the others are asked about as
    // every record window asks.
    bool mayclose() override;

    // The icon menu's commands.
    void loadIcon();
    void saveIcon();
    void editIcon(IconEdit command);
    const ImageBox& icon() const { return m_icon; }

protected:
    void closeEvent(QCloseEvent* event) override { closeRecord(event); }
    bool unsavedChanges() const override { return m_changed && !m_gone; }
    CloseQuestion closeQuestion() const override;
    bool saveRecord() override { return dosave(); }
    void recordClosed() override;
    void changeEvent(QEvent* event) override;

private:
    void Form_Load();
    void buildMenus();
    void buildSizes(QVBoxLayout* column);
    void loadItem(const QString& itemKey);
    void loadSingle(const Db::RowEditor& row);
    // Marks the record changed; scanEnabled, when given, is the barcode control's new state.
    void change(std::optional<bool> scanEnabled = std::nullopt);
    void setbuttons(std::optional<bool> scanEnabled = std::nullopt);
    // After a save found the item deleted elsewhere: what is stored shows, nothing saves.
    void showGone();
    void chksize_Click();
    void cmbsizegroups_Click();
    void sizelist_init();
    void sizelist_repopulate(Db::Recordset& sizes);
    void sizeRowChanged();
    void sizeCellEdited(int row, int column);
    bool sizeTicked(int row) const;
    bool sizeRemoved(int row) const;
    // Another editor that shows this family comes forward with the item current.
    bool findfamilywindow();
    Db::Currency sizeMoney(int row, const QString& key) const;
    // The typed money columns of the size list.
    static TypedCells::Column sizeBuyCells();
    static TypedCells::Column sizeSellCells();
    static TypedCells::Column sizeReorderCells();
    static TypedCells::Column sizeNumberCells();
    void settax(Db::RowEditor& row) const;
    // The shared fields (name, category, icon, tax) the user changed since the editor was
    // filled, by column, for every item of a family.
    QVariantMap sharedChanges(const QVariant& icon) const;
    // A stored item of the family saved from its row; returns its buy price as loaded.
    Db::Currency savesizeitem(int row, const QString& key, const QVariantMap& shared);
    // A stored size's row as read and as it stands.
    Stock::SizeEdit storedSize(int row) const;
    // The size of a row, and its item, in the user's words.
    QString sizeWords(int row) const;
    QString sizeItemWords(int row) const;
    void btnOK_Click();
    void btnCancel_Click();
    Db::Currency money(const QLineEdit* box, const QString& caption) const;
    // A price box blank or in its own form; else it is named to the user as a warning.
    bool priceOrSay(QLineEdit* box, const QString& caption);
    void showIcon();

    QString m_itemk;
    QString m_family;
    bool m_changed = false;
    bool m_gone = false; // a save found the item deleted elsewhere
    bool m_loading = false;
    int m_uid = 0; // the last barcode group given to a size row
    std::unique_ptr<Db::RowEditor> m_row;
    // An item without sizes as stored when the editor was filled: its save writes what differs
    // from it; the picture as the editor encodes it, to tell whether it was changed.
    Db::LoadedRecord m_loaded;
    QByteArray m_loadedIcon;
    // The shared fields as shown when the editor was filled.
    struct SharedShown
    {
        QString name;
        QString category;
        QString taxGroup;
        bool incTax = false;
    };
    SharedShown m_shown;
    // A family's stored items as read with the size list, by key.
    std::map<QString, Db::LoadedRecord> m_loadedSizes;
    ImageBox m_icon;

    QLineEdit* txtname = nullptr;
    QComboBox* cmbcategory = nullptr;
    QComboBox* cmbtaxgroup = nullptr;
    QCheckBox* chkIncTax = nullptr;
    ImageBoxView* dbpic = nullptr;
    QCheckBox* chksize = nullptr;
    QComboBox* cmbsizegroups = nullptr;
    GridView* tlstsizes = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdup = nullptr;
    QPushButton* cmddown = nullptr;
    QWidget* psingle = nullptr;
    QLineEdit* txtbuy = nullptr;
    QLineEdit* txtsell = nullptr;
    QLineEdit* txtlevel = nullptr;
    QLineEdit* txtreord = nullptr;
    scancodectl* scancodes = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
