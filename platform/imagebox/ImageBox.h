// The image box behind a member's photo and the other stored pictures: it holds one picture,
// imports it from the bytes a database column keeps, and hands it to the widget that shows it.
#pragma once

#include <QByteArray>
#include <QImage>

class ImageBox
{
public:
    // The stored form of a picture: PNG.
    static constexpr int StoredFormat = 2;

    // Replaces the picture by the one the bytes hold (any format Qt reads; `format` names the
    // stored one). Raises talvora::Error, leaving the box as it was, when the format is not
    // the stored one or the bytes are not a picture.
    void importBytes(const QByteArray& bytes, int format);
    void clear() { m_picture = QImage(); }

    bool isEmpty() const { return m_picture.isNull(); }
    // In pixels; 0 when empty.
    int width() const { return m_picture.width(); }
    int height() const { return m_picture.height(); }
    const QImage& picture() const { return m_picture; }

private:
    QImage m_picture;
};
