// The home folders a start-up must refuse: damaged, incomplete, foreign, newer, older, read-only
// and locked databases, and a home that is not a folder. One table for the start-up road's test
// and the program's own.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace Db {
class Connection;
}

struct PreparedHome
{
    QString home;                           // the TALVORA_HOME to start with
    QString watched;                        // the file that must keep its bytes
    std::shared_ptr<Db::Connection> holder; // another program's connection, kept while it runs
};

struct BrokenDatabase
{
    const char* name;
    const char* says;  // a part of the message
    bool waitsForLock; // takes the 5-second busy wait
    std::function<PreparedHome(const QString& root)> prepare;
};

const std::vector<BrokenDatabase>& brokenDatabases();

// A home under `root` whose schema-made database, changed by `sql`, has the root page of `table`
// written over, as a disk that fails might leave it.
PreparedHome homeWithSpoiledTable(const QString& root, const char* table, const QString& sql = {});
// A copy of the schema-made database at `path`, changed by `sql`.
void copySchemaDatabase(const QString& path, const QString& sql);
// The file's bytes, or "<missing>".
QByteArray bytesOf(const QString& path);
