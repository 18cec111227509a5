/*
 * Counts the opens of one file through an inotify queue: the constructor sets the watch, and
 * opens() drains the notices that have come since the last call into a running total.
 */
#include "tests/support/FileOpenWatch.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

FileOpenWatch::FileOpenWatch(const QString& path)
    : m_notices(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    const bool watching =
        m_notices >= 0 &&
        inotify_add_watch(m_notices, QFile::encodeName(path).constData(), IN_OPEN) >= 0;
    EXPECT_TRUE(watching) << "cannot watch " << path.toStdString();
}

FileOpenWatch::~FileOpenWatch()
{
    if (m_notices >= 0)
        ::close(m_notices);
}

int FileOpenWatch::opens()
{
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        // The descriptor does not block, so an empty queue makes read() return -1 and ends the
        // loop; so does a descriptor that was never made.
        const ssize_t got = m_notices >= 0 ? ::read(m_notices, buffer, sizeof buffer) : -1;
        if (got <= 0)
            return m_opens;
        for (ssize_t at = 0; at < got;) {
            const auto* notice = reinterpret_cast<const inotify_event*>(buffer + at);
            if (notice->mask & IN_OPEN)
                ++m_opens;
            // Notices differ in size: len is the number of name bytes that follow the fixed part.
            at += ssize_t(sizeof(inotify_event)) + notice->len;
        }
    }
}
