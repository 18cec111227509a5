// The photo editor: a candidate photo is loaded, acquired or pasted, cut to a rectangle that
// keeps the photo's 1 : 1.2 shape, turned by quarter turns and lightened or darkened. OK is
// possible only while the picture has the photo's shape and hands it to the window that
// opened the editor; every other way of closing makes that window show its photo again.
#pragma once

#include "members/PhotoCrop.h"
#include "platform/imagebox/ImageBox.h"

#include <QDialog>

class ImageBoxView;
class QLabel;
class QPushButton;
class QScrollBar;

// The window whose photo the editor works on.
class PhotoOwner
{
public:
    virtual ~PhotoOwner() = default;
    // The picture the editor starts from.
    virtual const ImageBox& workingPhoto() const = 0;
    // OK: the edited picture becomes the photo.
    virtual void setpicture(const ImageBox& edited) = 0;
    // Any other close: the accepted photo is shown again.
    virtual void resetpicture() = 0;
};

class dlgCrop : public QDialog
{
    Q_OBJECT

public:
    enum StartAction
    {
        StartNothing = 0,
        StartAcquire = 1,
        StartLoad = 2
    };

    explicit dlgCrop(QWidget* parent = nullptr);

    // Prepares the editor on the owner's photo, or on what the clipboard holds: a bitmap, or
    // one picture file. The caller then shows it modally.
    void setform(PhotoOwner* owner, bool fromClipboard);
    // Run once, when the editor first shows.
    int startaction = StartNothing;

    const ImageBox& picture() const { return m_ib; }
    const PhotoCrop::Rect& selection() const { return m_selection.rect(); }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private slots:
    void cmdload_Click();
    void cmdaquire_Click();
    void cmdcrop_Click();
    void cmdrotL_Click();
    void cmdrotR_Click();
    void vscbright_Change(int value);
    void vsccontrast_Change(int value);
    void OKButton_Click();
    void CancelButton_Click();
    void ib_MouseDown(Qt::MouseButtons button, Qt::KeyboardModifiers modifiers, int x, int y);
    void ib_MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    void ib_MouseUp(Qt::MouseButtons button, Qt::KeyboardModifiers modifiers, int x, int y);

private:
    void Form_Activate();
    // After every change of the picture: OK follows the photo shape, and a small picture
    // gets a frame proposed.
    void refit();
    void showselection(const PhotoCrop::Rect& rect);
    void removeselection();
    // What every new picture starts with: no selection, the bars in the middle.
    void afterload();

    ImageBox m_ib;
    PhotoCrop::Selection m_selection;
    PhotoOwner* m_owner = nullptr;
    bool m_ok = false;
    bool m_unloaded = false;

    ImageBoxView* ib = nullptr;
    QPushButton* cmdload = nullptr;
    QPushButton* cmdaquire = nullptr;
    QPushButton* cmdrotL = nullptr;
    QPushButton* cmdrotR = nullptr;
    QPushButton* cmdcrop = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QScrollBar* vscbright = nullptr;
    QScrollBar* vsccontrast = nullptr;
    QLabel* StatusBar1 = nullptr;
};
