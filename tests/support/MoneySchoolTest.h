// A school with money: builders for orders of one item, payments, payouts and their links, and
// supplier payments, on top of the members, grades and contracts of ContractSchoolTest.
#pragma once

#include "tests/support/ContractSchoolTest.h"

#include <QDate>
#include <QString>
#include <QVariant>

class MoneySchoolTest : public ContractSchoolTest
{
protected:
    struct Item
    {
        QString member; // "" for a sale to no listed member
        const char* buy = "10.00";
        QDate ordered = QDate(2024, 11, 4);
        QString description;
        QVariant supplied;  // a date, or Null
        QVariant cancelled; // a date, or Null
        QString suppliercode;
        QString locationk;
        QVariant taxdetail;
        QString itemType; // an [item types] key made on first use with the name given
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
