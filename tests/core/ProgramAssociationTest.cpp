// Programs registered for file types and web addresses, from the desktop's association files.
#include "core/ProgramAssociation.h"

#include "tests/support/TalvoraTest.h"
#include "tests/support/UrlCatcher.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace GetProgramAssociation;

namespace {

// Points the desktop's lookup folders at a temporary tree and checks which program is found there
// for an extension, a MIME type or a web address. SetUp saves these variables before it replaces
// them, and TearDown puts them back, since the environment is shared by the whole process. A test
// writes programs, desktop entries and association lists with program() and write(), then calls
// the lookup. openurl() is watched through UrlCatcher and the recorded message boxes, so no real
// browser starts.
const char* const XdgVariables[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME",
                                    "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"};

} // namespace

// A desktop of its own: association files and desktop entries in temporary folders only.
class AssociationTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        // Saved before the first ASSERT: TearDown runs even when SetUp stops early and must then
        // have the old values. The flag is needed because qgetenv returns an empty array both for
        // an unset variable and for an empty one.
        for (const char* name : XdgVariables)
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        // File types still come from the system's MIME database, without its programs.
        const QString mime =
            QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                   QStandardPaths::LocateDirectory);
        // The lookup above has to run while the variables still name the system's folders; after
        // the changes below it would search the temporary tree.
        ASSERT_FALSE(mime.isEmpty());
        m_root = std::make_unique<QTemporaryDir>();
        QDir root(m_root->path());
        for (const char* dir : {"config", "config-sys", "data/applications",
                                "data-sys/applications", "bin", "mime-sys"})
            root.mkpath(QLatin1String(dir));
        // Linking the mime folder alone, in a data folder of its own, gives file types without
        // bringing in the system's applications folder.
        ASSERT_TRUE(QFile::link(mime, path("mime-sys/mime")));
        qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", path("config-sys").toUtf8());
        qputenv("XDG_DATA_HOME", path("data").toUtf8());
        qputenv("XDG_DATA_DIRS", (path("data-sys") + u':' + path("mime-sys")).toUtf8());
        // A desktop named here could bring its own association files into the search.
        qunsetenv("XDG_CURRENT_DESKTOP");
    }

    void TearDown() override
    {
        for (const auto& [name, value, wasSet] : m_saved) {
            if (wasSet)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
        TalvoraTest::TearDown();
    }

    QString path(const QString& relative) const { return QDir(m_root->path()).filePath(relative); }

    // Returns nothing because ASSERT_TRUE needs a void function. The folder must be among those
    // SetUp makes; the file is flushed and closed when it goes out of scope.
    void write(const QString& relative, const QString& text)
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    // An executable program and a desktop entry that starts it.
    QString program(const QString& name, const QString& desktopFolder = QStringLiteral("data"),
                    const QString& extraLines = {})
    {
        const QString exe = path(QStringLiteral("bin/") + name);
        write(QStringLiteral("bin/") + name, QStringLiteral("#!/bin/sh\n"));
        QFile(exe).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The three texts are filled in by one arg() call, so a percent sign inside a path is not
        // taken for a placeholder. The %f stays, as arg() replaces numbered places only. The
        // lookups are expected to give the bare path, without the quotes and the %f.
        write(desktopFolder + QStringLiteral("/applications/") + name + QStringLiteral(".desktop"),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=\"%2\" %f\n%3")
                  .arg(name, exe, extraLines));
        return exe;
    }

    // The name points at a literal from XdgVariables, so it stays valid until TearDown.
    struct Saved
    {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
    // Removes the whole tree when the fixture is destroyed, which is after TearDown has restored
    // the variables.
    std::unique_ptr<QTemporaryDir> m_root;
};

TEST_F(AssociationTest, DefaultApplicationOfTheExtension)
{
    const QString viewer = program(QStringLiteral("viewer"));
    // Neither other.desktop nor gone.desktop exists in the tree, so the search must end at the
    // second default, viewer.desktop.
    write(QStringLiteral("config/mimeapps.list"),
          QStringLiteral("[Added Associations]\napplication/pdf=other.desktop;\n"
                         "[Default Applications]\napplication/pdf=gone.desktop;viewer.desktop;\n"));
    int code = 0;
    // An uninstalled one is passed over.
    EXPECT_EQ(findprogram(QStringLiteral("pdf"), code).toStdString(), viewer.toStdString());
    // The code tells success from failure: above 32 a program was found, 32 or less none was.
    EXPECT_GT(code, 32);

    code = 0;
    EXPECT_EQ(findprogram(QStringLiteral("zz9unknown"), code), QString());
    EXPECT_LE(code, 32);
}

TEST_F(AssociationTest, LaterSourcesAndHiddenEntries)
{
    // No default anywhere: the system folders' cache of installed programs decides, and a
    // hidden entry does not count.
    const QString editor = program(QStringLiteral("editor"), QStringLiteral("data-sys"));
    program(QStringLiteral("hidden"), QStringLiteral("data"), QStringLiteral("Hidden=true\n"));
    // The list names the hidden entry, whose file and program both exist. Only its Hidden line
    // rules it out, and the search goes on to the cache, which names editor.desktop.
    write(QStringLiteral("config-sys/mimeapps.list"),
          QStringLiteral("[Default Applications]\ntext/csv=hidden.desktop\n"));
    write(QStringLiteral("data-sys/applications/mimeinfo.cache"),
          QStringLiteral("[MIME Cache]\ntext/csv=editor.desktop;\n"));
    int code = 0;
    EXPECT_EQ(findprogram(QStringLiteral("csv"), code).toStdString(), editor.toStdString());
    EXPECT_GT(code, 32);
}

TEST_F(AssociationTest, BrowserFromTheWebHandler)
{
    // No desktop entry exists yet, so there is no browser. Afterwards a handler for https alone is
    // enough, listed in the data folder and not in config.
    EXPECT_FALSE(browserexists());
    const QString browser = program(QStringLiteral("browser"));
    write(QStringLiteral("data/applications/mimeapps.list"),
          QStringLiteral("[Default Applications]\nx-scheme-handler/https=browser.desktop\n"));
    EXPECT_TRUE(browserexists());
    EXPECT_EQ(programForMimeType(QStringLiteral("x-scheme-handler/https")), browser);
}

TEST_F(AssociationTest, OpenUrlOpensOnlyWebAddresses)
{
    // The catcher also takes the schemes that must be refused; an address opened by mistake then
    // shows up in opened.
    UrlCatcher catcher({"http", "https", "file", "ftp", "javascript"});

    openurl(QStringLiteral("https://example.org/update"));
    EXPECT_TRUE(catcher.opened.isEmpty());
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Browser Not Found"));
    dialogs().clear();

    program(QStringLiteral("browser"));
    // Only http has a handler here, yet the https address opens as well: one of the two is enough
    // for a browser to count as present.
    write(QStringLiteral("config/mimeapps.list"),
          QStringLiteral("[Default Applications]\nx-scheme-handler/http=browser.desktop\n"));
    openurl(QStringLiteral("https://example.org/update"));
    // The scheme in capitals is accepted, and QUrl turns it into lower case, hence the expected
    // http.
    openurl(QStringLiteral("HTTP://example.org/a?b=c"));
    EXPECT_EQ(catcher.opened, QList<QUrl>({QUrl(QStringLiteral("https://example.org/update")),
                                           QUrl(QStringLiteral("http://example.org/a?b=c"))}));
    EXPECT_TRUE(dialogs().messages().isEmpty());

    const QString refused[] = {
        QStringLiteral("file:///etc/passwd"),  QStringLiteral("ftp://example.org/x"),
        QStringLiteral("javascript:alert(1)"), QStringLiteral("http://"),
        QStringLiteral("/usr/bin/xterm"),      QString()};
    for (const QString& address : refused) {
        SCOPED_TRACE(address.toStdString());
        // Emptied per address, so that exactly one message must come from each call. Its text ends
        // with the address as passed, which for the last one is nothing.
        dialogs().clear();
        openurl(address);
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("URL Failed"));
        EXPECT_EQ(dialogs().messages().first().text,
                  QStringLiteral("Could not open your browser to ") + address);
    }
    EXPECT_EQ(catcher.opened.size(), 2);
}

TEST(TempPath, EndsWithASeparatorAndTrimNullCutsAtTheFirstNul)
{
    const QString temp = temppath();
    EXPECT_TRUE(temp.endsWith(QDir::separator()));
    EXPECT_TRUE(QFileInfo(temp).isDir());

    // The cut falls before the first NUL, so "abc", NUL, "def" gives "abc" and a lone NUL gives an
    // empty text. Texts without a NUL come back unchanged.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("abc") + QChar(u'\0') + QStringLiteral("def"), QStringLiteral("abc")},
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {QString(QChar(u'\0')), QString()},
        {QString(), QString()},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(trimnull(in), out);
}
