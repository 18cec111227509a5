/*
 * Disables the page widget itself, which in Qt disables its child widgets too.
 */
#include "settings/ui/DisabledPage.h"

DisabledPage::DisabledPage(QWidget* parent) : OptionsPage(parent)
{
    setEnabled(false);
}
