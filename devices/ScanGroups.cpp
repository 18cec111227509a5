/*
 * Holds codes in groups and works on one current group at a time; choose() must come first, since
 * until then add() answers 0 and code() null.
 */
#include "devices/ScanGroups.h"

#include <algorithm>

void ScanGroups::choose(const QString& key)
{
    const auto it = std::find_if(m_groups.begin(), m_groups.end(),
                                 [&](const ScanGroup& group) { return group.key == key; });
    if (it != m_groups.end()) {
        m_current = int(it - m_groups.begin());
        return;
    }
    // Growing the vector may move the groups, so pointers from current(), find() or code() must be
    // fetched again afterwards.
    m_groups.push_back({key, {}});
    m_current = int(m_groups.size()) - 1;
}

QString ScanGroups::currentKey() const
{
    return m_current >= 0 ? m_groups[size_t(m_current)].key : QString();
}

ScanGroup* ScanGroups::current()
{
    return m_current >= 0 ? &m_groups[size_t(m_current)] : nullptr;
}

ScanGroup* ScanGroups::find(const QString& key)
{
    const auto it = std::find_if(m_groups.begin(), m_groups.end(),
                                 [&](const ScanGroup& group) { return group.key == key; });
    return it != m_groups.end() ? &*it : nullptr;
}

int ScanGroups::add(const QString& k, const QString& name, const QString& data)
{
    ScanGroup* group = current();
    if (!group)
        return 0;
    // A code without a key is not stored yet, so its storedName stays empty.
    group->codes.push_back({k, name, data, false, k.isEmpty() ? QString() : name});
    return int(group->codes.size());
}

ScanCode* ScanGroups::code(int uid)
{
    ScanGroup* group = current();
    // Uids start at 1: of three codes, uid 3 is index 2, while 0 and 4 answer null.
    if (!group || uid < 1 || uid > int(group->codes.size()))
        return nullptr;
    return &group->codes[size_t(uid - 1)];
}
