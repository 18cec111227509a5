// Routines' closing road: which windows keep the program alive, the exit question, and closing
// everything.
#pragma once

#include <QList>
#include <QStringList>

class QWidget;

namespace Routines {

// Class names of the window kinds that keep the program running.
const QStringList& mainWindowKinds();

// Top-level windows not yet unloaded, in the application's order.
QList<QWidget*> loadedForms();
// Closes a form from code and schedules its deletion; false when it refused to close.
bool unloadForm(QWidget* form);
bool isUnloaded(const QWidget* form);

int countmainwindows();
// Unload mode 0: the user closed the window from its close box or control menu.
void confirmexit(int& cancel, int unloadMode);
void endifnowindows();
void closeall(bool saveWindowList);

} // namespace Routines

namespace mMain {
// Releases the single-instance lock; with the flag, closes everything.
void shutdown(bool closeAll);
} // namespace mMain
