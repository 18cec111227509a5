// The member window's menu bar: the shared menus answer first; the window runs the Picture
// commands and its two File commands, and enables Cut, Copy, Clear, Paste and Save as each
// menu opens.
#include "core/ChunkFile.h"
#include "core/ui/ComboItems.h"
#include "core/ui/EventGuard.h"
#include "members/ui/frmStudent.h"
#include "menus/ui/menusDispatch.h"
#include "platform/db/RowEditor.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>

void frmStudent::menubar_Click(int index)
{
    QString parentKey;
    QString key;
    // The list windows it opens select their location by key, not by the name the box shows.
    const bool handled = menus::menuClick(menubar, index, parentKey, key, this, nullptr, QString(),
                                          ComboItems::currentKey(cmbdojang));
    EventGuard::run([&] {
        if (!handled && parentKey == QLatin1String("mnuPictureTOP"))
            menucommand(parentKey, key);
        // The window's own File commands, whatever the shared menus made of them.
        if (parentKey == QLatin1String("mnuFileTOP"))
            menucommand(parentKey, key);
    });
}

void frmStudent::menucommand(const QString& parentKey, const QString& key)
{
    if (parentKey == QLatin1String("mnuFileTOP")) {
        if (key == QLatin1String("memnum")) {
            txtmember->setEnabled(true);
            txtmember->setFocus(Qt::OtherFocusReason);
            txtmember->setSelection(0, 200);
        } else if (key == QLatin1String("save")) {
            dosave();
        }
        return;
    }
    static const QHash<QString, PhotoCommand> commands{
        {QStringLiteral("copy"), PhotoCommand::Copy},
        {QStringLiteral("cut"), PhotoCommand::Cut},
        {QStringLiteral("paste"), PhotoCommand::Paste},
        {QStringLiteral("clear"), PhotoCommand::Clear},
        {QStringLiteral("load"), PhotoCommand::Load},
        {QStringLiteral("acquire"), PhotoCommand::Acquire},
        {QStringLiteral("editing"), PhotoCommand::Edit},
    };
    if (const auto found = commands.constFind(key); found != commands.constEnd())
        photocommand(*found);
}

void frmStudent::menubar_InitPopupMenu(int index)
{
    const QString key = menus::menuInitPopup(menubar, index, this, nullptr);
    EventGuard::run([&] {
        if (key == QLatin1String("mnuPictureTOP"))
            picturemenu();
        else if (key == QLatin1String("mnuFileTOP"))
            menubar.setEnabled(menubar.indexOfKey(QStringLiteral("save")), m_dirty && !gone());
    });
}

void frmStudent::picturemenu()
{
    bool paste = false;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data && data->hasUrls()) {
        // One picture file: the editor loads it.
        const QStringList files = ClipboardGetFiles();
        paste = files.size() == 1 && data->urls().size() == 1 &&
                chunkfile::ispicturefile(files.first());
    } else {
        paste = data && data->hasImage();
    }
    menubar.setEnabled(menubar.indexOfKey(QStringLiteral("paste")), paste);
    // Only a photo the member has: a picture loaded but not yet accepted is no photo, and a
    // member deleted elsewhere has none.
    const bool photo = !dbpic.isEmpty() && !gone() && !dbmember().isNull(QStringLiteral("Picture"));
    for (const char* key : {"cut", "copy", "clear"})
        menubar.setEnabled(menubar.indexOfKey(QLatin1String(key)), photo);
}
