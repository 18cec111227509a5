// The keys a member window files things under, and the report conditions it answers.
#pragma once

#include <QString>

namespace StudentKeys {

// The key a new member's requested-field rows are filed under until its first save: "_" and a
// fresh UUID, so that no later window, in this run or another, files under it again.
QString temporaryRequestKey();

// The window's report condition for the parameter `name` (compared exactly): "Student" the
// member, "Family" the family, "Art" the art, on `field`; "(True)" for any other name. The keys
// become SQL text here, so each is quoted as a text literal.
QString sqlParam(const QString& name, const QString& field, const QString& memberKey,
                 const QString& familyKey, const QString& artKey);

} // namespace StudentKeys
