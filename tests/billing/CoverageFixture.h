// The contract school with Anna's monthly contract open in the coverage editor's schedule,
// and the three tables a coverage save writes, read back as text to show what changed.
#pragma once

#include "billing/CoverageSchedule.h"
#include "tests/support/ContractSchoolTest.h"

class CoverageFixture : public ContractSchoolTest
{
protected:
    // The coverage, the schedule and the days out of contract, every row as text.
    QStringList stored()
    {
        QStringList all = rows(QStringLiteral("SELECT coveragek, contractk, StartDate, EndDate "
                                              "FROM [Contract Coverage] ORDER BY id"));
        all << rows(QStringLiteral("SELECT contractk, ChargeOn, Description, recordAs, Amount, "
                                   "Charged FROM [contract schedule] ORDER BY contractk, ChargeOn, "
                                   "Description"));
        all << rows(QStringLiteral("SELECT contractconfigk, memberk, classtimek, [Training Date] "
                                   "FROM [days out of contract] ORDER BY 1, 2, 4, 3"));
        return all;
    }

    // The contract's uncharged rows: day serial|description|recordAs|amount.
    QStringList pendingOf(const QString& contract)
    {
        return rows(QStringLiteral("SELECT CAST(ChargeOn AS INTEGER), Description, recordAs, "
                                   "Amount FROM [contract schedule] WHERE contractk = ? AND "
                                   "Charged IS NULL ORDER BY ChargeOn"),
                    {contract});
    }

    QStringList daysOut()
    {
        return rows(QStringLiteral("SELECT memberk, CAST([Training Date] AS INTEGER) FROM "
                                   "[days out of contract] ORDER BY 2"));
    }

    static qint64 serial(const QDate& day) { return QDate(1899, 12, 30).daysTo(day); }
};
