/*
 * Lists the contents of the "Show Me" folder in the menu and opens a chosen file. The folder tree
 * is walked recursively, and each item's key is a fixed prefix followed by the absolute path, so
 * the key alone identifies the file. Before opening, the path is checked again: it must still be a
 * file and must not look like a program.
 */
#include "menus/ui/menusShowMe.h"

#include "core/Dialogs.h"
#include "core/HomeFolder.h"
#include "menus/menusIcons.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

namespace menus {
namespace {

const QString kPrefix = QStringLiteral("showme_");

// Whether opening the file could start a program rather than show a document.
bool runsAProgram(const QFileInfo& file)
{
    // The execute permission alone is enough to refuse a file, whatever its type.
    if (file.isExecutable())
        return true;
    static const QStringList programTypes = {
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-bat"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/vnd.appimage"),
    };
    // The type is judged by name and content, and inherits() also catches types derived from a
    // listed one.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    for (const QString& program : programTypes) {
        if (type.inherits(program))
            return true;
    }
    return false;
}

} // namespace

QString showMeFolder()
{
    return HomeFolder::filePath(QStringLiteral("Show Me"));
}

void fillShowMeMenu(PopupMenu& menubar)
{
    const int parent = menubar.indexOfKey(QStringLiteral("hlpshowme"));
    // Index 0 means the menu has no "hlpshowme" item to fill.
    if (parent == 0)
        return;
    // One item with the prefix shows that the menu was filled before, and the folder is not read
    // again. The "NONE" placeholder carries the prefix too, so it also counts.
    for (int i = 1; i <= menubar.count(); ++i) {
        if (menubar.keyOfIndex(i).startsWith(kPrefix))
            return;
    }
    if (addShowMeFolder(menubar, parent, showMeFolder()) < 1)
        menubar.addItem(QStringLiteral("No Tutorials Installed"), QString(), 0, parent, -1, false,
                        false, kPrefix + QStringLiteral("NONE"));
}

int addShowMeFolder(PopupMenu& menubar, int parent, const QString& path)
{
    const QDir folder(path);
    // Also stops an empty path, which QDir would take as the current directory.
    if (!QFileInfo::exists(path) || !QFileInfo(path).isDir())
        return 0;
    int count = 0;
    // Without NoDotAndDotDot the walk would enter "." and never end.
    const QFileInfoList subfolders =
        folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& sub : subfolders) {
        const QString key = kPrefix + sub.absoluteFilePath();
        // Added first because the files below need its index as their parent; removed by key when
        // no file is found in it or deeper.
        const int item =
            menubar.addLiteralItem(sub.fileName(), QString(), 0, parent,
                                   iconIndex(QStringLiteral("folder")), false, true, key);
        const int below = addShowMeFolder(menubar, item, sub.absoluteFilePath());
        if (below > 0)
            count += below;
        else
            menubar.removeItem(key);
    }
    const QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files) {
        menubar.addLiteralItem(file.fileName(), QString(), 0, parent, -1, false, true,
                               kPrefix + file.absoluteFilePath());
        ++count;
    }
    // Counts files, not folders: two files here and three in a subfolder give 5.
    return count;
}

void openShowMe(const QString& path)
{
    const QFileInfo file(path);
    const QString title = QStringLiteral("Show Me");
    // The menu may be older than the folder's contents, so the file can have gone since it was
    // listed.
    if (!file.isFile()) {
        Dialogs::inform(title,
                        QStringLiteral("The tutorial ") + file.fileName() +
                            QStringLiteral(" could not be found."),
                        Dialogs::Icon::Warning);
        return;
    }
    if (runsAProgram(file)) {
        Dialogs::inform(title,
                        file.fileName() +
                            QStringLiteral(" is a program, not a tutorial, and is not "
                                           "started."),
                        Dialogs::Icon::Warning);
        return;
    }
    // fromLocalFile treats the text as a path, so a "#" in a file name is not read as the start of
    // a fragment.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath())))
        Dialogs::inform(title,
                        QStringLiteral("The tutorial ") + file.fileName() +
                            QStringLiteral(" could not be opened."),
                        Dialogs::Icon::Warning);
}

} // namespace menus
