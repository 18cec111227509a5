// The member window's fields that can be made mandatory or requested: one row per field label,
// with the name the requested-field tables store and the member column behind it.
#pragma once

#include <QString>
#include <span>

namespace MemberFields {

enum class Kind
{
    Text,
    Combo,
    Date,
    Picture
};

struct Field
{
    const char* label;   // the label's object name
    const char* caption; // the label's text
    const char* name;    // what datamand and datareq store, compared exactly
    const char* control; // the object name of the control showing the field
    Kind kind;
    const char* column; // the Members column the field is stored in
};

std::span<const Field> all();
// The field stored under the name (letter case counts); nullptr for none.
const Field* byName(const QString& name);
// The field of a label name, compared without regard to letter case; nullptr for none.
const Field* byLabel(const QString& label);

} // namespace MemberFields
