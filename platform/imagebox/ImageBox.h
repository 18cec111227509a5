// The image box behind a member's photo and the other stored pictures: it holds one picture,
// reads it from files, stored bytes and the clipboard, writes it back as PNG, crops it to the
// rectangle last shown, turns it by quarter turns and lightens or darkens it. The brightness
// and contrast are levels over the picture, not steps that add up, so the picture itself is
// only worked out when it is asked for; the view draws from a small preview. A large camera
// file is first read at the size of the screen, which is all the view needs; the whole
// picture is read once, from the file's bytes kept meanwhile, when a crop, a turn or the
// picture itself asks for it.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class ImageBox
{
public:
    // The stored form of a picture: PNG.
    static constexpr int StoredFormat = 2;
    // Outside pictures larger than this are refused rather than decoded: a photo needs far
    // less, and a huge one would tie up the memory and the editor.
    static constexpr qint64 MaxPixels = 64LL * 1000 * 1000;

    // Replaces the picture by the one the bytes hold (any format Qt reads; `format` names the
    // stored one). Raises talvora::Error, leaving the box as it was, when the format is not
    // the stored one or the bytes are not a picture.
    void importBytes(const QByteArray& bytes, int format);
    // The picture as stored (PNG); empty for an empty box.
    QByteArray exportBytes(int format) const;
    // Reads a picture file with Qt's readers, turned upright as the camera recorded. Raises
    // talvora::Error, leaving the box as it was, for a file that is no readable picture or
    // is too large.
    void loadFile(const QString& path);
    // Takes a copy of the picture (an empty one empties the box); the levels start afresh.
    void setPicture(const QImage& picture);
    // Takes the other box's picture with its levels worked in; one not yet read in full
    // stays so.
    void setPicture(const ImageBox& other);
    void clear();

    // The clipboard: the picture copied as a bitmap; a bitmap taken from it (false, the box
    // unchanged, when it holds none or one too large).
    void copyToClipboard() const;
    bool pasteFromClipboard();

    bool isEmpty() const { return m_size.isEmpty(); }
    // In pixels; 0 when empty.
    int width() const { return m_size.width(); }
    int height() const { return m_size.height(); }
    QSize size() const { return m_size; }
    // The picture with its brightness and contrast. Raises talvora::Error when a file read at
    // screen size cannot be read in full after all.
    const QImage& picture() const;

    // The rectangle shown over the picture, by its corners in pixels; what crop() cuts to.
    void showRectangle(int x1, int y1, int x2, int y2);
    QRect shownRectangle() const { return m_shown; }
    // Cuts the picture to the shown rectangle (within the picture); false, nothing changed,
    // when that leaves no pixel. Raises talvora::Error as picture() does.
    bool crop();
    // Turns the picture by a multiple of 90 degrees, counter-clockwise for positive angles.
    // Raises talvora::Error as picture() does.
    void rotate(int degrees);

    // Levels from -100 to 100; 0 leaves the picture as it is.
    void setBrightness(int level);
    void setContrast(int level);
    int brightness() const { return m_brightness; }
    int contrast() const { return m_contrast; }

    // The picture with its levels, scaled to fit the size, for drawing.
    QImage preview(QSize fit) const;

private:
    void changed();
    // The whole picture, read from the kept bytes the first time it is needed.
    const QImage& base() const;

    mutable QImage m_base;
    // A file's bytes until the whole picture is read from them, and what the view draws from
    // meanwhile; both empty for a picture read in full at once.
    mutable QByteArray m_unread;
    QImage m_screenSized;
    QString m_what; // the file's name, for messages
    QSize m_size{0, 0};
    QRect m_shown;
    int m_brightness = 0;
    int m_contrast = 0;
    mutable QImage m_adjusted;
    mutable bool m_adjustedValid = false;
    mutable QImage m_scaled;
};
