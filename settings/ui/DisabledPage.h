// A tab whose settings are not kept by this program yet: shown, greyed, holding nothing and
// writing nothing.
#pragma once

#include "settings/ui/OptionsPage.h"

class DisabledPage : public OptionsPage
{
    Q_OBJECT
public:
    explicit DisabledPage(QWidget* parent = nullptr);
};
