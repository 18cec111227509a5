// The member window's Custom Fields page: the list is filled with every member that loads, and
// an edited value is re-marked before the page counts as changed.
#include "members/customfieldmarks.h"
#include "members/ui/CustomFieldsTab.h"
#include "members/ui/frmStudent.h"

#include <QStackedWidget>

void frmStudent::buildCustom()
{
    customtab = new CustomFieldsTab(*this, panels->widget(Custom - 1));
}

void frmStudent::customchanged(int row)
{
    fieldhandler::customchanged(customtab->grid(), row, m_kreq);
}
