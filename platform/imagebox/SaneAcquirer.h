// Scanners and cameras through SANE: the devices it finds, and one picture from one of them,
// gray or colour, 1, 8 or 16 bits.
#pragma once

#include "platform/imagebox/Acquisition.h"

class SaneAcquirer final : public ImageAcquirer
{
public:
    QList<AcquireDevice> devices() override;
    QImage acquire(const QString& device) override;
};
