// One house rule for what labels and tips show: a label reads its text as plain text unless it
// says it is rich on purpose (setTextFormat(Qt::RichText), with the data spliced into it
// escaped); a tip longer or wider than its place is cut and broken into lines; a title bar shows
// the title as typed and cut; a combo never takes more than a quarter of the screen, nor a long
// line of text its window's least width. A label reading a text
// as markup would load any picture the text names, a file or a device, so nothing but the program's
// own text is ever read so. Installed once for the whole program, so no window needs a fix of its
// own.
#pragma once

class QWidget;

namespace PlainTextGuard {

// The widest a combo may be: a combo sized by its items would take the width of the longest,
// and one long name would widen its window past the screen. A quarter of the screen leaves room
// for a few side by side; a longer item shows cut in the box and whole in its list.
int mostComboWidth(const QWidget* combo);

// `root` and every label inside it that has not chosen a text format read their text as plain.
void makePlain(QWidget* root);

void installForApplication();
void uninstallForApplication();
bool isInstalled();

} // namespace PlainTextGuard
