// The Peripherals tab of the options dialog: the scan devices of the installation (serial
// barcode and card readers, USB fingerprint readers), the scan server that reads each, and the
// serial row that is this machine's cash drawer. Edits, new rows and deletions stay in a batch of
// rows until the dialog saves.
#pragma once

#include "platform/db/Recordset.h"
#include "platform/popupmenu/PopupMenu.h"
#include "settings/ui/OptionsPage.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class GridView;

class PeripheralsPage : public OptionsPage
{
    Q_OBJECT
public:
    // Asks the scan server at host:port for its USB devices over `owner`, `current` chosen
    // among them; the chosen name, or nothing when the user cancels.
    using UsbQuery = std::function<std::optional<QString>(QWidget* owner, const QString& host,
                                                          int port, const QString& current)>;

    // Without a query the Device cell takes the device's name as typed.
    explicit PeripheralsPage(UsbQuery query = {}, QWidget* parent = nullptr);
    ~PeripheralsPage() override;

    // The menu's items, which have no keys.
    enum MenuItem
    {
        NewPeripheral = 1,
        DeletePeripheral = 2
    };

    void loadperipherals();
    void init_peripherallist();
    void pop_Click(int index);
    void pop_InitPopupMenu();

    void load() override { loadperipherals(); }
    bool check(CheckStep step) override;
    void save() override;
    void saved() override;
    void rolledBack() override;

    GridView* tlstper;
    PopupMenu& pop() { return m_pop; }

private:
    bool checkperipherals();
    bool checkports();
    void setperipheraltype(int row, bool usb);
    void setcelleditable(int row, const QString& key, bool editable);
    void writeRow(int row);
    void tlstper_EditStarting(int row, int column, bool* cancel);
    void tlstper_CheckToggling(int row, int column, Qt::CheckState next, bool* cancel);
    void tlstper_CellEdited(int row, int column);
    void tlstper_MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                           double y);

    UsbQuery m_query;
    PopupMenu m_pop;
    std::unique_ptr<Db::Recordset> m_rows; // deviceRows
    std::shared_ptr<const Db::Recordset::BatchState> m_beforeSave;
    bool m_showStored = false; // a device was gone: the rolled-back list shows what is stored
};
