// The open windows listed in the Windows menu: member records first under "Student Details",
// every other listed window under "Other Windows", each group by caption without regard to
// case, each window with its icon.
#pragma once

#include <QList>
#include <QString>

class PopupMenu;
class QWidget;

namespace menus {

struct WindowRecord
{
    QString caption;
    QString lowerCaption;
    QString key; // "wind." and the window's handle
};

// The records of the latest Windows refill of any window.
QList<WindowRecord>& gStudentWindows();
QList<WindowRecord>& gOtherWindows();

// A number that names the window for as long as the program runs; never given to another.
qint64 windowHandle(QWidget* window);
// The loaded window with that handle; null when it has closed.
QWidget* windowOfHandle(qint64 handle);

// Rebuilds the open-window items below the fixed items of the Windows menu, leaving out the
// calling window.
void fillWindowMenu(PopupMenu& menubar, QWidget* form);

// Quicksort of records first..last by their lower-case captions.
void sortWindowList(QList<WindowRecord>& records, int first, int last);

} // namespace menus
