// The generator's random numbers: the same seed gives the same school on every machine, so the
// numbers are taken from mt19937's raw output, which the standard fixes, rather than from the
// library's distributions, which it does not.
#pragma once

#include <QtGlobal>
#include <random>

class SchoolDice
{
public:
    explicit SchoolDice(quint32 seed) : m_engine(seed) {}

    // 0 .. n - 1 (0 for n below 1).
    int below(int n) { return n < 1 ? 0 : int(m_engine() % quint32(n)); }
    // from .. to, both included.
    int between(int from, int to) { return from + below(to - from + 1); }
    // True with the chance p (0 .. 1).
    bool chance(double p) { return fraction() < p; }
    double fraction() { return double(m_engine()) / 4294967296.0; }

private:
    std::mt19937 m_engine;
};
