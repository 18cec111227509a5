// The named additions to the report engine.
#include "platform/report/Extensions.h"

namespace Report {

// Names are folded to lower case here and in the matching remove and lookup, so "Age" and "AGE"
// reach one entry. A new key folded differently would not be found again.
void Extensions::addFunction(const QString& name, Function function)
{
    m_functions.insert(name.toLower(), std::move(function));
}

void Extensions::addTextPainter(const QString& fontFamily, TextPainter painter)
{
    m_painters.insert(fontFamily.toLower(), std::move(painter));
}

void Extensions::removeFunction(const QString& name)
{
    m_functions.remove(name.toLower());
}

void Extensions::removeTextPainter(const QString& fontFamily)
{
    m_painters.remove(fontFamily.toLower());
}

// The pointer leads into the hash itself, so use it before the set of functions changes and look
// the name up again afterwards.
const Function* Extensions::function(const QString& name) const
{
    const auto it = m_functions.constFind(name.toLower());
    return it == m_functions.cend() ? nullptr : &*it;
}

const TextPainter* Extensions::textPainter(const QString& fontFamily) const
{
    const auto it = m_painters.constFind(fontFamily.toLower());
    return it == m_painters.cend() ? nullptr : &*it;
}

void Extensions::setJobHooks(JobHook start, JobHook end)
{
    m_startJob = std::move(start);
    m_endJob = std::move(end);
}

void Extensions::startJob(quint32 job) const
{
    // Hooks are optional, and calling an empty std::function throws, so an unset one is skipped.
    if (m_startJob)
        m_startJob(job);
}

void Extensions::endJob(quint32 job) const
{
    if (m_endJob)
        m_endJob(job);
}

Extensions& Extensions::shared()
{
    // Built on the first call and kept until the program ends.
    static Extensions extensions;
    return extensions;
}

} // namespace Report
