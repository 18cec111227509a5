// The merge tests' fixture files and a few rows to merge with.
#pragma once

#include "platform/merge/MergeRecords.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

inline QString mergeFixturePath(const char* name)
{
    return QStringLiteral(MERGE_FIXTURES "/") + QString::fromUtf8(name);
}

inline QByteArray mergeFixture(const char* name)
{
    QFile file(mergeFixturePath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Three members as the welcome letter's report selects them.
inline Merge::MergeRecords welcomeMembers()
{
    Merge::MergeRecords records;
    records.columns = {QStringLiteral("Member Number"), QStringLiteral("Given Names"),
                       QStringLiteral("Street Address")};
    records.rows = {{QStringLiteral("M001"), QStringLiteral("Ana"), QStringLiteral("12 Hill St")},
                    {QStringLiteral("M002"), QStringLiteral("Bruno"), QStringLiteral("4 {Low} Rd")},
                    {QStringLiteral("M003"), QStringLiteral("Chloé"), QVariant()}};
    return records;
}
