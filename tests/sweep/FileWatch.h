#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

namespace Db {
class Connection;
}

namespace sweeptest {

// The school's file as a connection of its own sees it: a count that moves with every commit
// of any other connection (its rows, schema or header), and what it holds.
class FileWatch
{
public:
    explicit FileWatch(const Db::Connection& program);
    ~FileWatch();

    qint64 commits();
    // Each table's rows, as text, in their stored order; the schema and the file's header as
    // tables of their own.
    QMap<QString, QStringList> contents();

private:
    std::unique_ptr<Db::Connection> m_look;
};

} // namespace sweeptest
