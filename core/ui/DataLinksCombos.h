// Filling combo boxes from recordsets and from the cached lookup lists: accounts, arts with
// their icons, locations, days of the month, and the postcode lookup that completes a state,
// country and postcode from a suburb.
#pragma once

#include <QIcon>
#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class cComboData;

namespace Db {
class Recordset;
}

namespace DataLinks {

// Items from a recordset: key in column 0, text in column 1; rows with a Null in either are
// left out. With addBlank an empty item comes first. When the recordset had rows, the item
// shown before is shown again (by its key, else by its text). Errors reach the caller.
void fillcombo(QComboBox* combo, Db::Recordset& recordset, bool addBlank);

// Items from a lookup list, re-queried first; the recordset is left on its first row for the
// next filler. withIcons shows each item's art icon ("art|" & key). A failing query leaves the
// combo empty; no error reaches the caller.
void fillcombodata(QComboBox* combo, cComboData& list, const QString& keyField,
                   const QString& textField, bool withIcons);

// The displayed arts with their icons; a combo that showed no art shows the first one.
void fillartcombo(QComboBox* combo);

// Every location of the location lists, keeping what the combo showed. No error reaches the
// caller.
void filldojangcombo(QComboBox* combo);

// Completes an address from the postcodes table: the first row of the suburb (narrowed by a
// state and country that are typed) fills a blank state and country and always the postcode.
// Does nothing while a lookup is already writing; no error reaches the caller.
void lookuppostcode(QComboBox* state, QComboBox* country, QLineEdit* postcode,
                    const QString& suburb);

// Adds "1st" .. "31st" with the keys "1" .. "31"; the combo is not cleared first.
void filldaycombo(QComboBox* combo);

// The art and belt icons by image key (a belt's key; "art|" & an art's key), installed at
// start-up by the window library that keeps them; every combo and list reads them here.
// Without a source there are no icons.
using IconSource = std::function<QIcon(const QString& imageKey)>;
void setIconSource(IconSource source);
// The icon under the key; a null icon when none is kept.
QIcon storedIcon(const QString& imageKey);

} // namespace DataLinks
