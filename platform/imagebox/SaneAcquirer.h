// Scanners and cameras through SANE: the devices it finds, and one picture from one of them,
// gray or colour, 1, 8 or 16 bits. A device that gives nothing for longer than the stall limit
// ends the wait with a failure, so no caller waits for ever.
#pragma once

#include "platform/imagebox/Acquisition.h"

#include <chrono>

class SaneAcquirer final : public ImageAcquirer
{
public:
    static constexpr std::chrono::milliseconds DefaultStallLimit{90'000}; // a lamp warming up

    explicit SaneAcquirer(std::chrono::milliseconds stallLimit = DefaultStallLimit)
        : m_stallLimit(stallLimit)
    {}
    void setStallLimit(std::chrono::milliseconds limit) { m_stallLimit = limit; }
    std::chrono::milliseconds stallLimit() const { return m_stallLimit; }

    QList<AcquireDevice> devices() override;
    QImage acquire(const QString& device) override;
    QString unanswered() const override { return m_unanswered; }

private:
    std::chrono::milliseconds m_stallLimit;
    QString m_unanswered;
};
