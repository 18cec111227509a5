// A one-line box filled with a stored text. A text longer than the box can hold is shown cut,
// read-only, and says so, so that no save writes the cut text back over the whole one.
#pragma once

#include <QString>

class QLineEdit;

namespace TextBoxes {

// Shows the text in the box: editable when it fits, else cut to the box's length, read-only,
// with a tip that tells why.
void showWhole(QLineEdit* box, const QString& text);

// The tip of a box that holds a cut text.
QString tooLongTip(qsizetype length, qsizetype room);

} // namespace TextBoxes
