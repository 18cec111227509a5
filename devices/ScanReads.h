// The reads an enrolment counts before it believes a new code: one code must lead the others
// alone and hold more than half of at least two reads.
#pragma once

#include <QString>
#include <vector>

class ScanReads
{
public:
    struct Verdict
    {
        bool accepted = false;
        QString leader;  // the accepted code
        int percent = 0; // the leader's share, rounded half to even, while not accepted
    };

    // Counts one read (codes differ in letter case); an empty code counts nothing and leaves
    // the verdict as it was.
    Verdict add(const QString& code);
    int total() const;
    void clear() { m_reads.clear(); }

private:
    struct Read
    {
        QString code;
        int count = 0;
    };
    std::vector<Read> m_reads;
    Verdict m_last;
};
