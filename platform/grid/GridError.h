// The error a grid raises when asked for a row, column or level it does not have; callers
// such as the hover tips rely on it to stop at the first cell that is not there.
#pragma once

#include <QString>
#include <stdexcept>

class GridError : public std::runtime_error
{
public:
    explicit GridError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}

    const QString& message() const { return m_message; }

private:
    QString m_message;
};
