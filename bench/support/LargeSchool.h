// A large school written into a new database file through the program's schema, for the
// benchmarks: several locations and arts with classes, rooms, belts and ratings; members in
// families with grades and ratings; a national list of postcodes; attendance over some years;
// contract requirements with their contracts, coverage and charges; a package of fees charged
// by attendance;
// and for each member fee orders with their payments, allocations and ledger lines; suppliers
// with their catalogues of stock items, and purchase orders with their lines, deliveries and
// payments. The same seed and size give the same file.
#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct LargeSchoolSize
{
    int members = 10000;
    int families = 3000; // each of two to four members; the members left over have none
    int locations = 3;
    // How the members spread over the locations, one share for each (2, 5, 10: the second
    // location has two and a half times the members of the first); empty: evenly.
    QList<int> locationShares;
    int arts = 3;
    int postcodes = 16000;
    int years = 5; // of attendance, orders and payments, ending on lastDay
    int classesPerLocationArt = 2;
    int classTimesPerClass = 2;  // weekly lessons of each class
    double lessonsPerWeek = 0.5; // what an ordinary member attends on average
    int ordersPerYear = 4;       // fee orders of a member per year of membership
    QDate lastDay = QDate(2026, 6, 30);
    // Contract requirements, each over a member or two of one family or location, and the
    // contracts signed for them one after another, with their coverage and charges.
    int requirements = 500;
    int contracts = 2000;
    // Suppliers, each listing a share of the stock items, and purchase orders of about ten
    // lines through the years: most sent, received and paid, some open, a few unsent. Besides
    // them, two orders of bigOrderLines lines each, one sent and open and one unsent.
    int suppliers = 20;
    int stockItems = 500;
    int purchaseOrders = 5000;
    int linesPerOrder = 10;
    int bigOrderLines = 200;
    // The report library: folders (a few at the top, the others inside earlier ones), reports
    // spread over them and the top level, each with one extract (one in twenty reading the
    // attendance matrix), and reportWindowRows distinct offers of a report on a window kind.
    int reportFolders = 50;
    int reports = 500;
    int reportWindowRows = 2000;

    // The full school scaled to a number of members (families, postcodes and the rest follow).
    static LargeSchoolSize forMembers(int members);
};

struct LargeSchoolKeys
{
    QString siteCode;
    QStringList locations;      // dojangs.k
    QStringList arts;           // art.k
    QStringList classTimes;     // ClassTimes.k
    QStringList instructors;    // Members.k of the staff who take orders
    QStringList busiestMembers; // the ten members with the most attendances, most first
    QStringList requirements;   // [Contract Config].contractconfigk
    QString classFeePackage;    // [Fee Groups].k: a lesson fee and a monthly fee, given to nobody
    QStringList suppliers;      // [External Suppliers].k
    QStringList stockItems;     // [item types].k of the stock items suppliers list
    QString bigSentOrder;       // [purch order].k: sent, open, part received and paid
    QString bigUnsentOrder;     // [purch order].k: not sent
    QDate firstDay;             // of attendance and money
    QDate lastDay;
    QMap<QString, qint64> rows; // rows written per table
};

namespace LargeSchool {

// Writes the school into `file`, which must not exist, in one transaction; raises Db::DbError
// when the database cannot be made.
LargeSchoolKeys write(const QString& file, const LargeSchoolSize& size, quint32 seed);

} // namespace LargeSchool
