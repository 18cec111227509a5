// A large school that benchmarks read through the program's own connection. A program may hold
// several, and its runs interleave benchmarks of all of them: each benchmark calls use() before
// its loop, which opens this school's file on the connection when another one is open.
#pragma once

#include "bench/support/LargeSchool.h"

#include <QTemporaryDir>
#include <functional>

class ConnectedSchool
{
public:
    // Writes the school (or copies it from SchoolCache) and opens it. `opened` runs after every
    // opening, for what the program keeps per database (settings, the lists) beyond the lookup
    // lists, which are read anew.
    ConnectedSchool(const LargeSchoolSize& size, quint32 seed,
                    std::function<void(const LargeSchoolKeys&)> opened = {});
    ~ConnectedSchool();
    // A copy of the school's file as it stands, with the same keys: a fixture built on it is
    // built once, and the school itself is left as it was. `opened` replaces the school's own.
    explicit ConnectedSchool(ConnectedSchool& from,
                             std::function<void(const LargeSchoolKeys&)> opened = {});
    ConnectedSchool(const ConnectedSchool&) = delete;
    ConnectedSchool& operator=(const ConnectedSchool&) = delete;

    void use();
    const LargeSchoolKeys& keys() const { return m_keys; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    LargeSchoolKeys m_keys;
    std::function<void(const LargeSchoolKeys&)> m_opened;
};
