// Tables in place of the school's contract saved queries, so that a test of the contract alert
// gives it rows of its own choosing (the queries themselves are tested with the contracts).
#pragma once

#include "platform/db/Connection.h"

#include <QString>

inline void standInContractQueries(Db::Connection& db)
{
    db.execScript(
        QStringLiteral("DROP VIEW IF EXISTS [contract - days out];"
                       "DROP VIEW IF EXISTS [contract - nearing end];"
                       "DROP VIEW IF EXISTS [contract - needs signing];"
                       "CREATE TABLE [contract - days out] (memberk TEXT, daysout INTEGER, "
                       "Description TEXT, contractconfigk TEXT);"
                       "CREATE TABLE [contract - nearing end] (memberk TEXT, daysleft INTEGER, "
                       "EndDate REAL, contractconfigDesc TEXT, contractconfigk TEXT);"
                       "CREATE TABLE [contract - needs signing] (memberk TEXT, Description TEXT, "
                       "contractconfigk TEXT);"));
}
