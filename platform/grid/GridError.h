// The error a grid raises when asked for a row, column or level it does not have; callers
// such as the hover tips rely on it to stop at the first cell that is not there.
#pragma once

#include "platform/base/Error.h"

class GridError : public talvora::Error
{
public:
    explicit GridError(const QString& message) : talvora::Error(message) {}
};
