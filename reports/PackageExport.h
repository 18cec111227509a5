// Report packages: the reports selected in the report library, with their extracts, the folders
// above them, the windows whose Print menus offer them, their template files and the query
// model they were built against, written into a .kvr file another school can import.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Grid;

namespace Db {
class Connection;
}

namespace DataExchange {

// Called with the package's connection before the copies (tests make a statement fail).
using PackageHook = std::function<void(Db::Connection& package)>;

// Asks for the package file and writes there the report rows selected in the library tree
// (rows whose "is" is "report", each once; folder rows add nothing), then says how many went.
// The package is written beside the target under another name and takes its place only when
// whole; on a failure it is removed, the target is left as it was and the user is told.
// A selection without reports gives a package with its `info` rows only, and no message.
void exportreports(Grid& libraryTree, const PackageHook& beforeCopies = {});

// The keys of the folders above the row, nearest first.
QStringList folderchain(const Grid& libraryTree, int row);

// Each packaged report's template file into its `reportfile`; a report without one, or whose
// file cannot be read, keeps it empty. Answers the names of the reports whose file could not be
// read, each with its file.
QStringList exporttemplates(Db::Connection& package);

// The structure record: "structure " and the query model's version, with the model's bytes
// (empty when it cannot be read).
void exportstructure(Db::Connection& package);

} // namespace DataExchange
