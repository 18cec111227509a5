// A long lookup list shown in the combos of many windows at once (the suburbs of the postcode
// list): every combo showing the same rows reads one model, instead of holding a copy of its
// own (16,000 suburbs cost a member window about 6 MB). A combo keeps the rows it
// was given until its own next fill; a list that changed meanwhile gets a new model for the
// combos filled from then on, and the old one goes with the last combo that reads it. Only this
// fills such a combo: an item added, renamed or removed would change every window's list (the
// family combo, which each window updates itself, keeps a copy).
#pragma once

#include <QString>

class QComboBox;
class cComboData;

namespace SharedComboList {

// The list's rows, re-queried first, as fillcombodata gives them (key under the key role, rows
// with a Null key or text left out), keeping what the combo showed. The recordset is left on
// its first row. A failing query leaves the combo empty; no error reaches the caller.
void fill(QComboBox* combo, cComboData& list, const QString& keyField, const QString& textField);

} // namespace SharedComboList
