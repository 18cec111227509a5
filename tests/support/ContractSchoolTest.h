// A school with contracts, for the tests of contracts and attendance: builders for members,
// class times, attendance, requirements, contracts, coverage and scheduled charges, and one
// small school made from them (school()).
//
// The school, today being Friday 2024-11-15:
// - members Anna Lee, Ben Okafor and Chloe Park of location HQ.loc; Dev Singh of HQ.far, who
//   has left (inactive); Anna holds a blue belt in karate;
// - class times on Monday and Wednesday evenings;
// - requirement "Adult program" (from 2024-09-01, open-ended, paid by Anna) over Anna, Ben and
//   Chloe; Chloe was taken off it on 2024-10-01;
// - requirement "Summer intensive" (2024-07-01 to 2024-08-31) over Anna, never signed;
// - Anna's contracts of the adult program: "Yearly" from 2024-09-01 to 2024-10-31, followed by
//   "Monthly" from 2024-11-01 to 2024-11-30, which warns 30 days before its end; each with a
//   down payment charged on its first day and an instalment still pending;
// - Anna trained on Monday 2024-08-26 (summer), 2024-09-02 and Wednesday 2024-11-13; Ben on
//   2024-09-02 and 2024-09-04; Chloe on 2024-09-09; Dev on 2024-09-02.
// So Anna owes one summer day out and her monthly contract nears its end in 15 days; Ben owes
// two days out and needs a contract signed; Chloe and Dev owe nothing. The days out of contract
// table is left empty: the upkeep fills it.
#pragma once

#include "platform/db/Currency.h"
#include "tests/support/SchemaTest.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

class ContractSchoolTest : public SchemaTest
{
public:
    // rows() on another connection.
    static QStringList rowsOn(Db::Connection& connection, const QString& sql,
                              const QVariantList& params = {});

protected:
    struct School
    {
        QString anna, ben, chloe, dev;
        QString monday, wednesday; // class times
        QString adults, summer;    // requirements
        QString yearly, monthly;   // Anna's contracts of the adult program
    };
    // Builds the school above once per test and returns its keys.
    const School& school();
    // The locations HQ.loc ("Main Dojo") and HQ.far ("Uptown Hall"), both shown to user HQ.1,
    // and the art karate (HQ.karate), for tests that open the program's windows on the school.
    void locationsAndArt();

    QString member(const QString& given, const QString& surname,
                   const QString& dojang = QStringLiteral("HQ.loc"), bool active = true);
    QString classTime(int weekday, int startMinutes);
    void attend(const QString& member, const QString& classTime, const QDate& day);
    void grade(const QString& member, const QString& art, const QString& belt, int level);
    void requireDatum(const QString& member, const QString& field);

    // A live requirement of contract type HQ.type1, paid by the first member.
    QString requirement(const QString& description, const QDate& from, const QDate& to,
                        const QStringList& members);
    void removeFromRequirement(const QString& requirement, const QString& member, const QDate& day);
    // A live contract of the requirement with one coverage period from start to end.
    QString contract(const QString& requirement, const QStringList& members,
                     const QString& typeDescription, const QDate& start, const QDate& end,
                     const QVariant& warnBeforeEnd = {}, Db::Currency price = Db::Currency());
    QString cover(const QString& contract, const QDate& start, const QDate& end);
    void changeCover(const QString& coverage, const QDate& start, const QDate& end);
    void deleteContract(const QString& contract);
    void charge(const QString& contract, const QDate& on, const QString& description,
                Db::Currency amount, bool charged);

    static Db::Currency money(const char* amount); // "12.50"

    // Rows of a native SELECT, each as its fields joined by '|' (Null as "").
    QStringList rows(const QString& sql, const QVariantList& params = {});

private:
    QString lastKey(const QString& table, const QString& keyColumn);
    School m_school;
    bool m_built = false;
};
