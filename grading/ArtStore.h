// Stores an art with its ladder and ratings: every cell is checked first, then everything is
// written in one transaction, so a save that fails leaves the database as it was.
#pragma once

#include "grading/ArtChanges.h"

#include <QHash>
#include <QPair>

namespace ArtStore {

struct Saved
{
    QString artkey;
    // Keys given to new grades, by the list row they came from.
    QHash<int, QString> gradeKeys;
    // The icons now stored, by the icon list's key (a belt's key, or "art|" and the art's).
    QList<QPair<QString, QString>> icons;
};

// Raises talvora::Error naming the grade or rating and the cell that holds no plain number.
void validate(const ArtChanges& art);
// Validates, then writes in one transaction on the program's connection; errors pass on
// with nothing written.
Saved save(const ArtChanges& art);

} // namespace ArtStore
