// The check every window makes of its date and time boxes before it stores a day or time: a box
// whose text is no day of the calendar, or a day before the first it takes, or no time of day,
// still holds its last value, which must never be stored in the typed text's place. The box is
// named by its caption, with what to do.
#pragma once

#include <QString>

class PastedDateEdit;
class QWidget;

namespace DateBoxes {

// The first enabled date box of the window (a DateBox, or the DatePicker around one) whose text
// it does not take, else the first such time box, else the first list with a date cell holding
// a refused text; none when all take theirs.
QWidget* firstRefused(const QWidget& window);
// What is wrong with that box or cell, with the typed text: "The Date of Birth "31/02/1985" is
// not a date. ..."; empty when none.
QString refusal(const QWidget& window);
// The same for a disabled command's tip, without the typed text.
QString refusalTip(const QWidget& window);
// Says refusal() in a message and puts the cursor in that box (or on that list's row); false
// when there was one.
bool takenOrSay(const QWidget& window);

// Each paste `box` refuses is said in a message naming the box, once the paste's event is done
// (a drop's source is not kept waiting on the box).
void sayRefusedPastes(PastedDateEdit& box);

} // namespace DateBoxes
