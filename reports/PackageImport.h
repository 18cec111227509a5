// Report packages brought into the school: their folders, reports, extracts, the window kinds
// that offer them, their template files and a newer query model. Every question is asked
// before anything is written; the rows go in one transaction and the files only after it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Grid;

namespace DataExchange {

// Asks for a package, imports it, refills the library through `refillLibrary`, selects the
// imported reports in the tree with their folders opened, and says how many came. A file
// that is not a package, or a failed write, changes nothing and is reported and logged.
void importreports(Grid& libraryTree, const std::function<void()>& refillLibrary);

// Folders of a package nest at most this deep; a deeper package is refused.
inline constexpr int MaxPackageFolderNesting = 64;

// What an import did beyond the rows it wrote.
struct ImportOutcome
{
    QStringList importedKeys;
    // One line for each template, report or query model the import could not place.
    QStringList notPlaced;
    // One line for each thing changed to place the rest: a folder loop broken, a report moved
    // to the top, an extract given a new key, a template here kept over the package's.
    QStringList changes;
};

// The import of one package file without the dialog; what importreports runs. The package and
// the files beside it are read from a copy and never changed. Raises talvora::Error when the
// file is not a package, its folders nest too deeply or a write fails, with nothing written.
ImportOutcome importpackage(const QString& packagePath);

// Whether the package's query model version ("major.minor/build", blanks before the numbers
// allowed) is as new as the reports folder's or newer: equal versions count as newer, and so
// does an unreadable one against an unreadable local one.
bool isnewerstructure(const QString& versionText);

// Whether a report's template name may be written into the reports folder: a relative path
// that stays inside it, ending in .rpt, .doc or .rtf.
bool isallowedtemplatename(const QString& file);

// Opens the row above `row` and every row above that, from the top down.
void expandparents(Grid& tree, int row);

} // namespace DataExchange
