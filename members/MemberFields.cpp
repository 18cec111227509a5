/*
 * Holds one fixed table that ties a field's label, caption, stored name, control and member column
 * together, and looks rows up in it. The lookups return pointers into the table itself, which
 * lives as long as the program, so callers may keep them and must not delete them. The stored name
 * and the column are separate on purpose: "Date of Birth" is stored in DOB and "Current Venue" in
 * Dojang. Changing a name would cut the field off from rows that already store it.
 */
#include "members/MemberFields.h"

#include <array>

namespace MemberFields {
namespace {

using enum Kind;

// The postal code is stored as "txtpostcode" in existing rows, so the name stays; its column
// is Postcode all the same.
constexpr std::array<Field, 28> kFields{{
    {"lbl_txtstreet", "Street:", "Street Address", "txtstreet", Text, "Street Address"},
    {"lbl_cmbsuburb", "Suburb:", "Suburb", "cmbsuburb", Combo, "Suburb"},
    {"lbl_cmbstates", "State:", "State", "cmbstates", Combo, "State"},
    {"lbl_txtpostcode", "Postal Code:", "txtpostcode", "txtpostcode", Text, "Postcode"},
    {"lbl_cmbcountry", "Country:", "Country", "cmbcountry", Combo, "Country"},
    {"lbl_txthomephone", "Home Phone:", "Home Phone", "txthomephone", Text, "Home Phone"},
    {"lbl_txtbusphone", "Business Phone:", "Business Phone", "txtbusphone", Text, "Business Phone"},
    {"lbl_txtmobphone", "Mobile Phone:", "Mobile Phone", "txtmobphone", Text, "Mobile Phone"},
    {"lbl_txtemail", "Email:", "email", "txtemail", Text, "email"},
    {"lbl_txtMedical", "Medical Conditions:", "Medical Conditions", "txtMedical", Text,
     "Medical Conditions"},
    {"lbl_txtpreviousexp", "Previous Experience:", "Previous Martial Arts", "txtpreviousexp", Text,
     "Previous Martial Arts"},
    {"lbl_txtnotes", "Notes:", "Notes", "txtNotes", Text, "Notes"},
    {"lbl_txtothernames", "Other Names:", "Other Names", "txtothernames", Text, "Other Names"},
    {"lbl_ddob", "Date of Birth:", "Date of Birth", "ddob", Date, "DOB"},
    {"lbl_DBPic", "Picture:", "Picture", "pic", Picture, "Picture"},
    {"lbl_cmbtype", "Type:", "Type", "cmbtype", Combo, "studenttype"},
    {"lbl_cmbfoundout", "Found out Thru:", "Found out Thru", "cmbfoundout", Combo,
     "Found out Thru"},
    {"lbl_cmbsalutation", "Salutation:", "Salutation", "cmbsalutation", Combo, "Salutation"},
    {"lbl_cmbmarital", "Marital Status:", "Marital Status", "cmbMarital", Combo, "Marital Status"},
    {"lbl_cmboccupation", "Occupation:", "Occupation", "cmboccupation", Combo, "Occupation"},
    {"lbl_cmbnationality", "Nationality:", "Nationality", "cmbnationality", Combo, "Nationality"},
    {"lbl_denroll", "Enrolment Date:", "Enrolment Date", "denroll", Date, "Enrolment Date"},
    {"lbl_cmbdojang", "Enrolled At:", "Enrolment Venue", "cmbdojang", Combo, "Enrolment Dojang"},
    {"lbl_cmbcurdojang", "Currently Training At:", "Current Venue", "cmbcurdojang", Combo,
     "Dojang"},
    {"lbl_dissued", "Membership Issued:", "Membership Issued", "dissued", Date, "Passport Issued"},
    {"lbl_cmbfee", "Package:", "Fees", "cmbfee", Combo, "Fees"},
    {"lbl_txtIntro1Desc", "Intro 1:", "Intro 1", "txtintro1desc", Text, "introclass1"},
    {"lbl_txtIntro2Desc", "Intro 2:", "Intro 2", "txtintro2desc", Text, "introclass2"},
}};

} // namespace

// The span looks straight at the constant table, in the order the rows are written there; nothing
// is copied.
std::span<const Field> all()
{
    return kFields;
}

// Walks the table and gives the first row whose name matches exactly, so "Email" does not find the
// field named "email".
const Field* byName(const QString& name)
{
    for (const Field& field : kFields) {
        if (name == QLatin1String(field.name))
            return &field;
    }
    // A stored name that matches no row ends up here, so callers have to test for nullptr before
    // using the field.
    return nullptr;
}

// Works as byName does, but on the label's object name and ignoring case, so "LBL_DDOB" finds
// "lbl_ddob". Two labels that differ only in case would hide the second one.
const Field* byLabel(const QString& label)
{
    for (const Field& field : kFields) {
        if (label.compare(QLatin1String(field.label), Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

} // namespace MemberFields
