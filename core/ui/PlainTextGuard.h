// One house rule for what labels and tips show: a label reads its text as plain text unless it
// says it is rich on purpose (setTextFormat(Qt::RichText), with the data spliced into it
// escaped); a tip longer or wider than its place is cut and broken into lines; a title bar shows
// the title as typed and cut; a combo never takes more than half the screen. A label reading a text
// as markup would load any picture the text names, a file or a device, so nothing but the program's
// own text is ever read so. Installed once for the whole program, so no window needs a fix of its
// own.
#pragma once

class QWidget;

namespace PlainTextGuard {

// `root` and every label inside it that has not chosen a text format read their text as plain.
void makePlain(QWidget* root);

void installForApplication();
void uninstallForApplication();
bool isInstalled();

} // namespace PlainTextGuard
