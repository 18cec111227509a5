// Pictures taken from a scanner or camera. The program asks through this interface; SANE
// stands behind it, and its test device serves the tests.
#pragma once

#include <QImage>
#include <QList>
#include <QString>

struct AcquireDevice
{
    QString name;        // what acquire() is given
    QString description; // what the user reads: maker, model and kind
};

class ImageAcquirer
{
public:
    virtual ~ImageAcquirer() = default;
    // The devices attached now; none when there are none or they cannot be asked.
    virtual QList<AcquireDevice> devices() = 0;
    // One picture from the device; a null image when nothing was acquired (no such device,
    // a failure, or the device gave nothing). The reason of a failure is logged.
    virtual QImage acquire(const QString& device) = 0;
    // What the user is told when the last acquire() ended because the device stopped
    // answering; empty when it did not.
    virtual QString unanswered() const = 0;
};

namespace Acquisition {

// The acquirer in use: SANE.
ImageAcquirer& current();

} // namespace Acquisition
