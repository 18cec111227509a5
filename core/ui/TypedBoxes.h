// The boxes staff type money, rates and counts into: each read by its rule through TypedNumbers,
// shown in the bad-amount look while its text is refused, and named to the user before a save
// goes ahead with it.
#pragma once

#include "core/TypedNumbers.h"

#include <QString>
#include <functional>
#include <initializer_list>

class QLineEdit;
class QWidget;

namespace TypedBoxes {

// The bad-amount look (TypedNumbers::kRefusedRgb, bold) while the box's text is refused.
void showReadable(QLineEdit* box, bool readable);

// A box the user types a number into, with the caption beside it and the rule of what it takes.
struct Box
{
    const QLineEdit* box;
    QString caption;
    TypedNumbers::NumberRule rule = TypedNumbers::NumberRule::money();
};
TypedNumbers::TypedNumber read(const Box& box);
// True when every box shown reads; otherwise, when `say`, the first that does not is named to
// the user with what to type, and takes the focus.
bool readableOrSay(std::initializer_list<Box> boxes, bool say = true);
// What readableOrSay would say of the first box shown that does not read; empty when all read.
QString refusal(std::initializer_list<Box> boxes);
// Keeps the box's look in step with its text as the user types.
void watch(QLineEdit* box, const TypedNumbers::NumberRule& rule);
// The rule of a box whose place takes other numbers as other choices of its window change
// (the one asked each time the box is read).
using RuleOf = std::function<TypedNumbers::NumberRule()>;
void watch(QLineEdit* box, const RuleOf& rule);
// The look of the box's text by the rule, now: after a choice that changed its rule.
void showReadable(QLineEdit* box, const TypedNumbers::NumberRule& rule);
// Reads the box for a save. A count read from the start of the text is put back in the box by
// itself, so the box says what was taken ("3 shirts" becomes "3"). A refused text is named to
// the user and gives nothing.
std::optional<TypedNumbers::TypedNumber> take(QLineEdit* box, const QString& caption,
                                              const TypedNumbers::NumberRule& rule);

// The whole number a box of counts reads by its rule; 0 when its text gives none. For what a
// window shows from the text as it is typed; a save reads the box through take or readableOrSay.
qint32 count(const QLineEdit* box, const TypedNumbers::NumberRule& rule);
// A box of counts or points that shows what it stores: when the box is left, a text its rule
// reads becomes that number ("12 days" becomes "12"); a text the rule refuses stays as typed, in
// the bad-amount look, for the user to put right.
void keepNumber(QLineEdit* box, const TypedNumbers::NumberRule& rule);
void keepNumber(QLineEdit* box, const RuleOf& rule);

} // namespace TypedBoxes
