// The item editor's tests: the stock school with the editor's windows and queries registered,
// a folder and a tax group, and the editor opened as the item library opens it.
#pragma once

#include "billing/Financials.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/Log.h"
#include "core/ui/ComboItems.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "devices/ui/scancodectl.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/NamedQueries.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "stock/StockQueries.h"
#include "stock/ui/StockWindows.h"
#include "stock/ui/frmItemEdit.h"
#include "tests/stock/StockSchool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

class ItemEditSchool : public StockSchool
{
protected:
    void SetUp() override
    {
        StockSchool::SetUp();
        ASSERT_EQ(Financials::loadsysaccounts(), QStringList());
        DataLinks::reloadlists();
        Stock::registerQueries();
        Stock::registerWindows();
        m_folder = folder(QStringLiteral("Sparring"));
        taxGroup(QStringLiteral("HQ.gstgroup"), 0.1);
    }
    void TearDown() override
    {
        closeOpenWindows();
        forgetStockWindows();
        Db::NamedQueries::remove(Stock::itemsAndSizesQuery);
        StockSchool::TearDown();
    }

    // The editor of the key ("" a new item in the folder) as the item library opens it.
    frmItemEdit* openItem(const QString& key, int category = 0)
    {
        Routines::openstockitem(key, category ? QString::number(category) : QString());
        QCoreApplication::processEvents();
        const QList<QWidget*> open = WindowFactory::loadedOfKind(StockItemKind);
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            auto* editor = qobject_cast<frmItemEdit*>(*it);
            if (editor && editor->isVisible() && editor->reuseKey() == key)
                return editor;
        }
        return nullptr;
    }
    template <class T> static T* child(QWidget* window, const char* name)
    {
        T* found = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QLineEdit* box(QWidget* w, const char* name) { return child<QLineEdit>(w, name); }
    static void retype(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // A new single item named and filed, ready to save.
    frmItemEdit* newSingle(const QString& name)
    {
        frmItemEdit* editor = openItem(QString(), m_folder);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return nullptr;
        child<QCheckBox>(editor, "chksize")->click();
        retype(box(editor, "txtname"), name);
        return editor;
    }
    static scancodectl* codes(QWidget* editor) { return child<scancodectl>(editor, "scancodes"); }
    // What the barcode list shows: each row's description and code.
    static QStringList shownCodes(QWidget* editor)
    {
        const Grid& grid = codes(editor)->list();
        QStringList rows;
        for (int row = 0; row < grid.rowCount(); ++row)
            rows << grid.text(row, QStringLiteral("name")) + QLatin1Char('=') +
                        grid.text(row, QStringLiteral("data"));
        return rows;
    }
    QVariant stored(const QString& key, const QString& column)
    {
        return db().scalarNative(
            QStringLiteral("select [%1] from [item types] where k = ?").arg(column), {key});
    }
    int count(const QString& sql) { return db().scalarNative(sql).toInt(); }
    // Each ledger row as "#from-account amount description".
    QStringList ledgerRows()
    {
        const auto& accounts = Financials::gSysAccounts();
        QStringList rows;
        const auto rs = db().openNative(
            QStringLiteral("select account, amt, description from ledger order by id"));
        for (; !rs->eof(); rs->moveNext()) {
            QString account = rs->text(QStringLiteral("account"));
            for (int n = 0; n < Financials::kSysAccountCount; ++n)
                if (accounts[n] == account)
                    account = QStringLiteral("#%1").arg(n);
            rows << account + QLatin1Char(' ') +
                        Db::Currency::fromVariant(rs->value(QStringLiteral("amt")))->toString(2) +
                        QLatin1Char(' ') + rs->text(QStringLiteral("description"));
        }
        return rows;
    }
    // A sent, open order (or an unsent one) for count units of the item.
    void onOrder(const QString& order, const QString& itemKey, int count, bool sent)
    {
        db().execNative(QStringLiteral("insert into [purch order] (db, k, [ordered from], [order "
                                       "date], closed) values ('HQ', ?, 'HQ.sup', ?, 0)"),
                        {order, sent ? QVariant(45600) : QVariant()});
        db().execNative(QStringLiteral("insert into [PO - Items] (db, k, [order], [item type], "
                                       "[count], buy) values ('HQ', ?, ?, ?, ?, 9)"),
                        {order + QStringLiteral(".line"), order, itemKey, count});
    }
    QString pictureFile(const QColor& colour)
    {
        QImage picture(24, 16, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = homeFile(QStringLiteral("icon.png"));
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    // Closes the editor with Yes to "Save Changes" while each statement of the save fails in
    // turn (the first, the second, ...), calling `failed` after each failed try, until the save
    // gets through; the number of statements that failed.
    int saveFailingEachStatement(QPointer<frmItemEdit>& editor, const std::function<void()>& failed)
    {
        int failing = 1;
        for (; editor && failing < 300; ++failing) {
            dialogs().clear();
            dialogs().answer(Dialogs::Yes);
            db().failStatement(failing);
            editor->close();
            db().clearFailure();
            QCoreApplication::processEvents();
            if (!editor)
                break;
            SCOPED_TRACE(failing);
            EXPECT_EQ(dialogs().messages().size(), 2) << "the question, then the error";
            EXPECT_EQ(dialogs().messages().last().title, QStringLiteral("Error"));
            EXPECT_TRUE(editor->changed());
            EXPECT_FALSE(DBCalls::gConn().inTransaction());
            failed();
        }
        return failing - 1;
    }

    int m_folder = 0;
};
