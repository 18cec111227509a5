// The fixture of the menu tests: a school database, the test windows registered, the shared
// icons loaded, no services installed, and every window closed again afterwards.
#pragma once

#include "tests/menus/MenuBarTestWindows.h"
#include "tests/support/SchemaTest.h"

class MenuBarFixture : public SchemaTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes and shows a window of the kind (owned by the test until TearDown).
    template <class W> W* open(const QString& title = {})
    {
        auto* w = new W;
        if (!title.isEmpty())
            w->setWindowTitle(title);
        w->show();
        return w;
    }
};
