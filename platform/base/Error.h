// The one error type the program raises: a message written for the person at the desk and,
// where a caller or a stored file relies on one, a number. Database, grid and run-time errors
// derive from it, so an event boundary needs to catch only this.
#pragma once

#include <QString>
#include <stdexcept>

namespace talvora {

class Error : public std::runtime_error
{
public:
    explicit Error(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(code)
    {}

    const QString& message() const { return m_message; }
    int code() const { return m_code; }

private:
    QString m_message;
    int m_code;
};

} // namespace talvora
