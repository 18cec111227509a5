// A numbered run-time error, raised where the program's classes report failures by number
// (subscript out of range, duplicate key, invalid use of Null): the number, its text and the
// source that raised it.
#pragma once

#include <QString>
#include <stdexcept>

class RunTimeError : public std::runtime_error
{
public:
    RunTimeError(int number, const QString& description, const QString& source = {})
        : std::runtime_error(description.toStdString()), m_number(number),
          m_description(description), m_source(source)
    {}

    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }

private:
    int m_number;
    QString m_description;
    QString m_source;
};
