// The item's icon: read from a picture file, written to one as PNG, and moved through the
// clipboard. The picture reaches the item at the next save.
#include "core/Dialogs.h"
#include "core/RoutinesUtil.h"
#include "core/ui/EventGuard.h"
#include "platform/base/Error.h"
#include "platform/imagebox/ui/ImageBoxView.h"
#include "stock/StockLog.h"
#include "stock/ui/frmItemEdit.h"

#include <QLineEdit>
#include <QSaveFile>

// Works on the one picture held in m_icon, which the icon commands share with the save code.
// Loading, cutting, pasting and clearing alter it in memory, then call showIcon and change so that
// the window and its unsaved state follow. Exporting and copying leave the record alone. The later
// save exports m_icon again and compares the bytes with m_loadedIcon to tell whether the picture
// was changed.
void frmItemEdit::loadIcon()
{
    // Trimmed just for the blank test: a name of spaces gets the general title, any other appears
    // as typed.
    const QString name = Routines::trimBlanks(txtname->text());
    const QString path = Dialogs::provider().openFile(
        {name.isEmpty() ? QStringLiteral("Select icon for this item")
                        : QStringLiteral("Select icon for ") + txtname->text(),
         QString(),
         QStringLiteral("Supported Image Types (*.bmp *.gif *.jpg *.jpeg *.png *.wbmp *.wbm "
                        "*.tif *.tiff)"),
         {}});
    // A cancelled dialog or a file that is no picture leaves the icon as it was.
    if (!path.isEmpty())
        EventGuard::runLogged(lcStock(), QStringLiteral("reading the icon file ") + path,
                              [&] { m_icon.loadFile(path); });
    showIcon();
    change();
}

void frmItemEdit::saveIcon()
{
    if (m_icon.isEmpty()) {
        Dialogs::inform(QStringLiteral("Save Icon"),
                        QStringLiteral("This item has no icon to save. Load or paste one first."));
        return;
    }
    const QString path = Dialogs::provider().saveFile(
        {QStringLiteral("Save icon of ") + txtname->text(), QString(),
         QStringLiteral("PNG Image (*.png)"), txtname->text() + QStringLiteral(".png")});
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves an existing picture intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(m_icon.exportBytes(ImageBox::StoredFormat)) < 0 || !file.commit())
        throw talvora::Error(QStringLiteral("The icon could not be written to %1: %2. Choose "
                                            "another folder and try again.")
                                 .arg(path, file.errorString()));
}

void frmItemEdit::editIcon(IconEdit command)
{
    switch (command) {
    // Copy returns early because the picture is unchanged: falling through to change would mark
    // the record edited.
    case IconEdit::Copy:
        m_icon.copyToClipboard();
        return;
    case IconEdit::Cut:
        // The copy must come before the clear, which empties the picture it is taken from.
        m_icon.copyToClipboard();
        m_icon.clear();
        break;
    case IconEdit::Paste:
        m_icon.pasteFromClipboard();
        break;
    case IconEdit::Clear:
        m_icon.clear();
        break;
    }
    showIcon();
    change();
}
