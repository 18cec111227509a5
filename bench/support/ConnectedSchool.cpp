/*
 * Keeps each school in a file in its own temporary folder and lets them take turns on the
 * program's single connection. Both constructors end in use(), which does the switching, and
 * g_open records whose file is open.
 */
#include "bench/support/ConnectedSchool.h"

#include "bench/support/SchoolCache.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "platform/db/Connection.h"

#include <QDir>
#include <stdexcept>
#include <utility>

namespace {

ConnectedSchool* g_open = nullptr;

} // namespace

ConnectedSchool::ConnectedSchool(const LargeSchoolSize& size, quint32 seed,
                                 std::function<void(const LargeSchoolKeys&)> opened)
    : m_opened(std::move(opened))
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder for the school");
    m_path = QDir(m_dir.path()).filePath(QStringLiteral("data.kvd"));
    m_keys = SchoolCache::write(m_path, size, seed);
    use();
}

ConnectedSchool::ConnectedSchool(ConnectedSchool& from,
                                 std::function<void(const LargeSchoolKeys&)> opened)
    : m_keys(from.m_keys), m_opened(opened ? std::move(opened) : from.m_opened)
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder for the school");
    m_path = QDir(m_dir.path()).filePath(QStringLiteral("data.kvd"));
    // VACUUM INTO copies whatever database the connection has open, so the source school must be
    // opened first.
    from.use();
    DBCalls::gConn().execNative(QStringLiteral("VACUUM INTO ?"), {m_path});
    use();
}

ConnectedSchool::~ConnectedSchool()
{
    if (g_open == this) {
        DBCalls::closedb();
        g_open = nullptr;
    }
}

void ConnectedSchool::use()
{
    if (g_open == this)
        return;
    if (g_open)
        DBCalls::closedb();
    // Cleared before opening, so that a failure part way does not leave the closed school marked
    // as open.
    g_open = nullptr;
    DBCalls::gConn().open(m_path, false);
    DBCalls::setDB(m_keys.siteCode);
    DataLinks::reloadlists();
    // Set before the callback, so a use() of this school from within it returns at once.
    g_open = this;
    if (m_opened)
        m_opened(m_keys);
}
