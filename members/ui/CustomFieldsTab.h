// The Custom Fields page of the member window: the list of the school's own fields with the
// member's values, edited in place, and its context menu that adds, clears, marks and deletes
// fields.
#pragma once

#include "members/customfields.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QWidget>
#include <vector>

class Grid;
class GridView;
class frmStudent;

class CustomFieldsTab : public QWidget
{
    Q_OBJECT

public:
    CustomFieldsTab(frmStudent& window, QWidget* page);

    Grid& grid() const;
    GridView* list() const { return tlstcustom; }
    PopupMenu& menu() { return fieldmenu; }

    // Lists every field with the member's value; no key lists them empty.
    void load(const QString& memberKey);
    // Enables and ticks the menu's items by the selected rows, as it is about to show.
    void preparemenu();
    // Takes the rows of fields deleted elsewhere off the list.
    void dropfields(const std::vector<customfields::GoneField>& gone);

private:
    void tlstcustom_MouseDown(Qt::MouseButtons button);
    void tlstcustom_AfterEdit(int row, int column);
    // A name edited in place is the field's new name everywhere; a blank one is refused.
    void renamed(int row);

    frmStudent& m_window;
    GridView* tlstcustom = nullptr;
    PopupMenu fieldmenu;
};
