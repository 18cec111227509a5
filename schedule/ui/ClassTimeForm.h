// The class-time editor filled from a class time and read back into it, as its save writes it.
#pragma once

#include "core/TypedNumbers.h"
#include "schedule/SchedItem.h"

#include <QVariantList>
#include <optional>
#include <utility>

class ClassTimeEditor;
class ClassTimeFields;
class QWidget;

namespace ClassTimeForm {

// The rating points one attended lesson earns, as the Point Value box takes them.
inline const TypedNumbers::NumberRule kPointValueRule = TypedNumbers::NumberRule::decimal(1000);
inline const QString kPointValueCaption = QStringLiteral("Point Value");

// Fills `item` from the editor (its key left as it is): false, and `item` untouched, when the
// location, class or room is not one of its list's entries, the repeat rule or the points are
// refused. A length beyond a whole number of minutes raises.
bool read(ClassTimeFields& dlg, SchedItem& item);

// What the editor shows, as ClassTimeStore::values() gives a class time, read without a word
// to the user: the repeat rule as given (none when its box cannot be read), and Null for a
// column whose box cannot be read, which any value read at the save then differs from.
QVariantList shown(const ClassTimeFields& dlg, std::optional<std::pair<int, int>> repeat);
// The class time the editor shows, in the user's words (ClassTimeStore::nameOf()).
QString shownName(const ClassTimeFields& dlg);

// Fills the editor with the class time (a new one's defaults set in `item`): its lists, places,
// times, dates and repeat rule; the owner is the window it saves to. Raises for a length the
// editor cannot show.
void fill(ClassTimeEditor& editor, SchedItem& item, QWidget* owner);

} // namespace ClassTimeForm
