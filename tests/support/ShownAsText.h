// Texts that are markup of every kind a text from the school's file may hold, how a label shows
// a text as a user reads it, and a watch that tells whether anything opened a file.
#pragma once

#include "tests/support/FileOpenWatch.h"

#include <QList>
#include <QString>

class QLabel;
class QWidget;

namespace ShownAsText {

struct Sample
{
    const char* what;
    QString text;
};
// Each a value as typed into a name; `picture` is the file the picture of one of them names.
QList<Sample> markedUp(const QString& picture);
// A text of a megabyte, in one word.
QString megabyte();

// Whether a label reads its text as markup rather than showing it as it stands.
bool readsAsMarkup(const QLabel& label);
// The text a label shows: what is left of its markup, where it reads it so.
QString shownBy(const QLabel& label);
// The label of the tip shown now, or null.
QLabel* shownTip();
void closeTips();

} // namespace ShownAsText
