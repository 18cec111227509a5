#include "core/Session.h"

#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"

#include <QLoggingCategory>

Session& Session::current()
{
    static Session session;
    return session;
}

void Session::reset()
{
    current().end();
}

Session::~Session()
{
    end();
}

void Session::end()
{
    // Newest first: a lookup list's recordset goes before the state it was opened under, and
    // every one of them before the connection closes. A part that adds another while it goes is
    // dropped on a later turn of the loop.
    while (!m_parts.empty()) {
        std::unique_ptr<PartBase> last = std::move(m_parts.back().second);
        m_parts.pop_back();
        last.reset();
    }
    m_user.clear();
    try {
        m_connection.close();
    } catch (const talvora::Error& e) {
        qCWarning(lcSession) << "closing the database failed:" << e.message();
    }
}
