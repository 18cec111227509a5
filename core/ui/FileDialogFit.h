// Qt's own file chooser opens at a width that cuts its list's Size, Type and Date columns and
// the longer "Files of type" filters. Every chooser, the program's own and those Qt's print
// dialog opens, starts wide enough for them (the screen's fit shrinks it on a small screen), and
// the columns after the name follow what they show.
#pragma once

class QFileDialog;

namespace FileDialogFit {

// Widens the chooser, once, as it is first shown; the screen's fit then bounds it.
void fitColumnsAndFilters(QFileDialog& dialog);

} // namespace FileDialogFit
