// The record windows against changes made elsewhere while they were open: a change to another
// field is kept beside the one saved here, a change to the same field refuses the save naming
// the record and the field, writes nothing and shows what is stored.
#include "billing/ui/dlgfee.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/RoutinesUser.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "platform/db/Connection.h"
#include "settings/ui/frmDojang.h"
#include "tests/support/SchemaTest.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

class RecordWindowSavesTest;

// One record window: the record it edits, the field typed into here and another one, and how the
// window is opened, typed into, saved and read.
struct WindowCase
{
    const char* record;
    const char* table;
    const char* key;
    const char* column; // the field typed into here, as the file names it
    const char* label;  // the same field as the window names it
    const char* other;  // another field, changed elsewhere
    const char* otherValue;
    const char* typed;          // what is typed here
    const char* typedAs;        // what that is stored as
    const char* meanwhile;      // what is stored elsewhere in the typed field meanwhile
    const char* meanwhileShown; // how the window shows that
    const char* name;           // the record's name in the message
    QWidget* (*open)(RecordWindowSavesTest& test, const QString& key);
    const char* box;    // the box of the field
    const char* button; // the button that saves
};

class RecordWindowSavesTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        db().execScript(QStringLiteral(
            "INSERT INTO Members (db, k, [Given Names], Surname) VALUES ('HQ', 'HQ.1', 'Ann', "
            "'Lee');"
            "INSERT INTO dojangs (db, k, Dojang, phone, fax, active) VALUES ('HQ', 'HQ.north', "
            "'North Hall', '555 0100', NULL, 1);"
            "INSERT INTO [item categories] (name) VALUES ('Lessons');"
            "INSERT INTO [item types] (db, k, name, [default sell], frequency, parent, incTax, "
            "isstock) VALUES ('HQ', 'HQ.monthly', 'Monthly dues', 15, 1, (SELECT id FROM [item "
            "categories] WHERE name = 'Lessons'), 1, 0);"));
        Routines::setUser(QStringLiteral("HQ.1"));
        DataLinks::reloadlists();
        WindowFactory::registerKind(DojangKind, [] { return new frmDojang; });
    }
    void TearDown() override
    {
        closeOpenWindows();
        WindowFactory::reset();
        SchemaTest::TearDown();
    }

public:
    static QWidget* openLocation(RecordWindowSavesTest&, const QString& key)
    {
        Routines::opendojang(key, nullptr);
        const QList<QWidget*> open = WindowFactory::loadedOfKind(DojangKind);
        return open.isEmpty() ? nullptr : open.last();
    }
    static QWidget* openFee(RecordWindowSavesTest& test, const QString& key)
    {
        auto* fee = new dlgfee;
        fee->setAttribute(Qt::WA_DeleteOnClose);
        fee->set_fee(key, nullptr, {});
        fee->show();
        test.m_owned = fee;
        return fee;
    }

protected:
    QString stored(const WindowCase& c, const char* column)
    {
        return db()
            .scalarNative(QStringLiteral("select %1 from %2 where k = ?")
                              .arg(QLatin1String(column), QLatin1String(c.table)),
                          {QString::fromLatin1(c.key)})
            .toString();
    }
    void elsewhere(const WindowCase& c, const char* column, const char* value)
    {
        Db::Connection second;
        second.open(db().connectionString());
        second.execNative(
            QStringLiteral("update %1 set %2 = %3 where k = ?")
                .arg(QLatin1String(c.table), QLatin1String(column), QLatin1String(value)),
            {QString::fromLatin1(c.key)});
    }
    static void typeInto(QWidget* window, const WindowCase& c, const QString& text)
    {
        auto* box = window->findChild<QLineEdit*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr) << c.box;
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    static void save(QWidget* window, const WindowCase& c)
    {
        auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        button->click();
    }
    static QString shown(QWidget* window, const WindowCase& c)
    {
        return window->findChild<QLineEdit*>(QString::fromLatin1(c.box))->text();
    }
    QString ledgerSum()
    {
        return db()
            .scalarNative(QStringLiteral("select printf('%.2f', coalesce(sum(amt), 0)) from "
                                         "ledger where deleted is null"))
            .toString();
    }

    QPointer<QWidget> m_owned;
};

const WindowCase kCases[] = {
    {"location", "dojangs", "HQ.north", "phone", "Phone", "fax", "'555 0199'", "555 0111",
     "555 0111", "'555 0122'", "555 0122", "North Hall", &RecordWindowSavesTest::openLocation,
     "txtphone", "cmdOK"},
    {"fee", "[item types]", "HQ.monthly", "[default sell]", "Total", "name", "'Monthly fee'",
     "17.00", "17", "16", "$16.00", "Monthly dues", &RecordWindowSavesTest::openFee, "txttotal",
     "OKButton"},
};

TEST_F(RecordWindowSavesTest, AChangeElsewhereToAnotherFieldIsKeptBesideTheSavedOne)
{
    for (const WindowCase& c : kCases) {
        SCOPED_TRACE(c.record);
        QPointer<QWidget> window = c.open(*this, QString::fromLatin1(c.key));
        ASSERT_TRUE(window);
        typeInto(window, c, QString::fromLatin1(c.typed));
        const QString otherStored = [&] {
            elsewhere(c, c.other, c.otherValue);
            return stored(c, c.other);
        }();
        dialogs().clear();
        save(window, c);

        EXPECT_TRUE(dialogs().messages().isEmpty())
            << dialogs().messages().value(0).text.toStdString();
        EXPECT_EQ(stored(c, c.column), QString::fromLatin1(c.typedAs));
        EXPECT_EQ(stored(c, c.other), otherStored) << "the change made elsewhere stays";
        EXPECT_EQ(ledgerSum(), "0.00");
        closeOpenWindows();
    }
}

TEST_F(RecordWindowSavesTest, AChangeElsewhereToTheSameFieldRefusesTheSaveAndShowsWhatIsStored)
{
    for (const WindowCase& c : kCases) {
        SCOPED_TRACE(c.record);
        QPointer<QWidget> window = c.open(*this, QString::fromLatin1(c.key));
        ASSERT_TRUE(window);
        const QString otherBefore = stored(c, c.other);
        typeInto(window, c, QString::fromLatin1(c.typed));
        elsewhere(c, c.column, c.meanwhile);
        const QString meanwhile = stored(c, c.column);
        dialogs().clear();
        save(window, c);

        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().title, "Changed Elsewhere");
        EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Warning);
        const QString said = dialogs().messages().first().text;
        EXPECT_TRUE(said.contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.name))))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("its %1 ").arg(QLatin1String(c.label))))
            << said.toStdString();
        EXPECT_EQ(stored(c, c.column), meanwhile) << "nothing is written";
        EXPECT_EQ(stored(c, c.other), otherBefore);
        ASSERT_TRUE(window && window->isVisible());
        EXPECT_EQ(shown(window, c), QString::fromLatin1(c.meanwhileShown));
        closeOpenWindows();
    }
}

} // namespace
