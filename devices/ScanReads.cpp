/*
 * Counts enrolment reads per code and judges after each one whether a single code holds the
 * majority; the last verdict is kept to answer empty reads.
 */
#include "devices/ScanReads.h"

#include <algorithm>
#include <cmath>

ScanReads::Verdict ScanReads::add(const QString& code)
{
    if (code.isEmpty())
        return m_last;
    auto it = std::find_if(m_reads.begin(), m_reads.end(),
                           [&](const Read& read) { return read.code == code; });
    if (it == m_reads.end())
        it = m_reads.insert(m_reads.end(), {code, 0});
    ++it->count;

    int total = 0, best = 0, ties = 0;
    const Read* leader = nullptr;
    for (const Read& read : m_reads) {
        total += read.count;
        if (read.count > best) {
            best = read.count;
            ties = 1;
            leader = &read;
        } else if (read.count == best) {
            ++ties;
        }
    }
    Verdict verdict;
    // Reads A, A, B give best 2 of 3, more than 1.5, so A is accepted; A, B give 1 of 2 and are
    // not.
    if (double(best) > double(total) / 2.0 && ties == 1 && total >= 2) {
        verdict.accepted = true;
        verdict.leader = leader->code;
    } else if (total == 1) {
        // A single read would work out at 100 percent although it cannot be accepted yet, so it
        // shows 50.
        verdict.percent = 50;
    } else {
        // The default rounding mode takes a half to the even neighbour.
        verdict.percent = int(std::nearbyint(double(best) / double(total) * 100.0));
    }
    m_last = verdict;
    return verdict;
}

int ScanReads::total() const
{
    int total = 0;
    for (const Read& read : m_reads)
        total += read.count;
    return total;
}
