// A school database with a stock catalogue made to measure: folders, items and families with
// sizes, tax groups at the home tax location, stock received and member orders waiting.
#pragma once

#include "tests/support/SchemaTest.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class GridView;

class StockSchool : public SchemaTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Takes back every window kind the stock folder registers, for tests that registered them.
    static void forgetStockWindows();

    // A size of the seeded "Uniforms" scale by its text ("000" .. "7").
    QString uniformSize(const QString& size);
    int folder(const QString& name);
    // A tax group at the home location with one rate (a fraction).
    void taxGroup(const QString& key, double rate);

    struct Item
    {
        QString k;
        QString name;
        int parent = 0;
        QVariant family = {}; // Null: a single item
        QVariant size = {};
        QVariant buy = {};
        QVariant sell = 10.0;
        QVariant taxgroup = {};
        bool incTax = false;
        bool isstock = true;
    };
    void item(const Item& item);
    // A family of sizes of the "Uniforms" scale, keyed key.1, key.2, ... in the order given.
    void family(const QString& key, const QString& name, int parent, const QStringList& sizes,
                double sell = 50.0);

    // Received stock on a closed order (negative counts take stock away).
    void receive(const QString& itemKey, int count);
    // A member order waiting for the item (supplied: handed over).
    void memberOrder(const QString& itemKey, const QString& memberKey, bool supplied = false,
                     bool cancelled = false);
    void member(const QString& key, const QString& given, const QString& surname);

    // Every row the query gives, its fields joined by "|".
    QStringList rowsOf(const QString& sql);

    // The top rows a list shows: the display text of the columns, joined by "|".
    static QStringList shownRows(const GridView* view, const QList<int>& columns);

private:
    int m_orders = 0;
};

// Counts the statements the connection runs whose text holds a piece, from its making to its end.
class StatementCounter
{
public:
    StatementCounter(Db::Connection& conn, QString piece);
    ~StatementCounter();
    int count() const { return m_count; }

private:
    static int trace(unsigned type, void* self, void* statement, void* sql);
    Db::Connection& m_conn;
    QString m_piece;
    int m_count = 0;
};
