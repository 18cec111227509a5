/*
 * Fills the database with three known members and a named school, and gives the tests ways to open
 * the dialog, press its buttons and read settings back as text. SetUp finishes its writes before
 * it loads the settings cache, and open() is meant to come after both.
 */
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
    // Inserted out of order on purpose of comparison: sorted by name or key, index 2 is Cleo
    // (HQ.3), while in insert order it would be Ben (HQ.2).
    db().execNative(
        QStringLiteral("INSERT INTO Members (db, k, [Given Names], Surname, [Membership Number]) "
                       "VALUES ('HQ', 'HQ.3', 'Cleo', 'Park', 'M003'), "
                       "('HQ', 'HQ.1', 'Ann', 'Lee', 'M001'), "
                       "('HQ', 'HQ.2', 'Ben', 'Ortiz', 'M002')"));
    // Named, as the first-run wizard leaves every school.
    db().execNative(QStringLiteral("UPDATE [System Variables] SET [Value] = 'Crane School' WHERE "
                                   "[Variable] = 'Organisation'"));
    // Comes last because the cache does not follow direct SQL; loaded earlier, it would miss the
    // school's name.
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
    // A stored null is turned into the text "(null)", so a null result is left to mean that there
    // is no such row.
    const QVariant value = db().scalarNative(
        QStringLiteral("SELECT coalesce([Value], '(null)') FROM [System Variables] "
                       "WHERE [Variable] = ?1"),
        {name});
    return value.isNull() ? QStringLiteral("(none)") : value.toString();
}

QStringList OptionsFixture::rowsOf(const QString& sql)
{
    QStringList rows;
    const auto rs = db().openNative(sql);
    for (; !rs->eof(); rs->moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->fieldCount(); ++i)
            cells << rs->value(i).toString();
        rows << cells.join(u'|');
    }
    return rows;
}

QString OptionsFixture::storedSettings()
{
    // The sort gives the variables a fixed order, so two of these texts can be compared directly.
    return (rowsOf(
                QStringLiteral("SELECT [Variable], [Value] FROM [System Variables] ORDER BY 1")) +
            rowsOf(QStringLiteral("SELECT * FROM [member generation]")))
        .join(u'\n');
}

void OptionsFixture::click(QWidget* button)
{
    // Sent as a mouse press and release, so a disabled button does not react, just as for a user.
    QTest::mouseClick(button, Qt::LeftButton);
}
