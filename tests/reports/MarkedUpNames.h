// Members' names that look like markup, RTF or escapes, for the outputs that place data into a
// template: each must come out as typed. One names a picture file the test watches, so that a
// name read as markup would open it.
#pragma once

#include "platform/db/Connection.h"
#include "tests/support/FileOpenWatch.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

inline QStringList markedUpNames(const QString& watchedFile)
{
    return {QStringLiteral("<b>Ann</b>"),
            QStringLiteral("<img src=\"%1\"> Andrew").arg(watchedFile),
            QStringLiteral("{\\b Bold}\\par Brace \\'e9"),
            QStringLiteral("Tom & \"Jo\" <a href=\"file://%1\">link</a>").arg(watchedFile),
            QStringLiteral("<table><tr><td>Cell</td></tr></table>"),
            QStringLiteral("&lt;i&gt; Amp &amp;")};
}

// The picture file, made empty at `path`, and watched from then on; the names, in a table of
// the school's file `marked` (ord, name, [Member Email]) for extracts to read.
class MarkedUpMembers
{
public:
    MarkedUpMembers(const QString& path, Db::Connection& school)
        : watched(madeEmpty(path)), watch(watched), names(markedUpNames(watched))
    {
        school.execNative("create table marked (ord integer, name text, [Member Email] text)");
        for (int i = 0; i < names.size(); ++i)
            school.execNative("insert into marked values (?, ?, ?)",
                              {i, names[i], QStringLiteral("m%1@dojo.example").arg(i)});
    }

    const QString watched;
    FileOpenWatch watch;
    const QStringList names;

private:
    static QString madeEmpty(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        return path;
    }
};
