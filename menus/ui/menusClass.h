// The month window's lesson menu: "running" offers to cancel the lesson under the pointer,
// "cancelled" to run it again.
#pragma once

#include <QDate>
#include <QString>

class Grid;
class PopupMenu;
class QObject;

namespace menus {

void setupClassMenu(PopupMenu& pop, QObject* window);
// "cancel": the cancel-lesson dialog over the month window; "run": uncancelclass(column,
// lesson key) on it.
void doClassMenu(int index, PopupMenu& pop, Grid& grid, int column, const QString& lessonKey,
                 const QDate& lessonDate, const QString& title);

} // namespace menus
