/*
 * Holds names and values in a plain vector searched from the front, which keeps the order of
 * entry.
 */
#include "reports/cParamList.h"

QString cParamList::value(const QString& name) const
{
    const int at = find(name);
    return at < 0 ? QString() : m_pairs[at].second;
}

// Looking the name up before adding is what keeps each name single; add itself does not check.
void cParamList::setValue(const QString& name, const QString& value)
{
    const int at = find(name);
    if (at < 0)
        add(name, value);
    else
        m_pairs[at].second = value;
}

void cParamList::add(const QString& name, const QString& value)
{
    m_pairs.emplace_back(name, value);
}

int cParamList::find(const QString& name) const
{
    for (std::size_t i = 0; i < m_pairs.size(); ++i) {
        if (m_pairs[i].first == name)
            return int(i);
    }
    return -1;
}
