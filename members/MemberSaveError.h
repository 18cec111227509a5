// A member save that cannot go on: the title and text the user is shown once the save's
// transaction has been rolled back.
#pragma once

#include "platform/base/Error.h"

class MemberSaveError : public talvora::Error
{
public:
    MemberSaveError(const QString& title, const QString& message, int code = 0)
        : talvora::Error(message, code), m_title(title)
    {}

    const QString& title() const { return m_title; }

private:
    QString m_title;
};
