#include "core/Session.h"

#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"

#include <QLoggingCategory>

namespace {
thread_local Session* apartOnThisThread = nullptr;
} // namespace

Session& Session::current()
{
    if (apartOnThisThread)
        return *apartOnThisThread;
    static Session session;
    return session;
}

Session::Apart::Apart() : m_previous(apartOnThisThread)
{
    apartOnThisThread = &m_session;
}

Session::Apart::~Apart()
{
    // Its state and connection go while it is still current, as a closing session's do.
    m_session.end();
    apartOnThisThread = m_previous;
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
