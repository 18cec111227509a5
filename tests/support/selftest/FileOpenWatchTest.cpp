// The file-open watch catches what it is there to catch: an open of the file, and a rich text
// that names the file as a picture; a plain text that names it opens nothing.
#include "tests/support/FileOpenWatch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

TEST(FileOpenWatch, SeesTheFileOpenedAndARichTextThatNamesItButNotAPlainOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString watched = folder.filePath(QStringLiteral("watched.png"));
    {
        QFile make(watched);
        ASSERT_TRUE(make.open(QIODevice::WriteOnly));
    }
    FileOpenWatch watch(watched);
    EXPECT_EQ(watch.opens(), 0);

    const QString named = QStringLiteral("<img src=\"%1\"> Andrew").arg(watched);
    QTextDocument plain;
    plain.setPlainText(named);
    plain.setTextWidth(400);
    EXPECT_GT(plain.size().height(), 0);
    EXPECT_EQ(watch.opens(), 0);

    QTextDocument rich;
    rich.setHtml(named);
    rich.setTextWidth(400);
    EXPECT_GT(rich.size().height(), 0);
    EXPECT_GE(watch.opens(), 1);

    const int before = watch.opens();
    QFile read(watched);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(watch.opens(), before + 1);
}
