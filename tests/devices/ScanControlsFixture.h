// The scan controls on a plain host window, with two devices of a fake scan server that the
// background window links to: "HQ.A" ("Front desk reader") and "HQ.B" ("Back door").
#pragma once

#include "core/DataLinks.h"
#include "core/ui/ComboItems.h"
#include "devices/cTessory.h"
#include "devices/commports.h"
#include "devices/ui/dlgaddscan.h"
#include "devices/ui/frmback.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/support/FakeScanServer.h"
#include "tests/support/SchemaTest.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

class ScanControlsFixture : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        ASSERT_TRUE(server.listen());
        db().execNative("INSERT INTO inputdevices (db, k, name, enabled, tcpserver, tcpport) "
                        "VALUES ('HQ', 'HQ.A', 'Front desk reader', 1, '127.0.0.1', ?), "
                        "('HQ', 'HQ.B', 'Back door', 1, '127.0.0.1', ?)",
                        {server.port(), server.port()});
        DataLinks::reloadlists();
        commports::setEnrolmentFactory(makeScanEnrolment);
        back = std::make_unique<frmback>();
        cTessory::shared().connect2Tessory(); // the login's step
        ASSERT_TRUE(server.waitForLine("MAIN"));
        host = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        host.reset();
        back.reset();
        commports::setEnrolmentFactory({});
        SchemaTest::TearDown();
    }

    // Chooses the device in a control's scanner combo, as the user does.
    static void choose(QWidget* control, const QString& device)
    {
        auto* combo = control->findChild<QComboBox*>(QStringLiteral("cmbscanner"));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(ComboItems::indexOfKey(combo, device));
    }
    // Waits until the server has received the line after what it had received before.
    bool told(const QString& line, int from) { return server.waitForLine(line, 3000, from); }
    int sent() const { return int(server.allLines().size()); }

    // The texts the list shows, top to bottom.
    static QStringList shown(const GridView* view)
    {
        QStringList texts;
        view->grid().refresh();
        const QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 1).data().toString();
        return texts;
    }
    static int rowOfData(const Grid& grid, const QString& data)
    {
        for (int row = 0; row < grid.rowCount(); ++row) {
            if (grid.text(row, QStringLiteral("data")) == data)
                return row;
        }
        return -1;
    }

    // Runs `step` once an enrolment dialog is open (as its first step then, from inside its
    // modal loop); the poll ends with the test.
    void whenEnrolmentOpens(std::function<void(dlgaddscan*)> step)
    {
        auto* poll = new QTimer(host.get());
        QObject::connect(poll, &QTimer::timeout, poll, [poll, step] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<dlgaddscan*>(widget);
                if (dialog && dialog->isVisible()) {
                    poll->stop();
                    step(dialog);
                    return;
                }
            }
        });
        poll->start(5);
    }

    FakeScanServer server;
    std::unique_ptr<frmback> back;
    std::unique_ptr<QWidget> host;
};
