#include "core/ui/ModalDialog.h"

#include "core/RunTimeError.h"
#include "core/ui/WindowFactory.h"

#include <QDialog>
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

int run(const QString& kind, QWidget* owner, const std::function<void(QDialog*)>& load)
{
    if (!WindowFactory::has(kind))
        return 0;
    QWidget* window = WindowFactory::create(kind);
    auto* created = qobject_cast<QDialog*>(window);
    if (!created) {
        delete window;
        throw RunTimeError(13,
                           QStringLiteral("The window %1 cannot be shown as a dialog.").arg(kind));
    }
    // The dialog may delete itself on closing; the guard deletes it otherwise.
    std::unique_ptr<QPointer<QDialog>, DeleteLive> dialog(new QPointer<QDialog>(created));
    if (load)
        load(created);
    if (owner)
        created->setParent(owner, created->windowFlags() | Qt::Dialog);
    created->setWindowModality(Qt::ApplicationModal);
    return created->exec();
}

} // namespace ModalDialog
