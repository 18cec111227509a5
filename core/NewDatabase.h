// Creating a school database from the schema shipped with the program (core/schema.qrc): every
// table with its indexes and key-fill triggers, the saved queries of every "views*.sql" file,
// and the rows a new installation starts with.
#pragma once

#include <QString>

namespace NewDatabase {

// Creates the file, which must not exist yet (raises when it does). The site code is the prefix of
// every record key of the installation; an empty one is generated. Raises Db::DbError on failure,
// leaving no file behind.
void create(const QString& path, const QString& siteCode = {});
// The same, built in a temporary file of the same folder and moved into place only while no
// file of that name exists; false (and nothing changed) when another copy's file got there
// first. A file this call did not create is never removed.
bool createUnlessExists(const QString& path, const QString& siteCode = {});

// A new site code: six letters and digits, starting with a letter, never holding a ".".
QString generateSiteCode();

} // namespace NewDatabase
