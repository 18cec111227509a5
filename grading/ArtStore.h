// Stores an art with its ladder and ratings: every cell is checked first, then everything is
// written in one transaction, so a save that fails leaves the database as it was.
#pragma once

#include "grading/ArtChanges.h"

#include <QHash>
#include <QPair>
#include <QStringList>
#include <QVariantList>

namespace ArtStore {

struct Saved
{
    QString artkey;
    // Keys given to new grades, by the list row they came from.
    QHash<int, QString> gradeKeys;
    // The icons now stored, by the icon list's key (a belt's key, or "art|" and the art's).
    QList<QPair<QString, QString>> icons;
};

// The art's fields as stored: name, rating days, icon and logo.
QVariantList artValues(const ArtChanges& art);
// The grade's fields as stored: level, name, the three requirements, colour and package.
QVariantList gradeValues(const ArtChanges::Grade& grade);
// The columns of those values, for the editor to read them as stored.
QStringList artColumns();
QStringList gradeColumns();

// Raises talvora::Error naming the grade or rating and the cell that holds no plain number.
void validate(const ArtChanges& art);
// Validates, then writes in one transaction on the program's connection; errors pass on
// with nothing written. A stored grade left as shown is not written, so that a change or a
// deletion made to it elsewhere stands; an edited art or grade changed or deleted elsewhere is
// refused by name (Db::RecordChangedError, Db::RecordGoneError).
Saved save(const ArtChanges& art);

} // namespace ArtStore
