// What the art editor hands to the save: the art's fields, every row of its ladder and of its
// ratings as the lists hold them, and the icon files chosen meanwhile. A stored art and its
// grades also carry their fields as read from the file and as the editor showed them once
// filled (ArtStore::artValues, gradeValues): the save writes only what differs from what was
// shown, on condition that the file still holds what was read.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

struct ArtChanges
{
    struct Grade
    {
        int rowId = 0;       // the list row it came from
        QString k;           // empty for a grade not stored yet
        QString placeholder; // owner of its pending icon while it has no key
        int level = 0;
        QString name;
        // The cells as typed: empty, or a number (0 and below stand for no requirement).
        QVariant points;
        QVariant months;
        QVariant age;
        QString package;
        std::optional<qint64> colour;
        bool deleted = false;
        bool wasDeleted = false; // listed as deleted when the editor was filled
        QVariantList read;
        QVariantList shown;
    };
    struct Rating
    {
        QString k;
        bool hidden = false; // deleted in the editor
        QString name;
        QVariant points;
        qint64 colour = 0;
        bool call = false;
    };
    struct Icon
    {
        bool art = false;
        QString owner; // a belt's key or a new grade's placeholder; unused for the art
        QString path;
    };

    QString artkey; // empty for a new art
    QString name;
    int ratingdays = 0;
    QString iconfile;
    QByteArray logo; // empty: none
    QList<Grade> grades;
    QList<Rating> ratings;
    QList<Icon> icons;
    QVariantList read;
    QVariantList shown;
};
