#include "core/ui/NameOnlyFileIcons.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>

namespace Dialogs {
namespace {

QMimeType typeByName(const QFileInfo& info)
{
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

} // namespace

QIcon NameOnlyFileIcons::icon(const QFileInfo& info) const
{
    // Folders keep the plain folder icon: a custom one is read from a file inside.
    if (info.isDir())
        return icon(Folder);
    const QMimeType type = typeByName(info);
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), icon(File)));
}

QString NameOnlyFileIcons::type(const QFileInfo& info) const
{
    if (info.isDir())
        return QStringLiteral("Folder");
    const QMimeType type = typeByName(info);
    return type.comment().isEmpty() ? type.name() : type.comment();
}

void listByNameOnly(QFileDialog& dialog)
{
    // Not owned by the dialog; used from its list's own thread too, as Qt's default one is.
    static NameOnlyFileIcons icons;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
}

} // namespace Dialogs
