// The disk as good as full for this process while it lasts: no file may grow past a size, so a
// write beyond it fails as on a full disk. Files already past the size cannot grow either.
#pragma once

#include <csignal>
#include <sys/resource.h>

class DiskFull
{
public:
    explicit DiskFull(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        // A write past the size then fails with an error instead of ending the process.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskFull()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

private:
    rlimit m_before{};
    void (*m_handler)(int) = nullptr;
};
