// The member's photo: the frame that shows it, the pictures dropped on it or on the window,
// the photo editor over the working picture, and the photo kept in the member's row (as PNG,
// with the day it was accepted) until the window saves.
#include "core/ChunkFile.h"
#include "core/DBCalls.h"
#include "core/ui/EventGuard.h"
#include "lists/DragSource.h"
#include "members/ui/PageFill.h"
#include "members/ui/frmStudent.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/RowEditor.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "platform/imagebox/ui/ImageBoxView.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

// The drag and drop and the double click of the photo frame, and drops on the rest of the
// window.
class PhotoDrops : public QObject
{
public:
    // The window is the QObject parent and so deletes this filter; nobody else has to keep the
    // pointer. The window and the frame are held by reference, not owned.
    PhotoDrops(frmStudent& window, QLabel& frame)
        : QObject(&window), m_window(window), m_frame(frame)
    {}

protected:
    // One filter serves both widgets, and the watched pointer decides which rules apply. A true
    // result ends the event here, before the widget's own handlers; false lets it through.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_frame)
            return frameEvent(event);
        if (watched == &m_window)
            return windowEvent(event);
        return false;
    }

private:
    // A drag begun inside the program is judged by its source widget, one from outside by its mime
    // data.
    static bool fromProgram() { return DragSource::inProgress(); }

    bool frameEvent(QEvent* event)
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so this cast holds for both cases.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Starts as a refusal, so a check that ends before assigning it leaves the drag
            // refused.
            bool take = false;
            EventGuard::run([&] {
                take = fromProgram() ? takesControl(DragSource::current())
                                     : m_window.pic_OLEDragOver(drag->mimeData());
            });
            answer(drag, take);
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QMimeData* data = drop->mimeData();
            // The drop is answered before the handler runs, since the handler may open the editor
            // and stay there until it is closed. Its outcome, such as false from pic_DragDrop,
            // does not alter the answer.
            drop->setDropAction(Qt::MoveAction);
            drop->accept();
            EventGuard::run([&] {
                if (fromProgram())
                    m_window.pic_DragDrop(DragSource::current());
                else
                    m_window.pic_OLEDragDrop(data);
            });
            return true;
        }
        case QEvent::MouseButtonDblClick:
            EventGuard::run([&] { m_window.pic_DblClick(); });
            return true;
        default:
            return false;
        }
    }

    bool windowEvent(QEvent* event)
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            answer(drag,
                   !fromProgram() && !overFrame(drag->position()) && singleFile(drag->mimeData()));
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // Form_OLEDragDrop checks the file count itself, so it is not tested here. True is
            // returned even for a refused drop, which keeps the window's own drop handling from
            // running.
            if (fromProgram() || overFrame(drop->position())) {
                drop->ignore();
                return true;
            }
            const QMimeData* data = drop->mimeData();
            drop->acceptProposedAction();
            EventGuard::run([&] { m_window.Form_OLEDragDrop(data); });
            return true;
        }
        default:
            return false;
        }
    }

    // What the frame refused reaches the window too; the frame's answer stands.
    bool overFrame(const QPointF& at) const { return m_window.childAt(at.toPoint()) == &m_frame; }
    // These are the two source types pic_DragDrop can use. A type added there must be added here
    // too, or the frame refuses the drag before it can be dropped.
    static bool takesControl(QObject* source)
    {
        return qobject_cast<GridView*>(source) || qobject_cast<ImageBoxView*>(source);
    }
    static bool singleFile(const QMimeData* data)
    {
        // The size is tested before constFirst, which needs a list that is not empty. Two files
        // dragged together are refused.
        return data && data->hasUrls() && data->urls().size() == 1 &&
               data->urls().constFirst().isLocalFile();
    }
    static void answer(QDragMoveEvent* drag, bool take)
    {
        if (take) {
            drag->setDropAction(Qt::MoveAction);
            drag->accept();
        } else {
            drag->setDropAction(Qt::IgnoreAction);
            drag->ignore();
        }
    }

    frmStudent& m_window;
    QLabel& m_frame;
};

namespace {

// A picture read for the photo: a failure leaves the working photo as it was, and is logged.
bool loadInto(ImageBox& box, const QString& file)
{
    return EventGuard::runLogged(lcMembers(), QStringLiteral("loading a photo"),
                                 [&] { box.loadFile(file); });
}

} // namespace

void frmStudent::setupphoto()
{
    pic->setToolTip(
        QStringLiteral("Double-click to edit/replace, or select an option from the Picture menu."));
    // Qt offers drags to widgets that accept drops, so both the frame and the window must be
    // switched on for the filter to see them.
    pic->setAcceptDrops(true);
    setAcceptDrops(true);
    auto* drops = new PhotoDrops(*this, *pic);
    pic->installEventFilter(drops);
    installEventFilter(drops);
}

// --- Taking and reverting ----------------------------------------------------------------------

void frmStudent::showphoto()
{
    // The frame gets a preview sized to its present contents rectangle, while dbpic keeps the
    // picture itself; what is stored is exported from dbpic.
    if (dbpic.isEmpty())
        pic->clear();
    else
        pic->setPixmap(QPixmap::fromImage(dbpic.preview(pic->contentsRect().size())));
}

// Makes a picture the member's photo. The argument may be dbpic itself, as when DropPicture calls
// this. The row values wait in the row editor until dosave calls row.save().
void frmStudent::setpicture(const ImageBox& edited)
{
    dbpic.setPicture(edited.picture());
    // A member deleted elsewhere has no row to hold it; the window still shows it.
    if (!gone()) {
        Db::RowEditor& row = dbmember();
        // resetpicture and pic_DragDrop import these bytes with the same format constant, so the
        // three must change together.
        row.setValue(QStringLiteral("Picture"), dbpic.exportBytes(ImageBox::StoredFormat));
        row.setValue(QStringLiteral("last photo"), Clock::today());
    }
    showphoto();
    change(Header);
}

void frmStudent::resetpicture()
{
    // Cleared first, so that a member whose Picture is Null gets an empty frame instead of the
    // previous working picture.
    dbpic.clear();
    // A member deleted elsewhere has no photo stored to go back to.
    if (!gone()) {
        Db::RowEditor& row = dbmember();
        if (!row.isNull(QStringLiteral("Picture")))
            EventGuard::runLogged(lcMembers(), QStringLiteral("showing the member's photo"), [&] {
                dbpic.importBytes(row.value(QStringLiteral("Picture")).toByteArray(),
                                  ImageBox::StoredFormat);
            });
    }
    showphoto();
}

void frmStudent::DropPicture(const QString& file)
{
    raise();
    activateWindow();
    // A file that cannot be read ends here, with no editor opened and the row untouched.
    if (!loadInto(dbpic, file))
        return;
    // A picture of the photo's shape needs no editing: it is the photo at once.
    if (chunkfile::isphotoshape(dbpic.height(), dbpic.width()))
        setpicture(dbpic);
    else
        openeditor(false, dlgCrop::StartNothing, true);
}

void frmStudent::openeditor(bool fromClipboard, int startaction, bool foreground)
{
    if (foreground) {
        raise();
        activateWindow();
    }
    // The window is the dialog's parent and exec runs a nested event loop, so the dialog can be
    // deleted with the window before exec returns. The QPointer is then null and the delete below
    // does nothing.
    QPointer<dlgCrop> dialog = new dlgCrop(this);
    // The form and the start action must be set before exec, which blocks until the dialog closes.
    // The result of exec is not used here.
    dialog->setform(this, fromClipboard);
    dialog->startaction = startaction;
    dialog->exec();
    delete dialog.data();
}

// --- Drops -------------------------------------------------------------------------------------

bool frmStudent::pic_OLEDragOver(const QMimeData* data)
{
    // pic_OLEDragDrop repeats this test, so the frame offers to take what the drop will then
    // accept.
    return chunkfile::ispicturedrop(data, true);
}

void frmStudent::pic_OLEDragDrop(const QMimeData* data)
{
    if (!chunkfile::ispicturedrop(data, true))
        return;
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        // The product is widened because two int sides can overflow: 50000 by 50000 is
        // 2,500,000,000, above the 32-bit limit of 2,147,483,647. A larger image than allowed is
        // not taken, and dbpic keeps what it had.
        if (qint64(image.width()) * image.height() <= ImageBox::MaxPixels)
            dbpic.setPicture(image);
    } else {
        loadInto(dbpic, data->urls().constFirst().toLocalFile());
    }
    openeditor(false, dlgCrop::StartNothing, true);
}

bool frmStudent::Form_OLEDragDrop(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().constFirst().isLocalFile())
        return false;
    loadInto(dbpic, data->urls().constFirst().toLocalFile());
    openeditor(false, dlgCrop::StartNothing, true);
    return true;
}

// Takes a photo from another picture box or from a grid's selected rows. False means that nothing
// usable was found and no editor was opened.
bool frmStudent::pic_DragDrop(QObject* source)
{
    if (auto* box = qobject_cast<ImageBoxView*>(source)) {
        dbpic.setPicture(box->box().picture());
        openeditor(false, dlgCrop::StartNothing, true);
        return true;
    }
    auto* view = qobject_cast<GridView*>(source);
    if (!view)
        return false;
    // The first selected member row whose member has a photo.
    const Grid& grid = view->grid();
    QByteArray photo;
    // Stops at the first photo found. With a row that is no Student, a member without a photo and
    // a member with one selected in that order, the first is skipped without a query and the third
    // supplies the photo.
    for (int i = 0; i < grid.selectedCount() && photo.isEmpty(); ++i) {
        const int row = grid.selectedRow(i);
        if (grid.text(row, QStringLiteral("is")) != QLatin1String("Student"))
            continue;
        const auto found =
            DBCalls::gConn().openRecordset(QStringLiteral("select picture from members where k=?"),
                                           {grid.text(row, QStringLiteral("k"))});
        // A member deleted since the grid was filled gives eof, and is passed over like one whose
        // picture is Null.
        if (!found->eof() && !found->isNull(QStringLiteral("picture")))
            photo = found->value(QStringLiteral("picture")).toByteArray();
    }
    if (photo.isEmpty())
        return false;
    if (!EventGuard::runLogged(lcMembers(), QStringLiteral("reading a dropped member's photo"),
                               [&] { dbpic.importBytes(photo, ImageBox::StoredFormat); }))
        return false;
    openeditor(false, dlgCrop::StartNothing, true);
    return true;
}

void frmStudent::pic_DblClick()
{
    openeditor(false, dlgCrop::StartNothing, false);
}

// --- The Picture menu's commands ---------------------------------------------------------------

QStringList frmStudent::ClipboardGetFiles()
{
    QStringList files;
    // The mime data belongs to the clipboard and can be null, so it is checked and never deleted
    // here.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

void frmStudent::photocommand(PhotoCommand command)
{
    switch (command) {
    case PhotoCommand::Copy:
        dbpic.copyToClipboard();
        break;
    case PhotoCommand::Cut:
        dbpic.copyToClipboard();
        // The copy comes first, because Clear empties dbpic and would leave nothing to put on the
        // clipboard.
        photocommand(PhotoCommand::Clear);
        break;
    case PhotoCommand::Clear:
        dbpic.clear();
        // Null goes into Picture alone; the "last photo" day stays as it was.
        if (!gone())
            dbmember().setValue(QStringLiteral("Picture"), QVariant());
        showphoto();
        change(Header);
        break;
    case PhotoCommand::Paste:
        openeditor(true, dlgCrop::StartNothing, false);
        break;
    case PhotoCommand::Load:
        openeditor(false, dlgCrop::StartLoad, false);
        break;
    case PhotoCommand::Acquire:
        openeditor(false, dlgCrop::StartAcquire, false);
        break;
    case PhotoCommand::Edit:
        openeditor(false, dlgCrop::StartNothing, false);
        break;
    }
}
