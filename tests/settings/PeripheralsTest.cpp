/*
 * Drives the options dialog's device list end to end against a database: rows are inserted with
 * SQL, the dialog is opened on them, edited through its grid, menu and buttons, and the table is
 * read back and compared as text. Rows have to be in the table before the dialog opens, because
 * the grid shows what was read then. Edits stay in the dialog until Apply or OK, so most cases
 * compare the stored rows before and after that click. Message boxes, the reader chooser, the scan
 * server and the cash drawer hook are replaced or scripted, which lets a case see what was asked
 * and in what order.
 */
#include "core/DBCalls.h"
#include "core/ui/StartupHooks.h"
#include "devices/cTessory.h"
#include "devices/ui/dlgquerytessory.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "settings/ui/GeneralPage.h"
#include "settings/ui/MemberNumbersPage.h"
#include "settings/ui/PeripheralsPage.h"
#include "tests/settings/OptionsFixture.h"
#include "tests/support/FakeScanServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The helpers address a cell by row number and column key. The grid sorts by name and not by
// insertion, so a case with several devices should get its row from rowNamed instead of assuming a
// position.
class PeripheralsTest : public OptionsFixture
{
protected:
    // A case may install a hook that captures its own local variables by reference. Those are gone
    // once the test body returns, so the hooks are reset before the base class tears down the
    // rest.
    void TearDown() override
    {
        StartupHooks::reset();
        OptionsFixture::TearDown();
    }

public: // the cases of a table call them
    // A device row; port 0 stores a USB reader (port Null).
    void addDevice(const QString& name, int port, const QString& speed, const QString& params,
                   bool enabled = true, bool cashdraw = false, const QString& server = "localhost",
                   int tcpport = 9069)
    {
        // A null QString for params is stored as SQL NULL, as port 0 is, while an empty but
        // non-null string would be stored as text. The db column is fixed to HQ, which is the
        // prefix the key check in storedDevices compares with.
        db().execNative(QStringLiteral("INSERT INTO inputdevices (db, name, enabled, tcpserver, "
                                       "tcpport, port, speed, params, cashdraw) "
                                       "VALUES ('HQ', ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
                        {name, enabled, server, tcpport, port ? QVariant(port) : QVariant(), speed,
                         params.isNull() ? QVariant() : QVariant(params), cashdraw});
    }
    // Every device row as "name|enabled|server|tcpport|port|speed|params|cashdraw|deleted?|k?".
    QStringList storedDevices()
    {
        // NULL is spelled out as the word null so that it differs from an empty text. Deleted rows
        // are listed too, with 1 in the ninth field, and the last field is 1 when the key equals
        // db, a dot and id, as in HQ.5. Ordering by id keeps the expected lists independent of the
        // grid's sorting.
        return rowsOf(QStringLiteral(
            "SELECT name, enabled, tcpserver, tcpport, coalesce(port, 'null'), speed, "
            "coalesce(params, 'null'), cashdraw, deleted IS NOT NULL, k = db || '.' || id "
            "FROM inputdevices ORDER BY id"));
    }

    PeripheralsPage* page(frmOptions& dialog)
    {
        return static_cast<PeripheralsPage*>(dialog.page(frmOptions::Peripherals));
    }
    Grid& grid(frmOptions& dialog) { return page(dialog)->tlstper->grid(); }
    int column(frmOptions& dialog, const char* key)
    {
        return grid(dialog).topLevel().columnIndex(QLatin1String(key));
    }
    // Returns -1 when no row has that name, and callers pass the result on unchecked. The row
    // number holds only until the list is sorted, reloaded or shortened, so look it up again after
    // such a step.
    int rowNamed(frmOptions& dialog, const QString& name)
    {
        for (int row = 0; row < grid(dialog).rowCount(); ++row)
            if (grid(dialog).text(row, QStringLiteral("name")) == name)
                return row;
        return -1;
    }
    // What a cell shows.
    QString shown(frmOptions& dialog, int row, const char* key)
    {
        // Reads the cell as displayed, not the value behind it: params of e,7,2 come out as Even,
        // 7 and 2 in three separate columns.
        return grid(dialog).cellView(row, column(dialog, key)).text;
    }
    // A cell edit committed as the cell's editor commits it.
    void commit(frmOptions& dialog, int row, const char* key, const QVariant& value)
    {
        GridItemModel* model = grid(dialog).itemModel();
        // The flush comes before the index is taken, so that row and column are resolved against
        // the model as it stands afterwards.
        grid(dialog).flushView();
        model->setData(model->indexOfRow(row, column(dialog, key)), value, Qt::EditRole);
    }
    void clickCell(frmOptions& dialog, int row, const char* key)
    {
        GridView* view = page(dialog)->tlstper;
        grid(dialog).flushView();
        const QRect rect =
            view->visualRect(grid(dialog).itemModel()->indexOfRow(row, column(dialog, key)));
        // visualRect answers in viewport coordinates, so the click has to go to the viewport and
        // not to the view itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }
    void apply(frmOptions& dialog)
    {
        click(dialog.findChild<QPushButton*>(QStringLiteral("cmdApply")));
    }
};

TEST_F(PeripheralsTest, StoredRowsShowAsSerialOrUsbReadersSortedByName)
{
    addDevice("Zeta Reader", 2, "9600", "e,7,2");
    // The USB row is given serial params on purpose, to show below that its parity cell stays
    // blank even though o,5,1 is stored.
    addDevice("Alpha Finger", 0, "U.are.U 4500", "o,5,1");
    auto dialog = open();
    Grid& g = grid(*dialog);
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.topLevel().column(0).width(), 0.0);

    EXPECT_EQ(shown(*dialog, 0, "name"), QStringLiteral("Alpha Finger"));
    EXPECT_EQ(shown(*dialog, 0, "type"), QStringLiteral("USB Biometric"));
    // A USB reader keeps its device name in the speed column, and the grid shows it under usbdev
    // instead.
    EXPECT_EQ(shown(*dialog, 0, "usbdev"), QStringLiteral("U.are.U 4500"));
    EXPECT_EQ(shown(*dialog, 0, "parity"), QString());

    EXPECT_EQ(shown(*dialog, 1, "type"), QStringLiteral("Serial Bar/Mag"));
    EXPECT_EQ(shown(*dialog, 1, "port"), QStringLiteral("2"));
    EXPECT_EQ(shown(*dialog, 1, "speed"), QStringLiteral("9600"));
    EXPECT_EQ(shown(*dialog, 1, "parity"), QStringLiteral("Even"));
    EXPECT_EQ(shown(*dialog, 1, "data"), QStringLiteral("7"));
    EXPECT_EQ(shown(*dialog, 1, "stop"), QStringLiteral("2"));

    // Cells that don't apply to the row's type are recognised by the palette's disabled text
    // colour. For the USB row they must also refuse to start an editor, and the serial row is the
    // counter-check that the same columns are not grey there.
    const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    for (const char* key : {"port", "speed", "parity", "data", "stop", "cashdraw"}) {
        EXPECT_EQ(g.cellView(0, column(*dialog, key)).look.textColour, grey) << key;
        EXPECT_EQ(g.cellView(0, column(*dialog, key)).look.editStart, GridEditSettings::Never);
        EXPECT_NE(g.cellView(1, column(*dialog, key)).look.textColour, grey) << key;
    }
    EXPECT_EQ(g.cellView(1, column(*dialog, "usbdev")).look.textColour, grey);
    EXPECT_NE(g.cellView(0, column(*dialog, "usbdev")).look.textColour, grey);
    // Loading and formatting the rows must not count as an edit.
    EXPECT_FALSE(dialog->isChanged());
}

TEST_F(PeripheralsTest, ANewDeviceSavedUnchangedIsAnEnabledSerialReaderKeyedAtOnce)
{
    auto dialog = open();
    // The menu's enabled state is worked out when the popup is prepared, so this call has to come
    // before the check. With no rows there is nothing to delete.
    page(*dialog)->pop_InitPopupMenu();
    EXPECT_FALSE(page(*dialog)->pop().isEnabled(PeripheralsPage::DeletePeripheral));
    page(*dialog)->pop_Click(PeripheralsPage::NewPeripheral);
    EXPECT_TRUE(dialog->isChanged());
    apply(*dialog);
    // Read field by field: enabled, localhost port 9069, Comm 1, speed 9600, params n,8,1, not the
    // cash drawer, not deleted, and a key that matches its id.
    EXPECT_EQ(storedDevices(), QStringList{"New Device|1|localhost|9069|1|9600|n,8,1|0|0|1"});
    // The list is read again: the row now carries its key.
    EXPECT_FALSE(grid(*dialog).text(0, QStringLiteral("k")).isEmpty());
}

// A save that fails at any statement leaves the batch as it was: the next one stores the new
// device once, and the deleted one stays deleted.
TEST_F(PeripheralsTest, AFailedSaveKeepsTheBatchForTheNextSave)
{
    addDevice("Old Reader", 2, "9600", "n,8,1");
    auto dialog = open();
    page(*dialog)->tlstper->grid().setRowSelected(0, true);
    page(*dialog)->pop_Click(PeripheralsPage::DeletePeripheral);
    page(*dialog)->pop_Click(PeripheralsPage::NewPeripheral);
    const QStringList before = storedDevices();
    int failing = 1;
    // Each round makes a later statement of the save fail. If a save ran five statements, rounds 1
    // to 5 would fail and round 6 would go through, clearing the changed flag and ending the loop.
    // The bound of 100 only stops a save that never succeeds, which the final row comparison would
    // then report.
    for (; failing < 100; ++failing) {
        db().failStatement(failing);
        apply(*dialog);
        db().clearFailure();
        if (!dialog->isChanged())
            break;
        EXPECT_EQ(storedDevices(), before) << failing;
    }
    // Shows that at least one save really was made to fail; otherwise the loop would have proved
    // nothing.
    EXPECT_GT(failing, 1);
    EXPECT_EQ(storedDevices(), QStringList({"Old Reader|1|localhost|9069|2|9600|n,8,1|0|1|1",
                                            "New Device|1|localhost|9069|1|9600|n,8,1|0|0|1"}));
}

TEST_F(PeripheralsTest, ADeviceChangedOrDeletedElsewhereIsRefusedByNameAndTheListShowsTheStore)
{
    const struct
    {
        // The label of the case, followed by the SQL run behind the dialog's back, the start of
        // the expected message and the names the grid should show after Apply.
        const char* what;
        const char* elsewhere;
        const char* said; // nullptr: saved
        QStringList listed;
    } cases[] = {
        {"stamped deleted",
         "UPDATE inputdevices SET deleted = 46000 WHERE name = 'Door'",
         "The peripheral \"Door\" was deleted elsewhere",
         {"Desk"}},
        {"deleted outright",
         "DELETE FROM inputdevices WHERE name = 'Door'",
         "The peripheral \"Door\" was deleted elsewhere",
         {"Desk"}},
        {"its speed changed there too",
         "UPDATE inputdevices SET speed = '4800' WHERE name = 'Door'",
         "The peripheral \"Door\" was changed elsewhere since it was shown here: its speed",
         {"Desk", "Door"}},
        {"its server changed there",
         "UPDATE inputdevices SET tcpserver = 'hall' WHERE name = "
         "'Door'",
         nullptr,
         {"Desk", "Door"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db().execNative(QStringLiteral("DELETE FROM inputdevices"));
        addDevice("Door", 2, "9600", "n,8,1");
        addDevice("Desk", 3, "9600", "n,8,1");
        auto dialog = open();
        // The edit is made while the dialog still holds the row as first read, and the outside
        // change follows it. That order creates the conflict; reversed, the dialog could not be
        // holding a stale row.
        commit(*dialog, rowNamed(*dialog, QStringLiteral("Door")), "speed",
               QStringLiteral("19200"));
        db().execNative(QLatin1String(c.elsewhere));
        // Taken after the outside change, so equality later means that the refused save added
        // nothing of its own, not that the table is as the case first filled it.
        const QStringList before = storedDevices();
        dialogs().clear();
        apply(*dialog);
        // Changes to different columns don't conflict: the server set elsewhere and the speed set
        // here both survive, giving hall and 19200.
        if (!c.said) {
            EXPECT_TRUE(dialogs().messages().isEmpty());
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT tcpserver, speed FROM inputdevices WHERE "
                                            "name = 'Door'")),
                      QStringList{"hall|19200"});
        } else {
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Changed Elsewhere"));
            EXPECT_TRUE(dialogs().messages().first().text.startsWith(QLatin1String(c.said)))
                << dialogs().messages().first().text.toStdString();
            EXPECT_EQ(storedDevices(), before);
        }
        // The grid is checked after refused saves as well. A device deleted elsewhere has to
        // vanish from it, while one merely changed elsewhere stays listed.
        QStringList listed;
        for (int row = 0; row < grid(*dialog).rowCount(); ++row)
            listed << shown(*dialog, row, "name");
        EXPECT_EQ(listed, c.listed) << "the devices as stored";
    }
}

TEST_F(PeripheralsTest, TheChecksStopTheSaveBeforeAnythingIsWritten)
{
    // The steps are functions taking the test, so that each case can fill the table before the
    // dialog opens and edit afterwards. An empty edit means the stored rows alone are enough to
    // trigger the outcome.
    struct Case
    {
        const char* what;
        std::function<void(PeripheralsTest&)> rows;
        std::function<void(PeripheralsTest&, frmOptions&)> edit;
        const char* refusal; // "" when the save goes through
    };
    const Case cases[] = {
        {"two serial readers on Comm 1, one disabled",
         [](PeripheralsTest& t) {
             // The second reader is disabled and still counts as occupying Comm 1.
             t.addDevice("Desk", 1, "9600", "n,8,1");
             t.addDevice("Spare", 1, "9600", "n,8,1", false);
         },
         {},
         "Port Conflict"},
        {"the cash drawer shares its port",
         [](PeripheralsTest& t) {
             t.addDevice("Drawer", 3, "9600", "n,8,1", true, true);
             t.addDevice("Desk", 3, "9600", "n,8,1");
         },
         {},
         "Port Conflict"},
        {"a serial and a USB reader with the same Comm value",
         [](PeripheralsTest& t) {
             t.addDevice("Desk", 1, "9600", "n,8,1");
             t.addDevice("Finger", 1, "9600", "n,8,1");
         },
         [](PeripheralsTest& t, frmOptions& d) {
             // Both rows open as serial readers on Comm 1, which would be a conflict. Changing the
             // type takes Finger out of the port check although its port value remains, and the
             // device name is needed to get past the check for a USB reader without one.
             const int finger = t.rowNamed(d, QStringLiteral("Finger"));
             t.commit(d, finger, "type", QStringLiteral("usbfinger"));
             t.commit(d, finger, "usbdev", QStringLiteral("Reader 1"));
         },
         ""},
        {"a USB reader without a device",
         [](PeripheralsTest& t) { t.addDevice("Desk", 1, "9600", "n,8,1"); },
         [](PeripheralsTest& t, frmOptions& d) {
             t.commit(d, 0, "type", QStringLiteral("usbfinger"));
         },
         "Incorrect Settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().execNative(QStringLiteral("DELETE FROM inputdevices"));
        c.rows(*this);
        const QStringList devices = storedDevices();
        const QString settings = storedSettings();
        dialogs().clear();
        auto dialog = open();
        if (c.edit)
            c.edit(*this, *dialog);
        // Settings on two other pages are edited as well. Were they written before the device
        // checks ran, the comparison of stored settings after a refusal would show it.
        dialog->numbers()->chkusegen->setChecked(true);
        dialog->general()->chkCalls->click();
        apply(*dialog);
        if (*c.refusal) {
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_EQ(dialogs().messages().first().title, QLatin1String(c.refusal));
            EXPECT_EQ(storedDevices(), devices);
            EXPECT_EQ(storedSettings(), settings);
            // The refused edits are still pending, so the user can correct the device and save
            // again.
            EXPECT_TRUE(dialog->isChanged());
        } else {
            EXPECT_TRUE(dialogs().messages().isEmpty());
            EXPECT_FALSE(dialog->isChanged());
        }
    }
}

TEST_F(PeripheralsTest, ASerialReaderTurnedUsbIsSavedWithoutItsSerialSettings)
{
    addDevice("Desk", 4, "19200", "e,7,1");
    auto dialog = open();
    commit(*dialog, 0, "type", QStringLiteral("usbfinger"));
    const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    for (const char* key : {"port", "speed", "parity", "data", "stop"})
        EXPECT_EQ(grid(*dialog).cellView(0, column(*dialog, key)).look.textColour, grey) << key;
    EXPECT_EQ(shown(*dialog, 0, "port"), QStringLiteral("4")); // kept, greyed
    commit(*dialog, 0, "usbdev", QStringLiteral("Finger 2"));
    apply(*dialog);
    // The port and params are stored as null, and the speed column now holds the device name in
    // place of 19200. The greyed values survive in the grid only until the save.
    EXPECT_EQ(storedDevices(), QStringList{"Desk|1|localhost|9069|null|Finger 2|null|0|0|1"});
}

TEST_F(PeripheralsTest, TheDeviceCellIsChosenFromTheScanServersList)
{
    addDevice("Finger", 0, "Old Reader", QString(), true, false, "scanhost", 7001);
    // The chooser below captures these three by reference, so they are declared ahead of the
    // dialog and outlive it.
    QStringList asked;
    QWidget* askedOver = nullptr;
    std::optional<QString> answer = QStringLiteral("New Reader");
    auto* peripherals = new PeripheralsPage([&](QWidget* owner, const QString& host, int port,
                                                const QString& current) -> std::optional<QString> {
        // Records host, port and the current device as one text, so a single comparison shows that
        // all three came from the edited row.
        asked << QStringLiteral("%1:%2 %3").arg(host).arg(port).arg(current);
        askedOver = owner;
        return answer;
    });
    auto dialog = open({.peripherals = peripherals});
    page(*dialog)->tlstper->editCell(0, column(*dialog, "usbdev"));
    EXPECT_EQ(asked, QStringList{"scanhost:7001 Old Reader"});
    EXPECT_EQ(askedOver, dialog.get());
    EXPECT_EQ(shown(*dialog, 0, "usbdev"), QStringLiteral("New Reader"));
    // The chooser takes the place of an inline editor, so no line edit may be left in the
    // viewport.
    EXPECT_EQ(page(*dialog)->tlstper->viewport()->findChild<QLineEdit*>(), nullptr);

    // An empty answer stands for a cancelled choice and must leave the cell as it was.
    answer.reset();
    page(*dialog)->tlstper->editCell(0, column(*dialog, "usbdev"));
    EXPECT_EQ(shown(*dialog, 0, "usbdev"), QStringLiteral("New Reader"));
}

TEST_F(PeripheralsTest, TheOptionsDialogAsksTheDevicesScanServerForItsReaders)
{
    FakeScanServer server;
    // The server has to be listening before the device is added, because its port number is stored
    // in the row.
    ASSERT_TRUE(server.listen());
    server.setDevices({"Left reader", "Right reader"});
    addDevice("Finger", 0, "Old Reader", QString(), true, false, "127.0.0.1", server.port());
    auto dialog = open();
    QStringList seen;
    QTimer poll;
    // editCell does not return while the modal query dialog is open, so the dialog is operated
    // from a timer that fires inside its event loop. Ticks are ignored until the dialog is active
    // and its list is enabled, since there is nothing to pick earlier.
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* query = qobject_cast<dlgquerytessory*>(QApplication::activeModalWidget());
        if (!query || !query->devices()->isEnabled())
            return;
        seen << query->windowTitle() << query->status();
        QListWidget* names = query->devices();
        // Item 1 is the second name, Right reader, so taking the first entry by default would not
        // pass.
        QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                          names->visualItemRect(names->item(1)).center());
        query->okButton()->click();
    });
    poll.start(5);
    page(*dialog)->tlstper->editCell(0, column(*dialog, "usbdev"));
    EXPECT_EQ(seen, QStringList({"Select Tessory Scanner", "2 Devices Loaded"}));
    EXPECT_EQ(shown(*dialog, 0, "usbdev"), QStringLiteral("Right reader"));
}

TEST_F(PeripheralsTest, DeletionsWaitForTheSaveAndLeaveTheScanServerLinks)
{
    FakeScanServer server;
    ASSERT_TRUE(server.listen());
    for (const char* name : {"Door", "Desk", "Gym"})
        addDevice(QLatin1String(name), 0, "Reader", QString(), true, false, "127.0.0.1",
                  server.port());
    const QStringList before = storedDevices();
    {
        auto dialog = open();
        Grid& g = grid(*dialog);
        g.setRowSelected(rowNamed(*dialog, "Door"), true);
        g.setRowSelected(rowNamed(*dialog, "Desk"), true);
        page(*dialog)->pop_InitPopupMenu();
        EXPECT_TRUE(page(*dialog)->pop().isEnabled(PeripheralsPage::DeletePeripheral));
        page(*dialog)->pop_Click(PeripheralsPage::DeletePeripheral);
        EXPECT_EQ(g.rowCount(), 1);
        // The answer is set before the click because the question about unsaved changes comes up
        // while the click is being handled.
        dialogs().answer(Dialogs::No);
        click(dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel")));
    }
    EXPECT_EQ(storedDevices(), before);

    auto dialog = open();
    Grid& g = grid(*dialog);
    // The key is read before the deletion changes the rows; it identifies the one device the link
    // should still carry.
    const QString gym = g.text(rowNamed(*dialog, "Gym"), QStringLiteral("k"));
    g.setRowSelected(rowNamed(*dialog, "Door"), true);
    g.setRowSelected(rowNamed(*dialog, "Desk"), true);
    page(*dialog)->pop_Click(PeripheralsPage::DeletePeripheral);
    click(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")));
    EXPECT_FALSE(dialog->isVisible());
    // Deleted devices stay in the table with their values and are only stamped, which is the 1 in
    // the ninth field.
    EXPECT_EQ(
        storedDevices(),
        QStringList(
            {"Door|1|127.0.0.1|" + QString::number(server.port()) + "|null|Reader|null|0|1|1",
             "Desk|1|127.0.0.1|" + QString::number(server.port()) + "|null|Reader|null|0|1|1",
             "Gym|1|127.0.0.1|" + QString::number(server.port()) + "|null|Reader|null|0|0|1"}));
    cTessory& links = cTessory::shared();
    // All three devices used the same server and port, so one link remains, listing only Gym. This
    // is an assertion because the next line reads link 0.
    ASSERT_EQ(links.linkCount(), 1);
    EXPECT_EQ(links.devices(0), QStringList{gym});
    EXPECT_TRUE(server.waitForConnections(1));
}

TEST_F(PeripheralsTest, OneSerialRowIsTheCashDrawerAndTheDrawerIsReadAfterTheSave)
{
    addDevice("Desk", 1, "9600", "n,8,1");
    addDevice("Drawer", 2, "2400", "e,7,1");
    addDevice("Finger", 0, "Reader", QString());
    QStringList drawerReads;
    // The hook queries the table itself, so what it records shows whether the flags were already
    // stored when it ran.
    StartupHooks::hooks().loadCashDrawer = [&] {
        const auto rs = db().openRecordset(QStringLiteral(
            "select * from inputdevices where deleted is null and cashdraw and enabled"));
        drawerReads << (rs->eof() ? QStringLiteral("none")
                                  : rs->text(QStringLiteral("port")) + u' ' +
                                        rs->text(QStringLiteral("speed")) + u',' +
                                        rs->text(QStringLiteral("params")));
    };
    auto dialog = open();
    // The cash drawer cell of a USB reader is inactive, so the click must not even mark the dialog
    // as changed.
    clickCell(*dialog, rowNamed(*dialog, "Finger"), "cashdraw");
    EXPECT_FALSE(dialog->isChanged());
    clickCell(*dialog, rowNamed(*dialog, "Desk"), "cashdraw");
    // Ticking Drawer has to clear the tick just set on Desk, as only one row may be the drawer.
    clickCell(*dialog, rowNamed(*dialog, "Drawer"), "cashdraw");
    EXPECT_TRUE(dialog->isChanged());
    apply(*dialog);
    const auto flags =
        db().openNative(QStringLiteral("SELECT group_concat(name || '=' || cashdraw, ' ') FROM "
                                       "(SELECT * FROM inputdevices ORDER BY name)"));
    EXPECT_EQ(flags->value(0).toString(), QStringLiteral("Desk=0 Drawer=1 Finger=0"));
    // Exactly one read is expected. A call when the dialog opened would have added none to the
    // list, and a call before the rows were written would have missed the Drawer row.
    EXPECT_EQ(drawerReads, QStringList{"2 2400,e,7,1"});
}

} // namespace
