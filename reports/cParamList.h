// The parameters of one substitution run: pairs of name and value, in the order the names were
// first entered, each name once. Names are compared exactly, case included.
#pragma once

#include <QString>
#include <utility>
#include <vector>

class cParamList
{
public:
    // The value held for the name; empty text when the name is absent.
    QString value(const QString& name) const;
    // Replaces the value of a name already held, else appends the pair.
    void setValue(const QString& name, const QString& value);

    int count() const { return int(m_pairs.size()); }
    // One-based, as the pairs were entered.
    const QString& name(int index) const { return m_pairs.at(index - 1).first; }

private:
    void add(const QString& name, const QString& value);
    // The pair's zero-based position, -1 when absent.
    int find(const QString& name) const;

    std::vector<std::pair<QString, QString>> m_pairs;
};
