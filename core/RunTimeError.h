// A numbered run-time error, raised where the program's classes report failures by number
// (subscript out of range, duplicate key, invalid use of Null): the number, its text and the
// source that raised it.
#pragma once

#include "platform/base/Error.h"

class RunTimeError : public talvora::Error
{
public:
    RunTimeError(int number, const QString& description, const QString& source = {})
        : talvora::Error(description, number), m_source(source)
    {}

    int number() const { return code(); }
    const QString& description() const { return message(); }
    const QString& source() const { return m_source; }

private:
    QString m_source;
};
