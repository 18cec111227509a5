// The desktop keyring is waited for on a thread of its own: while a read or a removal waits for
// its answer, nothing of the windows' thread runs (a posted call, a timer, a socket's data), as
// the e-mail merge that reads the password runs nothing of the program's meanwhile.
#include "platform/mail/Keyring.h"
#include "tests/support/PendingEvents.h"

#include <functional>
#include <gtest/gtest.h>

TEST(DesktopKeyringTest, NothingOfTheWindowsThreadRunsWhileTheKeyringAnswers)
{
    ASSERT_TRUE(PendingEvents::glibDispatcher());
    const struct
    {
        const char* call;
        std::function<void(Mail::DesktopKeyring&)> run;
    } calls[] = {
        {"read",
         [](Mail::DesktopKeyring& keyring) {
             QString password;
             keyring.read(QStringLiteral("talvora-test-no-such-key"), password);
         }},
        {"remove",
         [](Mail::DesktopKeyring& keyring) {
             keyring.remove(QStringLiteral("talvora-test-no-such-key"));
         }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.call);
        Mail::DesktopKeyring keyring;
        PendingEvents pending;
        c.run(keyring);
        EXPECT_EQ(pending.ran().join(QLatin1Char(' ')).toStdString(), "");
        EXPECT_TRUE(pending.runAll());
    }
}
