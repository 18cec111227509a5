// A window closed again by the window manager while its own closing question is open, as a user
// clicks its close button once more: the first-run wizard under "Exit Talvora?", a record window
// under "Save Changes", the member browser under "Confirm Exit". Once the question is answered
// the window is on screen or gone by that answer, and the program never runs on unseen. The
// questions show as on a desktop, each in a loop of its own over its window.
#include "tests/app/ProgramTest.h"

#include <memory>
#include <vector>

class ClosedUnderItsQuestionTest : public ProgramTest
{
protected:
    // Starts the program with the driver doing `items` on `home` (a new school when empty).
    void startDriven(QProcess& copy, const QString& home, const QString& items)
    {
        QProcessEnvironment env = environment(home + QStringLiteral(".root"), home);
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVORA_MENU_DRIVER));
        env.insert(QStringLiteral("TALVORA_DRIVE_ITEM"), items);
        env.insert(QStringLiteral("TALVORA_DRIVE_BOXES"), QStringLiteral("0"));
        if (items.split(QLatin1Char('|')).contains(QStringLiteral("wait")))
            env.insert(QStringLiteral("TALVORA_DRIVE_WAIT"), goFile(home));
        env.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
        start(copy, env);
    }
    static QString goFile(const QString& home) { return home + QStringLiteral(".go"); }
};

TEST_F(ClosedUnderItsQuestionTest, AWindowClosedAgainUnderItsQuestionStaysOrGoesByTheAnswer)
{
    struct Case
    {
        const char* name;
        bool newSchool; // the first-run wizard shows
        const char* items;
        const char* asked;
        const char* answered;
        const char* shown; // said afterwards; empty: the answer ends the program
    };
    const Case cases[] = {
        {"wizard kept", true, "again:escape:dlgWizard1:No|look:dlgWizard1|wizard", "Exit Talvora?",
         "No", "dlgWizard1 stays on screen"},
        {"wizard left", true, "again:escape:dlgWizard1:Yes", "Exit Talvora?", "Yes", ""},
        {"member window kept", false, "member|again:escape:frmStudent:Cancel|look:frmStudent|E&xit",
         "Save Changes", "Cancel", "frmStudent stays on screen"},
        {"member window closed", false, "member|again:escape:frmStudent:No|look:frmStudents|E&xit",
         "Save Changes", "No", "frmStudents stays on screen"},
        {"browser kept", false, "again:box:frmStudents:No|look:frmStudents|E&xit", "Confirm Exit",
         "No", "frmStudents stays on screen"},
        {"browser left", false, "again:box:frmStudents:Yes", "Confirm Exit", "Yes", ""},
    };
    struct Run
    {
        const Case* c;
        std::unique_ptr<QProcess> copy;
    };
    std::vector<Run> runs;
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name).replace(QLatin1Char(' '), '-');
        QString home = homeFile(name);
        if (c.newSchool)
            QDir().mkpath(home);
        else
            home = bakerSchool(name);
        runs.push_back({&c, std::make_unique<QProcess>()});
        startDriven(*runs.back().copy, home, QString::fromLatin1(c.items));
    }
    for (Run& run : runs) {
        const Case& c = *run.c;
        SCOPED_TRACE(c.name);
        const QString errors = endsWithSuccess(*run.copy, {}, 90000);
        const qsizetype again = errors.indexOf(
            QStringLiteral("closing the window again with its close button under its question"));
        EXPECT_GE(again, 0) << errors.toStdString();
        EXPECT_LT(errors.indexOf(QStringLiteral("asked \"%1\"").arg(QLatin1String(c.asked))), again)
            << errors.toStdString();
        EXPECT_GT(errors.indexOf(QStringLiteral("answering %1").arg(QLatin1String(c.answered))),
                  again)
            << errors.toStdString();
        if (*c.shown) {
            EXPECT_TRUE(errors.contains(QLatin1String(c.shown))) << errors.toStdString();
        }
        EXPECT_FALSE(errors.contains(QStringLiteral("is not on screen"))) << errors.toStdString();
    }
}

// The wizard kept under its own question is still the program's window: a second start is
// handed over to it and it stays on screen.
TEST_F(ClosedUnderItsQuestionTest, TheWizardKeptUnderItsQuestionTakesASecondStart)
{
    const QString home = homeFile(QStringLiteral("new"));
    QDir().mkpath(home);
    QProcess first;
    startDriven(first, home,
                QStringLiteral("again:escape:dlgWizard1:No|look:dlgWizard1|wait|look:dlgWizard1|"
                               "wizard"));
    QString errors;
    ASSERT_TRUE(waitToSee(first, errors, QStringLiteral("dlgWizard1 stays on screen")))
        << errors.toStdString();

    QProcess second;
    start(second, environment(home + QStringLiteral(".root"), home));
    ASSERT_TRUE(second.waitForFinished(30000));
    const QString secondErrors = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit) << secondErrors.toStdString();
    EXPECT_EQ(second.exitCode(), 0) << secondErrors.toStdString();
    EXPECT_FALSE(secondErrors.contains(QStringLiteral("still starting")))
        << secondErrors.toStdString();

    QFile go(goFile(home));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    errors = endsWithSuccess(first, errors, 90000);
    EXPECT_EQ(errors.count(QStringLiteral("dlgWizard1 stays on screen")), 2)
        << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("is not on screen"))) << errors.toStdString();
}
