// Where the settings say the school's file is: kept relative to the home folder when it lies in
// it, so that a copied or moved home folder opens its own file; older absolute locations into
// the folder a home was copied or moved from mean the copy's own file.
#include "core/DatabaseLocation.h"

#include "tests/support/TalvoraTest.h"

#include <QDir>
#include <QFile>

namespace {
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}
} // namespace

class DatabaseLocationTest : public TalvoraTest
{
};

TEST_F(DatabaseLocationTest, AFileInsideTheHomeIsKeptRelativeAndAnOutsideOneAsSet)
{
    const QString home = homeFile(QStringLiteral("school"));
    const QString outside = homeFile(QStringLiteral("elsewhere/data.kvd"));
    QDir().mkpath(home);
    QDir().mkpath(homeFile(QStringLiteral("school-old")));
    // A link to the home folder is the home folder.
    ASSERT_TRUE(QFile::link(home, homeFile(QStringLiteral("linked"))));
    struct Case
    {
        QString path;
        QString kept;
    };
    const Case cases[] = {
        {home + QStringLiteral("/data.kvd"), QStringLiteral("data.kvd")},
        {home + QStringLiteral("/files/../schools/main.kvd"), QStringLiteral("schools/main.kvd")},
        {homeFile(QStringLiteral("linked/data.kvd")), QStringLiteral("data.kvd")},
        {outside, outside},
        // A neighbour whose name starts as the home's does is not inside it.
        {homeFile(QStringLiteral("school-old/data.kvd")),
         homeFile(QStringLiteral("school-old/data.kvd"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString kept = DatabaseLocation::stored(c.path, home);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(QFileInfo(DatabaseLocation::resolved(kept, home)).canonicalPath(),
                  QFileInfo(c.path).canonicalPath());
    }
}

// A home folder copied (its settings from before, naming the original's file) or moved (the
// original's folder gone): the location means the copy's own file, when it has one.
TEST_F(DatabaseLocationTest, AnOlderAbsoluteLocationMeansTheCopysOwnFile)
{
    const QString original = homeFile(QStringLiteral("original"));
    const QString copy = homeFile(QStringLiteral("copy"));
    const QString empty = homeFile(QStringLiteral("empty-copy"));
    const QString moved = homeFile(QStringLiteral("moved"));
    const QString other = homeFile(QStringLiteral("shared/school.kvd"));
    for (const QString& home : {original, copy, empty}) {
        touch(home + QStringLiteral("/Talvora.conf"));
    }
    touch(original + QStringLiteral("/data.kvd"));
    touch(original + QStringLiteral("/schools/b.kvd"));
    touch(copy + QStringLiteral("/data.kvd"));
    touch(copy + QStringLiteral("/schools/b.kvd"));
    touch(moved + QStringLiteral("/data.kvd"));
    touch(other);
    struct Case
    {
        const char* name;
        QString kept;
        QString home;
        QString opened;
    };
    const Case cases[] = {
        {"its own folder", original + QStringLiteral("/data.kvd"), original,
         original + QStringLiteral("/data.kvd")},
        {"copied", original + QStringLiteral("/data.kvd"), copy,
         copy + QStringLiteral("/data.kvd")},
        {"copied, in a sub-folder", original + QStringLiteral("/schools/b.kvd"), copy,
         copy + QStringLiteral("/schools/b.kvd")},
        {"copied without the file: never a new school in its place",
         original + QStringLiteral("/data.kvd"), empty, original + QStringLiteral("/data.kvd")},
        {"moved, the old folder gone", homeFile(QStringLiteral("gone/data.kvd")), moved,
         moved + QStringLiteral("/data.kvd")},
        {"a file outside any home", other, copy, other},
        {"relative", QStringLiteral("schools/b.kvd"), copy,
         copy + QStringLiteral("/schools/b.kvd")},
        {"nothing kept", QString(), copy, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DatabaseLocation::resolved(c.kept, c.home), c.opened);
    }
}
