// SIGTERM while the program is still starting, as at a logout right after a start: while it
// opens the school (held as on a slow disk), while its set-up restores the window saved at the
// last exit (its read held), with the login window waiting, with the first-run wizard open and
// with the wizard's own question open. Each start ends by its closing road with success, and no
// start failure is told or logged for it.
#include "tests/app/ProgramTest.h"

#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <unistd.h>

class TermDuringStartTest : public ProgramTest
{
protected:
    // The Baker school changed by `sql`.
    QString bakerSchoolAnd(const QString& name, const char* sql) const
    {
        const QString home = homeFile(name);
        QDir().mkpath(home);
        copySchemaDatabase(QDir(home).filePath(QStringLiteral("data.kvd")),
                           QString::fromLatin1(kBakerSchool) + QLatin1String(sql));
        return home;
    }
};

TEST_F(TermDuringStartTest, SigtermDuringTheStartEndsWithSuccess)
{
    // The member browser saved by Exit and Save Window Layout.
    const char* const savedWindow =
        "INSERT INTO windows VALUES ('HQ.1', 0, 0, 7800, 8025, 1, '|HQ.d1F', "
        "'firstname|lastname', '0|0', 'False', '0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0');";
    const char* const loginNeeded =
        "UPDATE members SET canlogin = 1, username = 'pat', password = 'x' WHERE k = 'HQ.1';";
    struct Case
    {
        const char* name;
        const char* school; // what the Baker school is given; nullptr: a new school
        QList<QPair<const char*, const char*>> env; // "<go>" stands for the file that releases
        const char* sendWhen;
    };
    const Case cases[] = {
        {"opening", savedWindow, {{"TALVORA_HOLD_OPEN", "<go>"}}, "holding the open of the school"},
        {"set-up",
         savedWindow,
         {{"TALVORA_HOLD_STATEMENT", "from windows"}, {"TALVORA_DRIVE_WAIT", "<go>"}},
         "holding a statement"},
        {"login",
         loginNeeded,
         {{"TALVORA_DRIVE_ITEM", "look:frmLoadup"}},
         "frmLoadup stays on screen"},
        {"wizard",
         nullptr,
         {{"TALVORA_DRIVE_ITEM", "look:dlgWizard1"}},
         "dlgWizard1 stays on screen"},
        {"wizard's question",
         nullptr,
         {{"TALVORA_DRIVE_ITEM", "wizard"}, {"TALVORA_DRIVE_BOXES", "60000"}},
         "asked \"Exit Talvora?\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name).remove(QRegularExpression("[^a-z]"));
        QString home = homeFile(name);
        if (c.school)
            home = bakerSchoolAnd(name, c.school);
        else
            QDir().mkpath(home);
        const QString go = home + QStringLiteral(".go");
        QProcessEnvironment env = environment(home + QStringLiteral(".root"), home);
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVORA_MENU_DRIVER));
        for (const auto& [variable, value] : c.env)
            env.insert(QLatin1String(variable),
                       QLatin1String(value) == QLatin1String("<go>") ? go : QLatin1String(value));
        QProcess copy;
        start(copy, env);
        QString errors;
        ASSERT_TRUE(waitToSee(copy, errors, QLatin1String(c.sendWhen))) << errors.toStdString();
        copy.terminate();
        // What was held goes on once the signal is in.
        QFile released(go);
        ASSERT_TRUE(released.open(QIODevice::WriteOnly));
        released.close();
        errors = endsWithSuccess(copy, errors, 30000);
        EXPECT_TRUE(errors.contains(QStringLiteral("SIGTERM: the program closes")))
            << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("not open"))) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("Error"))) << errors.toStdString();
        const QString school = home + QStringLiteral("/data.kvd");
        EXPECT_FALSE(QFile::exists(school + QStringLiteral("-wal"))) << "closed as at Exit";
    }
}

// A SIGTERM that comes before the program listens for it (its libraries still loading, the
// display not yet reached) waits for the listening, then closes the program by its closing road.
// The signal is held and sent in the child before the program runs, as one that comes first.
TEST_F(TermDuringStartTest, SigtermBeforeTheProgramListensClosesItOnceItDoes)
{
    const QString home = homeFile(QStringLiteral("early"));
    QDir().mkpath(home);
    QProcess copy;
    copy.setChildProcessModifier([] {
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &term, nullptr);
        ::kill(::getpid(), SIGTERM);
    });
    start(copy, environment(home + QStringLiteral(".root"), home));
    const QString errors = endsWithSuccess(copy, QString(), 30000);
    EXPECT_TRUE(errors.contains(QStringLiteral("SIGTERM: the program closes")))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("Error"))) << errors.toStdString();
}
