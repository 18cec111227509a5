// The month window's list of lesson-column states, indexed by grid column: the cancellation or
// tag day that keeps a lesson from running (its key, class time, note title, reason and kind).
// A lesson whose key is not empty does not run.
#pragma once

#include <QString>
#include <vector>

class cCancellation
{
public:
    enum Kind
    {
        TagDay = 0, // also "nothing" for a lesson that runs
        Cancelled = 1
    };

    cCancellation();

    // An index past the last entry first extends the list up to it; entries never written read
    // as empty texts and 0. A negative index raises talvora::Error.
    QString k(int i);
    void setK(int i, const QString& value);
    QString classk(int i);
    void setClassk(int i, const QString& value);
    QString title(int i);
    void setTitle(int i, const QString& value);
    QString reason(int i);
    void setReason(int i, const QString& value);
    int iz(int i);
    void setIz(int i, int value);

    int count() const { return int(m_entries.size()); }

private:
    struct Entry
    {
        QString k;
        QString classk;
        QString title;
        QString reason;
        int iz = TagDay;
    };
    Entry& at(int i);

    std::vector<Entry> m_entries;
};
