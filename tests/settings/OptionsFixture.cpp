#include "tests/settings/OptionsFixture.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QPushButton>
#include <QTest>

void OptionsFixture::SetUp()
{
    SchemaTest::SetUp();
    db().execNative(QStringLiteral("DELETE FROM Members"));
    db().execNative(
        QStringLiteral("INSERT INTO Members (db, k, [Given Names], Surname, [Membership Number]) "
                       "VALUES ('HQ', 'HQ.3', 'Cleo', 'Park', 'M003'), "
                       "('HQ', 'HQ.1', 'Ann', 'Lee', 'M001'), "
                       "('HQ', 'HQ.2', 'Ben', 'Ortiz', 'M002')"));
    DBCalls::loadsettings();
}

std::unique_ptr<frmOptions> OptionsFixture::open(frmOptions::Pages pages)
{
    auto dialog = std::make_unique<frmOptions>(pages, nullptr);
    dialog->show();
    return dialog;
}

QString OptionsFixture::sysvar(const QString& name)
{
    const QVariant value = db().scalarNative(
        QStringLiteral("SELECT coalesce([Value], '(null)') FROM [System Variables] "
                       "WHERE [Variable] = ?1"),
        {name});
    return value.isNull() ? QStringLiteral("(none)") : value.toString();
}

QString OptionsFixture::storedSettings()
{
    QString text;
    for (const char* sql : {"SELECT [Variable], [Value] FROM [System Variables] ORDER BY 1",
                            "SELECT * FROM [member generation]"}) {
        const auto rs = db().openNative(QLatin1String(sql));
        for (; !rs->eof(); rs->moveNext()) {
            for (int i = 0; i < rs->fieldCount(); ++i)
                text += rs->value(i).toString() + QLatin1Char('|');
            text += QLatin1Char('\n');
        }
    }
    return text;
}

void OptionsFixture::click(QWidget* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}
