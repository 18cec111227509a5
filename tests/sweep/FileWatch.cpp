#include "tests/sweep/FileWatch.h"

#include "platform/db/Connection.h"
#include "tests/support/ContractSchoolTest.h"

namespace sweeptest {
namespace {

// Tables the program writes without asking, left out of the comparison: the window layout
// (size, column widths and sort of each window kind) is kept whenever a window is sized, a
// column moved or a header clicked, as the user expects of every list.
const QStringList kLayoutTables = {QStringLiteral("windowdefaults")};

} // namespace

FileWatch::FileWatch(const Db::Connection& program) : m_look(Db::openAux(program)) {}

FileWatch::~FileWatch() = default;

qint64 FileWatch::commits()
{
    return m_look->scalarNative(QStringLiteral("PRAGMA data_version")).toLongLong();
}

QMap<QString, QStringList> FileWatch::contents()
{
    QMap<QString, QStringList> all;
    for (const QString& name : ContractSchoolTest::rowsOn(
             *m_look, QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                     "'table' AND name NOT LIKE 'sqlite_%' ORDER BY "
                                     "name"))) {
        if (!kLayoutTables.contains(name, Qt::CaseInsensitive))
            all.insert(name, ContractSchoolTest::rowsOn(
                                 *m_look, QStringLiteral("SELECT * FROM [%1]").arg(name)));
    }
    all.insert(
        QStringLiteral("the schema"),
        ContractSchoolTest::rowsOn(*m_look, QStringLiteral("SELECT type, name, tbl_name, sql FROM "
                                                           "sqlite_master ORDER BY type, name")));
    all.insert(
        QStringLiteral("the file's header"),
        ContractSchoolTest::rowsOn(*m_look, QStringLiteral("SELECT * FROM pragma_user_version, "
                                                           "pragma_application_id")));
    return all;
}

} // namespace sweeptest
