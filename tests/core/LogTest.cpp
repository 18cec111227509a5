// The log file: rotated at its size limit with three old files kept, never a typed password in
// it, not even when the login that bound it fails, and one line for a failure the program
// carries on past.
#include "core/DBCalls.h"
#include "core/MemberNumbers.h"
#include "core/Registry.h"
#include "core/RoutinesHash.h"
#include "core/ui/frmLoadup.h"
#include "platform/db/Connection.h"
#include "tests/core/LoggedTest.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class LogTest : public LoggedTest
{
protected:
    // The lines that `step` adds to the log.
    static QList<QByteArray> linesAddedBy(const std::function<void()>& step)
    {
        const qsizetype before = logText().size();
        step();
        QList<QByteArray> lines = logText().mid(before).split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }
};

TEST_F(LogTest, RotatesAtItsLimitKeepingThreeOldFiles)
{
    EXPECT_EQ(m_defaultSize, 1024 * 1024);
    Log::setMaxSize(400);
    for (int i = 0; i < 60; ++i)
        qCWarning(lcErrors, "line %03d of a log that outgrows its limit", i);
    const QString path = Log::filePath();
    EXPECT_EQ(path, homeFile("talvora.log"));
    for (const QString& file : {path, path + ".1", path + ".2", path + ".3"}) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray text = contentsOf(file);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_LE(text.size(), 400);
        EXPECT_TRUE(text.endsWith('\n')) << "no line is split across files";
    }
    EXPECT_FALSE(QFile::exists(path + ".4"));
    // The newest line is in the current file, the lines before it in .1.
    EXPECT_TRUE(contentsOf(path).contains("line 059"));
    EXPECT_FALSE(contentsOf(path + ".1").contains("line 059"));
    EXPECT_TRUE(contentsOf(path + ".1").contains("line 05"));
    EXPECT_FALSE(contentsOf(path + ".3").contains("line 000")) << "the oldest file was dropped";
}

TEST_F(LogTest, ALoginNeverWritesTheTypedPassword)
{
    const QString password = QStringLiteral("Tr0ub4dor&3");
    db().execNative("update members set k='HQ.1', canlogin=1, username='ann', password=? "
                    "where k='NEWINSTALL'",
                    {Routines::gHash().SHA256(QStringLiteral("right one"))});
    frmLoadup login;
    login.needlogin();
    login.findChild<QLineEdit*>("txtuser")->setText("ann");
    auto* pass = login.findChild<QLineEdit*>("txtpass");
    auto* button = login.findChild<QPushButton*>("cmdlogin");

    // The database fails under the lookup that binds the password: the error is shown once and
    // logged once, and the window stays for another try.
    QTest::keyClicks(pass, password);
    DBCalls::gConn().failStatement(1);
    button->click();
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().text, "Injected failure");
    EXPECT_EQ(logText().count("Injected failure"), 1);
    EXPECT_TRUE(login.isLoginMode());

    // A wrong password: refused, nothing said.
    pass->clear();
    QTest::keyClicks(pass, password);
    button->click();
    EXPECT_TRUE(pass->text().isEmpty());
    EXPECT_EQ(dialogs().messages().size(), 1);

    const QByteArray log = logText();
    EXPECT_FALSE(log.contains(password.toUtf8())) << log.constData();
    EXPECT_FALSE(log.contains(Routines::gHash().SHA256(password).toLatin1()));
}

TEST_F(LogTest, AFailingSettingsWriteLeavesOneLine)
{
    // The settings file's place is taken by a folder.
    ASSERT_TRUE(QDir().mkpath(homeFile("Talvora.conf")));
    const QList<QByteArray> lines = linesAddedBy([] {
        Registry::saveregstring(Registry::HKeyCurrentUser, "Software\\Corvessa\\Talvora",
                                "DB Location", "/school/data.kvd");
    });
    ASSERT_EQ(lines.size(), 1) << logText().constData();
    EXPECT_TRUE(lines.first().contains("talvora.registry warning")) << lines.first().constData();
    EXPECT_FALSE(lines.first().contains("/school")) << "the value written is not logged";
}

TEST_F(LogTest, AFailingMemberNumberStepLeavesOneLine)
{
    db().execNative("UPDATE [member generation] SET use=1, pattern='M%num', [sequence next]=7,"
                    " [sequence format]='0', [sequence cycle]=0, [date format]='yy'");
    db().execScript("CREATE TRIGGER held BEFORE UPDATE ON [member generation] "
                    "BEGIN SELECT RAISE(ABORT, 'the sequence is held'); END;");
    const QString number = Routines::nextmembernumber();
    ASSERT_EQ(number, "M7");
    // A member was saved with M7: the step past it fails, and the member stays saved.
    const QList<QByteArray> lines = linesAddedBy([&] { Routines::commitmembernumber(number); });
    ASSERT_EQ(lines.size(), 1) << logText().constData();
    EXPECT_TRUE(lines.first().contains("talvora.members warning")) << lines.first().constData();
    EXPECT_TRUE(lines.first().contains("the sequence is held"));
}

// Lines held while the start has no school's file open make no file; once held lines are
// written they come first, in their order, and later lines follow them.
TEST_F(LogTest, LinesHeldBeforeTheSchoolsFileOpensAreWrittenOnlyOnceItIs)
{
    const QString path = Log::filePath();
    QFile::remove(path);
    Log::reopen();
    Log::holdLines();
    qCWarning(lcErrors, "held line one");
    qCWarning(lcErrors, "held line two");
    EXPECT_FALSE(QFile::exists(path)) << "a held line made the log file";
    Log::writeHeld();
    qCWarning(lcErrors, "a line after");
    const QByteArray text = contentsOf(path);
    const qsizetype one = text.indexOf("held line one");
    const qsizetype two = text.indexOf("held line two");
    const qsizetype after = text.indexOf("a line after");
    EXPECT_GE(one, 0);
    EXPECT_GT(two, one);
    EXPECT_GT(after, two);
}
