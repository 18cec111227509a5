// What the art editor hands to the save: the art's fields, every row of its ladder and of its
// ratings as the lists hold them, and the icon files chosen meanwhile.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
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
};
