// The contract type combo of the contract dialogs: one item per live contract type, by
// description, keyed by the type's key.
#pragma once

class QComboBox;

namespace ContractTypeCombo {

// Empties the combo and fills it again; the caller chooses an item.
void fill(QComboBox* combo);

} // namespace ContractTypeCombo
