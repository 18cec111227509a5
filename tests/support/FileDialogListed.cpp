#include "tests/support/FileDialogListed.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

// The type the dialog's list shows for `name`: empty until the dialog has told it.
QString shownType(const QTreeView& list, const QString& name)
{
    const QAbstractItemModel* model = list.model();
    const QModelIndex root = list.rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
        if (model->index(row, 0, root).data().toString() == name)
            return model->index(row, 2, root).data().toString();
    }
    return {};
}

} // namespace

void cancelOnceListed(const QStringList& files, QStringList& types,
                      const std::function<void(QFileDialog&)>& atListed)
{
    QTimer::singleShot(0, [&files, &types, atListed] {
        QFileDialog* dialog = nullptr;
        // A dialog that never opens, or a list that never shows the files, is found by the test.
        static_cast<void>(QTest::qWaitFor([&] {
            dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            return dialog != nullptr;
        }));
        if (!dialog)
            return;
        dialog->setViewMode(QFileDialog::Detail);
        const auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        static_cast<void>(QTest::qWaitFor([&] {
            types.clear();
            for (const QString& file : files)
                types << shownType(*list, QFileInfo(file).fileName());
            return !types.contains(QString());
        }));
        atListed(*dialog);
        dialog->reject();
    });
}
