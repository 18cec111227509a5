// Windows that show members, standing in for the member lists: each records the keylist it
// reads from the member broadcast at every call, and may do more first.
#pragma once

#include "core/RunTimeError.h"
#include "core/ui/RefreshListeners.h"
#include "members/ui/StudentUpdater.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class MemberWindowStandIn : public QWidget, public MemberListener
{
    Q_OBJECT
    Q_INTERFACES(MemberListener)
public:
    void updateMembers() override
    {
        if (duringCall)
            duringCall();
        heard << Members::studentUpdater().keylist();
    }

    std::function<void()> duringCall;
    QStringList heard;
};

class FailingMemberWindow : public QWidget, public MemberListener
{
    Q_OBJECT
    Q_INTERFACES(MemberListener)
public:
    void updateMembers() override { throw RunTimeError(3021, QStringLiteral("member rows gone")); }
};

// A loaded window that shows no members.
class OtherWindowStandIn : public QWidget
{
    Q_OBJECT
};
