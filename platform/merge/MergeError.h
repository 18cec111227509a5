// The numbers the merge layer gives its errors, so that a caller can tell them apart.
#pragma once

#include "platform/base/Error.h"

namespace Merge {

enum ErrorCode
{
    TemplateMissing = 20601,   // the template file cannot be read
    BinaryDocTemplate = 20602, // a ".doc" template in the binary word-processor format
    NotRtf = 20603,            // anything else that is not RTF
    MalformedRtf = 20604,      // braces that do not pair, a \bin running past the end
    UnknownField = 20605,      // a merge field that names no column of the rows
    UnknownCodePage = 20606    // text in a code page that cannot be decoded here
};

} // namespace Merge
