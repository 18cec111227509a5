// A school database test whose log is written to talvora.log in the test's home folder.
#pragma once

#include "core/Log.h"
#include "tests/support/SchemaTest.h"

#include <QFile>

class LoggedTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        Log::install();
        Log::reopen(); // the file of this test's home folder
    }
    void TearDown() override
    {
        Log::setMaxSize(m_defaultSize);
        Log::uninstall();
        SchemaTest::TearDown();
    }

    static QByteArray contentsOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QByteArray logText() { return contentsOf(Log::filePath()); }

    const qint64 m_defaultSize = Log::maxSize();
};
