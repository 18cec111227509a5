// Which of the shared icons a cell's picture is, told by comparing the drawn images.
#pragma once

#include "lists/IconTheme.h"

#include <QIcon>
#include <QImage>
#include <QString>
#include <initializer_list>

// The first key among the candidates whose icon the picture shows; "" for no picture and "?"
// for one of none of them.
inline QString iconKeyAmong(const QIcon& icon, std::initializer_list<const char*> candidates)
{
    if (icon.isNull())
        return {};
    const QImage shown = icon.pixmap(16).toImage();
    for (const char* key : candidates) {
        if (IconTheme::icon(QString::fromLatin1(key)).pixmap(16).toImage() == shown)
            return QString::fromLatin1(key);
    }
    return QStringLiteral("?");
}
