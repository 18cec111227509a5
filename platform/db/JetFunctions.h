// Jet's functions as SQLite functions, registered on every connection the layer opens:
// jetcat (the & operator), jetparam (saved parameter queries), dates read from the program's
// clock, Format, First/Last and the rest of the checklist.
#pragma once

struct sqlite3;

namespace Db {

class Connection;

// `params` answers jetparam('<name>'); it must outlive the sqlite3 handle.
void registerJetFunctions(sqlite3* db, const Connection* params);

} // namespace Db
