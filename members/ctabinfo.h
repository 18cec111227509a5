// The member window's flags per tab: which pages have been filled and which hold unsaved edits.
// Tabs are numbered from 1; asking about a tab beyond the last one known grows the list.
#pragma once

#include <vector>

class ctabinfo
{
public:
    ctabinfo();

    // Raise RunTimeError 9 (subscript out of range) for a tab below 1.
    bool inited(int tab);
    void setInited(int tab, bool filled);
    bool changed(int tab);
    void setChanged(int tab, bool edited);

    // True when any known tab holds edits.
    bool anychanged() const;
    // Sets every known tab's edit flag; the filled flags stay and the list does not grow.
    void setAnychanged(bool edited);

    int count() const { return int(m_tabs.size()); }

private:
    struct Tab
    {
        bool inited = false;
        bool changed = false;
    };
    Tab& ensure(int tab);

    std::vector<Tab> m_tabs;
};
