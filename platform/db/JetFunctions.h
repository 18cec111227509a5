// The functions of Jet SQL as SQLite functions, registered on every connection the layer opens:
// jetcat (the & operator), jetparam (saved parameter queries), dates read from the program's
// clock, the date parts and intervals, Format, the text functions, Like and First/Last.
#pragma once

struct sqlite3;

namespace Db {

class Connection;

// `params` answers jetparam('<name>'); it must outlive the sqlite3 handle.
void registerJetFunctions(sqlite3* db, const Connection* params);

} // namespace Db
