// The numbers the report engine gives its errors, so that a caller can tell them apart and the
// person at the desk sees "Error <number>" with a description that says what to mend.
#pragma once

#include "platform/base/Error.h"

namespace Report {

enum ErrorCode
{
    TemplateMissing = 20501,  // the file cannot be read
    NotATemplate = 20502,     // the file is not a report template (an old binary one included)
    TemplateFault = 20503,    // a template that breaks a rule of the format
    ExpressionSyntax = 20504, // a formula that cannot be read
    TableNotBound = 20510,    // a table read without rows bound to it
    UnknownFunction = 20511,  // a formula calls a function nobody registered
    ExpressionFault = 20512,  // a formula that cannot be worked out for a row
    OutputFailed = 20520      // a page device that cannot be written (PDF file, printer)
};

} // namespace Report
