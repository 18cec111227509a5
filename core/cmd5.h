// The digest object of the login window and the member windows: a stateless front for
// Sha256::digest, kept so that those callers read as they always have.
#pragma once

#include <QString>

class cmd5
{
public:
    // Sha256::digest.
    QString SHA256(const QString& sMessage) const;
    // Sha256::matches.
    bool compareStrings(const QString& strToCompare, const QString& strOriginal) const;
};
