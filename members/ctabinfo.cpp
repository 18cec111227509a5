/*
 * Holds a pair of flags per page, page n at index n - 1. The per-tab calls go through ensure, so
 * even a read can lengthen the list.
 */
#include "members/ctabinfo.h"

#include "core/RunTimeError.h"

#include <algorithm>

ctabinfo::ctabinfo() : m_tabs(5) {}

ctabinfo::Tab& ctabinfo::ensure(int tab)
{
    if (tab < 1)
        throw RunTimeError(9, QStringLiteral("There is no page %1; pages count from 1.").arg(tab),
                           QStringLiteral("ctabinfo"));
    // With 5 tabs known, asking for tab 7 adds 6 and 7, both flags false. Growing may move the
    // entries, so a returned reference must not be kept.
    if (size_t(tab) > m_tabs.size())
        m_tabs.resize(size_t(tab));
    return m_tabs[size_t(tab) - 1];
}

bool ctabinfo::inited(int tab)
{
    return ensure(tab).inited;
}

void ctabinfo::setInited(int tab, bool filled)
{
    ensure(tab).inited = filled;
}

bool ctabinfo::changed(int tab)
{
    return ensure(tab).changed;
}

void ctabinfo::setChanged(int tab, bool edited)
{
    ensure(tab).changed = edited;
}

bool ctabinfo::anychanged() const
{
    return std::any_of(m_tabs.begin(), m_tabs.end(), [](const Tab& t) { return t.changed; });
}

void ctabinfo::setAnychanged(bool edited)
{
    for (Tab& t : m_tabs)
        t.changed = edited;
}
