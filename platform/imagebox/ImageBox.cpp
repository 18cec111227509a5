#include "platform/imagebox/ImageBox.h"

#include "platform/base/Error.h"

void ImageBox::importBytes(const QByteArray& bytes, int format)
{
    if (format != StoredFormat)
        throw talvora::Error(
            QStringLiteral("The image box reads stored pictures only (format %1, not %2).")
                .arg(StoredFormat)
                .arg(format));
    QImage picture;
    if (bytes.isEmpty() || !picture.loadFromData(bytes))
        throw talvora::Error(QStringLiteral("The stored picture could not be read (%1 bytes); it "
                                            "may be damaged. Load the picture again.")
                                 .arg(bytes.size()));
    m_picture = std::move(picture);
}
