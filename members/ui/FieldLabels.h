// The field labels of a member window: bold for a field mandatory for every member, red for a
// field this member owes; a left click requests the field or withdraws the request, a right
// click makes it mandatory or not for every member.
#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QWidget;
class frmStudent;

namespace fieldhandler {

// Names the window's field labels and takes their mouse presses.
void installlabels(frmStudent& window);
// The label of a field name, or of a label name (letter case ignored); nullptr for none.
QLabel* findcontrol(QWidget& window, const QString& field);
// The control a label names; nullptr for none.
QWidget* findlabel(QWidget& window, const QString& label);

bool isBold(const QLabel& label);
bool isRed(const QLabel& label);

// Clears every field label and applies the mandatory and requested marks of the loaded member,
// those of the custom fields included.
void markfields(frmStudent& window);
// Moves to the first owed field of the Contact and Other pages, else to the first owed custom
// field; false when none is owed.
bool showfirstmissing(frmStudent& window);
bool gotomissing(frmStudent& window, QLabel& label, int page);
// Left requests or withdraws, right makes mandatory or not; every press, a middle one too, then
// brings the alerts of the open member lists up to date.
void labelclick(frmStudent& window, QLabel& label, Qt::MouseButton button);
void togglerequestedfield(frmStudent& window, QLabel& label);
void togglemandatoryfield(frmStudent& window, QLabel& label);

} // namespace fieldhandler
