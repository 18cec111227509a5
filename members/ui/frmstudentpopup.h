// The member photo beside the pointer while Ctrl alone is held over a member list: the photo of
// the row under the pointer, or "No Photo". One window at most; closing it unloads it, so the
// next showing starts afresh. It never takes the keyboard from the list: it closes on the
// release of Ctrl, on any other key (the rest of a shortcut, which reaches its window) and on a
// pointer move over it, except the first move over the picture after each showing (the one its
// own appearance under the pointer makes).
#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class Grid;
class QLabel;

class frmstudentpopup : public QWidget
{
    Q_OBJECT

public:
    // Only Ctrl alone (of Shift, Ctrl and Alt) shows anything.
    static void showstudent(Grid* grid, QWidget* ownerWindow, Qt::KeyboardModifiers modifiers);
    // Closes the window, if loaded.
    static void unload();
    // The loaded window, or null.
    static frmstudentpopup* loaded();
    // The member whose photo this login decoded last; empty at the start of a login.
    static QString lastPhotoMember();

    QLabel* dbpic() const { return m_dbpic; }
    QLabel* lblnone() const { return m_lblnone; }
    bool justshown() const { return m_justshown; }
    // The design size of the client area, the proportion of member photos.
    static QSize designSize();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frmstudentpopup();
    void showRow(Grid* grid);
    void loadPhoto(const QString& memberKey);
    void placeAt(const QPoint& pointer);
    void fitToLabel();

    QLabel* m_dbpic;
    QLabel* m_lblnone;
    QPointer<Grid> m_popupgrid;
    int m_popuprow = -1;
    bool m_justshown = false;
};
