// The member window's context menus: "ResultMenu" on its competition results, "TransMenu" on
// its orders, and the custom-field menu (also stored as "TransMenu", on its own popup object).
#pragma once

#include <QString>
#include <functional>

class Grid;
class PopupMenu;
class QObject;
class QWidget;

namespace menus {

void setupResultMenu(PopupMenu& pop, QWidget* form, QObject* window);
void addResultItems(PopupMenu& pop, int parent);
// "addresult" and "delresult": newresults() and delselectedresults() on the grid's window.
void doResultMenu(int index, PopupMenu& pop, Grid& grid);

void setupTransMenu(PopupMenu& pop, QObject* window);
void addTransItems(PopupMenu& pop, int parent);
// "newtrans": a transaction window whose payer is the member the grid's window shows.
void doTransMenu(int index, PopupMenu& pop, Grid& grid);

// The member record's custom-field rules, which it installs at start-up; without them the
// "&Mandatory" and "&Requested" commands are disabled.
struct FieldHandler
{
    // (member window, field list, row, refresh, mandatory)
    std::function<void(QWidget*, Grid&, int, bool, bool)> togglemandatory;
    // (member window, field list, row, requested)
    std::function<void(QWidget*, Grid&, int, bool)> togglerequested;
    // (field key) drops the marks a deleted field leaves; runs inside the deletion's
    // transaction.
    std::function<void(const QString&)> deletefield;
};
void setFieldHandler(FieldHandler handler);

void setupFieldMenu(PopupMenu& pop, QObject* window);
// "newfield", "clearfield", "mandatory", "requested" and "delfield" on the selected fields.
void doFieldMenu(int index, PopupMenu& pop, Grid& grid);

} // namespace menus
