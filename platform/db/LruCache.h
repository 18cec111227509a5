// A bounded map from text to values that, when full, drops the entry used least recently.
// Lookups, insertions and removals take constant time. Private to the database layer.
#pragma once

#include <QHash>
#include <QString>
#include <list>
#include <optional>
#include <utility>

namespace Db {

template <typename Value> class LruCache
{
public:
    explicit LruCache(std::size_t capacity) : m_capacity(capacity) {}

    // The value under key, now the most recently used; nullptr when there is none.
    Value* find(const QString& key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.cend())
            return nullptr;
        m_entries.splice(m_entries.end(), m_entries, *it);
        return &(*it)->second;
    }

    // Removes the value under key and hands it over.
    std::optional<Value> take(const QString& key)
    {
        const auto it = m_index.find(key);
        if (it == m_index.end())
            return std::nullopt;
        std::optional<Value> value(std::move((*it)->second));
        m_entries.erase(*it);
        m_index.erase(it);
        return value;
    }

    void insert(const QString& key, Value value)
    {
        if (Value* existing = find(key)) {
            *existing = std::move(value);
            return;
        }
        if (m_entries.size() >= m_capacity) {
            m_index.remove(m_entries.front().first);
            m_entries.pop_front();
        }
        m_entries.emplace_back(key, std::move(value));
        m_index.insert(key, std::prev(m_entries.end()));
    }

    void clear()
    {
        m_index.clear();
        m_entries.clear();
    }
    std::size_t size() const { return m_entries.size(); }

private:
    using Entries = std::list<std::pair<QString, Value>>;
    std::size_t m_capacity;
    Entries m_entries; // least recently used first
    QHash<QString, typename Entries::iterator> m_index;
};

} // namespace Db
