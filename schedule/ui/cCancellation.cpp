/*
 * Keeps one entry per grid column in a vector that grows on demand. The getters and setters all go
 * through at, so even reading a column past the end raises the count.
 */
#include "schedule/ui/cCancellation.h"

#include "platform/base/Error.h"

cCancellation::cCancellation() : m_entries(2) {}

cCancellation::Entry& cCancellation::at(int i)
{
    // Checked before the cast below, which would turn -1 into a huge index.
    if (i < 0)
        throw talvora::Error(
            QStringLiteral("Lesson column %1 does not exist: a column number cannot be negative.")
                .arg(i));
    // Index 5 on the starting list of 2 makes it 6 long. Growing can move the entries, so a
    // reference from an earlier call must not be kept.
    if (std::size_t(i) >= m_entries.size())
        m_entries.resize(std::size_t(i) + 1);
    return m_entries[std::size_t(i)];
}

QString cCancellation::k(int i)
{
    return at(i).k;
}

void cCancellation::setK(int i, const QString& value)
{
    at(i).k = value;
}

QString cCancellation::classk(int i)
{
    return at(i).classk;
}

void cCancellation::setClassk(int i, const QString& value)
{
    at(i).classk = value;
}

QString cCancellation::title(int i)
{
    return at(i).title;
}

void cCancellation::setTitle(int i, const QString& value)
{
    at(i).title = value;
}

QString cCancellation::reason(int i)
{
    return at(i).reason;
}

void cCancellation::setReason(int i, const QString& value)
{
    at(i).reason = value;
}

int cCancellation::iz(int i)
{
    return at(i).iz;
}

void cCancellation::setIz(int i, int value)
{
    at(i).iz = value;
}
