/*
 * Shows a member's photo in a small frameless window at the pointer while Ctrl is held over a list
 * row. showstudent finds the row under the pointer and makes or reuses the one popup, then showRow
 * loads the photo, places the window and starts watching the application's keys. The popup stays
 * until unload, which a key, a pointer move over the photo or a pointer off the rows brings about.
 * The open popup is held in one shared pointer, and the last decoded photo in the session.
 */
#include "members/ui/frmstudentpopup.h"

#include "core/DBCalls.h"
#include "core/Session.h"
#include "core/ui/WindowKinds.h"
#include "menus/ui/menusRows.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

namespace {

QPointer<frmstudentpopup>& current()
{
    // QPointer turns null when the widget is destroyed, so a popup deleted by being closed leaves
    // no dangling pointer here.
    static QPointer<frmstudentpopup> popup;
    return popup;
}

// The last photo decoded, by member: a browser shows the popup anew on every pointer move. A
// member's photo is not kept past the login that showed it.
struct PhotoCache
{
    QString key;
    QByteArray bytes;
    QPixmap picture;
};

PhotoCache& photoCache()
{
    return Session::current().part<PhotoCache>();
}

} // namespace

frmstudentpopup::frmstudentpopup()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_dbpic(new QLabel(this)), m_lblnone(new QLabel(QStringLiteral("No Photo"), this))
{
    WindowKinds::mark(this, StudentPopupKind);
    setAttribute(Qt::WA_DeleteOnClose);
    // The keyboard stays with the list under the pointer, so its shortcuts work.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::Window);
    setMouseTracking(true);
    m_lblnone->setObjectName(QStringLiteral("lblnone"));
    m_lblnone->setAutoFillBackground(true);
    QPalette white = m_lblnone->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_lblnone->setPalette(white);
    m_lblnone->setGeometry(0, 0, Twips::toPixels(795), Twips::toPixels(195));
    m_dbpic->setObjectName(QStringLiteral("dbpic"));
    m_dbpic->setAlignment(Qt::AlignCenter);
    m_dbpic->setMouseTracking(true);
    m_dbpic->installEventFilter(this);
    m_dbpic->raise();
    resize(designSize());
}

// At 15 twips to the pixel this is 115 by 138 pixels.
QSize frmstudentpopup::designSize()
{
    return {Twips::toPixels(1725), Twips::toPixels(2070)};
}

frmstudentpopup* frmstudentpopup::loaded()
{
    return current();
}

// A member without a photo leaves the cache alone, so this can still name an earlier member.
QString frmstudentpopup::lastPhotoMember()
{
    return photoCache().key;
}

void frmstudentpopup::unload()
{
    if (frmstudentpopup* popup = current()) {
        // Forgotten first, so the next showstudent makes a new popup. The filter goes at once
        // because deletion waits for the event loop, and until then this popup would still hear
        // keys. The wait also lets the popup's own event handlers call unload.
        current() = nullptr;
        qApp->removeEventFilter(popup);
        popup->hide();
        popup->deleteLater();
    }
}

void frmstudentpopup::showstudent(Grid* grid, QWidget*, Qt::KeyboardModifiers modifiers)
{
    const auto held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Ctrl must be the only one of the three held: Ctrl+Shift shows nothing and leaves an open
    // popup as it is.
    if (held != Qt::ControlModifier || !grid)
        return;
    GridView* view = GridView::viewOf(*grid);
    if (!view)
        return;
    const QPoint pointer = QCursor::pos();
    const int row = view->rowAt(view->mapFromGlobal(pointer).x(), view->mapFromGlobal(pointer).y());
    if (row < 0) {
        unload();
        return;
    }
    frmstudentpopup* popup = current();
    // Moves within one row stop here, without another query or a jump to the new pointer position.
    if (popup && popup->isVisible() && popup->m_popupgrid == grid && popup->m_popuprow == row)
        return;
    if (!popup) {
        popup = new frmstudentpopup;
        current() = popup;
    }
    popup->m_popupgrid = grid;
    popup->m_popuprow = row;
    popup->showRow(grid);
}

void frmstudentpopup::showRow(Grid* grid)
{
    const QString key = grid->text(m_popuprow, menus::memberKeyCell(*grid));
    // Loading comes before placing, since it sets the size that placeAt measures against the
    // screen edges.
    loadPhoto(key);
    placeAt(QCursor::pos());
    m_justshown = true;
    QWidget::show();
    // Keys go to the window that has the focus: the photo hears them first wherever they go.
    qApp->installEventFilter(this);
}

void frmstudentpopup::loadPhoto(const QString& memberKey)
{
    const auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("Select picture from members where k=?"), {memberKey});
    if (rs->eof())
        return;
    if (rs->isNull(QStringLiteral("picture"))) {
        m_dbpic->hide();
        m_lblnone->show();
        fitToLabel();
        return;
    }
    const QByteArray bytes = rs->value(QStringLiteral("picture")).toByteArray();
    PhotoCache& cache = photoCache();
    // The query runs at each showing and only the decoding is saved. Comparing the bytes as well
    // as the key picks up a photo replaced for the same member.
    if (cache.key != memberKey || cache.bytes != bytes || cache.picture.isNull()) {
        const QImage image = QImage::fromData(bytes);
        if (image.isNull())
            return;
        cache.key = memberKey;
        cache.bytes = bytes;
        cache.picture = QPixmap::fromImage(
            image.scaled(designSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    m_dbpic->setPixmap(cache.picture);
    // Shown before the resize: resizeEvent would take a hidden picture for "No Photo" and shrink
    // the window again.
    m_dbpic->show();
    if (size() != designSize())
        resize(designSize());
    m_lblnone->hide();
}

void frmstudentpopup::placeAt(const QPoint& pointer)
{
    const QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // right() is the last pixel inside, hence the + 1 below. On a screen 1920 wide from 0, a 115
    // wide popup at 1850 would end at 1965, so it moves to 1735.
    const QRect bounds = screen ? screen->geometry() : QRect();
    int x = pointer.x();
    int y = pointer.y();
    // Near the right or bottom edge the popup opens to the left of or above the pointer.
    if (x + width() > bounds.right() + 1)
        x -= width();
    if (y + height() > bounds.bottom() + 1)
        y -= height();
    move(x, y);
}

void frmstudentpopup::fitToLabel()
{
    // Resizing comes back here through resizeEvent; the width test ends that loop once the widths
    // agree.
    if (m_dbpic->isHidden() && m_lblnone->width() != width())
        resize(m_lblnone->width(), m_lblnone->height() + Twips::toPixels(40));
}

void frmstudentpopup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_dbpic->isHidden())
        m_dbpic->setGeometry(rect());
    else
        fitToLabel();
}

void frmstudentpopup::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        unload();
    else
        QWidget::keyReleaseEvent(event);
}

void frmstudentpopup::mouseMoveEvent(QMouseEvent*)
{
    unload();
}

bool frmstudentpopup::eventFilter(QObject* watched, QEvent* event)
{
    // Letting go of Ctrl closes the photo, and so does any other key: Ctrl was the start of a
    // shortcut, which goes on to its window.
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::KeyPress ||
        event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Repeated presses of a held Ctrl leave the photo open.
        if (event->type() == QEvent::KeyRelease ? key == Qt::Key_Control : key != Qt::Key_Control)
            unload();
        return false;
    }
    if (watched == m_dbpic && event->type() == QEvent::MouseMove) {
        // The popup opens at the pointer, so the first move may come from its appearing and is let
        // pass; the next closes it.
        if (m_justshown)
            m_justshown = false;
        else
            unload();
        // Swallowed, or the move would pass on to mouseMoveEvent, which closes the popup even on
        // the first one.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
