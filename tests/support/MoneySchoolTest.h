// A school with money: builders for orders of one item, payments, payouts and their links, and
// supplier payments, on top of the members, grades and contracts of ContractSchoolTest.
#pragma once

#include "tests/support/ContractSchoolTest.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <utility>

class MoneySchoolTest : public ContractSchoolTest
{
protected:
    // One order item: a member ("" for a sale to no listed member) and a price, ordered on
    // 2024-11-04, not supplied, not cancelled, with no item type, supplier code or tax detail
    // unless a setter says otherwise.
    struct Item
    {
        explicit Item(QString buyer, const char* price = "10.00")
            : member(std::move(buyer)), buy(price)
        {}
        Item& orderedOn(const QDate& day) { return ordered = day, *this; }
        Item& describedAs(const QString& text) { return description = text, *this; }
        Item& suppliedOn(const QDate& day) { return supplied = day, *this; }
        Item& cancelledOn(const QDate& day) { return cancelled = day, *this; }
        Item& from(const QString& code, const QString& location)
        {
            suppliercode = code;
            locationk = location;
            return *this;
        }
        Item& taxed(const QString& detail) { return taxdetail = detail, *this; }
        // An [item types] row made on first use.
        Item& ofType(const QString& key, const QString& name)
        {
            itemType = key;
            itemName = name;
            return *this;
        }

        QString member;
        const char* buy;
        QDate ordered = QDate(2024, 11, 4);
        QString description;
        QVariant supplied;
        QVariant cancelled;
        QString suppliercode;
        QString locationk;
        QVariant taxdetail;
        QString itemType;
        QString itemName;
    };
    // One order of the one item; returns the item's key.
    QString orderItem(const Item& item);
    // A payment (a negative amount with notes 'Payout' gives change back); account set makes
    // it a supplier payment paid from that account. Returns its key.
    QString pay(const QString& member, const char* amount, const QDate& on,
                const QString& account = {});
    void allocate(const QString& payment, const QString& item, const char* amount,
                  const QVariant& refunded = {});

private:
    QString newest(const char* table);
};
