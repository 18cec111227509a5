#include "core/ui/ModalDialog.h"

#include <QPointer>
#include <memory>

namespace ModalDialog {
namespace {
struct DeleteLive
{
    void operator()(QPointer<QDialog>* dialog) const
    {
        delete dialog->data();
        delete dialog;
    }
};
} // namespace

int exec(QDialog* created, QWidget* owner, const std::function<void()>& load)
{
    // The dialog may delete itself on closing; the guard deletes it otherwise.
    std::unique_ptr<QPointer<QDialog>, DeleteLive> dialog(new QPointer<QDialog>(created));
    if (load)
        load();
    if (owner)
        created->setParent(owner, created->windowFlags() | Qt::Dialog);
    created->setWindowModality(Qt::ApplicationModal);
    return created->exec();
}

} // namespace ModalDialog
