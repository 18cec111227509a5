// A school of three members with its settings loaded, and the options dialog opened over it as
// the Settings menu opens it: made afresh, loaded and shown.
#pragma once

#include "settings/ui/frmOptions.h"
#include "tests/support/SchemaTest.h"

#include <QString>
#include <QStringList>
#include <memory>

class OptionsFixture : public SchemaTest
{
protected:
    void SetUp() override;

    std::unique_ptr<frmOptions> open(frmOptions::Pages pages = {});
    // The stored value, or "(none)" when the row is missing.
    QString sysvar(const QString& name);
    // The rows of a query, each its cells as text joined by "|".
    QStringList rowsOf(const QString& sql);
    // Every [System Variables] and [member generation] row, as text, to see that nothing moved.
    QString storedSettings();
    void click(QWidget* button);
};
