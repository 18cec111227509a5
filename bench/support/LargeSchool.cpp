/*
 * Fills a new database file with an invented school whose size comes from LargeSchoolSize and
 * whose variety comes from a seeded dice. LargeSchool::write creates the file and hands it to
 * writeInto, which takes the indexes and triggers off, runs Builder inside one transaction, puts
 * them back and returns the keys a caller needs to find the rows. Builder works table group by
 * table group, and later steps read the keys and lists that earlier ones left in its fields. The
 * steps share one dice, so adding, dropping or moving a draw changes what follows it for the same
 * seed.
 */
#include "bench/support/LargeSchool.h"

#include "bench/support/SchoolDice.h"
#include "bench/support/SchoolTableWriter.h"
#include "core/NewDatabase.h"
#include "core/SchemaUpdates.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "recurrence/Scheduling.h"

#include <QFile>
#include <QList>
#include <QSet>
#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

namespace {

// Given to NewDatabase::create as well as to every table writer, so the rows carry the same code
// as the file. It also starts the keys made by hand here, such as BIG.1 for the first requirement.
const QString kSiteCode = QStringLiteral("BIG");

constexpr std::array kGivenNames = {
    "Anna", "Ben",  "Chloe", "Daniel", "Emma",   "Finn",  "Grace", "Hugo",  "Isla",  "Jack",
    "Kai",  "Lily", "Mia",   "Noah",   "Olivia", "Oscar", "Priya", "Quinn", "Ruby",  "Sam",
    "Tara", "Umar", "Vera",  "Will",   "Xin",    "Yusuf", "Zoe",   "Aiden", "Bella", "Caleb"};
constexpr std::array kSurnames = {"Nguyen", "Smith",  "Jones",  "Williams", "Brown",  "Wilson",
                                  "Taylor", "Chen",   "Martin", "Lee",      "Patel",  "Kelly",
                                  "Murphy", "Walker", "Harris", "Ryan",     "Clarke", "Singh",
                                  "Young",  "King",   "Wright", "Scott",    "Green",  "Baker",
                                  "Hall",   "Kim",    "Park",   "Ward",     "Lopez",  "Rossi"};
constexpr std::array kSyllables = {"bar",   "ra",    "wood", "glen",  "ton", "lee",   "mount",
                                   "ash",   "ville", "dale", "kin",   "ora", "brook", "field",
                                   "ridge", "wan",   "gong", "hurst", "ley", "port"};
constexpr std::array kStates = {"NSW", "VIC", "QLD", "WA", "SA", "TAS", "ACT", "NT"};
constexpr std::array kLocationNames = {"Northside", "Harbour",  "Westgate",  "Hillcrest",
                                       "Riverside", "Eastwood", "Southbank", "Lakeside"};
constexpr std::array kArtNames = {"Taekwondo", "Hapkido", "Judo",   "Karate",
                                  "Aikido",    "Kendo",   "Boxing", "Kickboxing"};
// The order is the ladder, lowest belt first: writeArts turns the position into the level, and
// writeGrades climbs it one entry at a time.
constexpr std::array kBelts = {"White",  "Yellow", "Orange", "Green",     "Blue",
                               "Purple", "Red",    "Brown",  "Red-Black", "Black"};
constexpr std::array kClassNames = {"Juniors", "Adults", "Seniors", "Sparring", "Beginners"};

// Takes one draw from the dice for each call. The index is not checked, so it relies on below(N)
// staying under N.
template <size_t N> QString pick(SchoolDice& dice, const std::array<const char*, N>& names)
{
    return QString::fromLatin1(names[size_t(dice.below(int(N)))]);
}

// Gives names past the end of the list by starting again with a number: with 8 names, index 8 is
// the first name with a 2 and index 17 is the second name with a 3.
template <size_t N> QString nth(const std::array<const char*, N>& names, int i)
{
    const QString name = QString::fromLatin1(names[size_t(i) % N]);
    return i < int(N) ? name : name + QLatin1Char(' ') + QString::number(i / int(N) + 1);
}

// Dates go into the tables as serial numbers, so each QDate passes through here before it is added
// to a row.
double serial(const QDate& day)
{
    return Db::toSerial(day);
}

struct Place
{
    QString suburb, state, postcode;
};

// A weekly lesson, kept so that writeAttendance can match members to it. The location and art are
// positions in m_keys.locations and m_keys.arts, not keys.
struct ClassTime
{
    QString k;
    int location, art;
    int day; // 0 Sunday .. 6 Saturday
};

// What the later steps need to know of a member already written. The location and arts are
// positions in the key lists, and left is never after the school's last day.
struct Member
{
    QString k;
    int location, art;
    int secondArt;        // -1 for none
    QDate enrolled, left; // left: the last day of membership
    bool regular;         // trains at almost every lesson of the years
};

// Holds the state of one run over one connection. It neither begins nor commits a transaction;
// writeInto does that around run.
class Builder
{
public:
    Builder(Db::Connection& conn, const LargeSchoolSize& size, quint32 seed)
        : m_conn(conn), m_size(size), m_dice(seed)
    {
        m_keys.siteCode = kSiteCode;
        m_keys.lastDay = size.lastDay;
        // The span covers whole years with both ends included: a last day of 30 June 2026 and 2
        // years give a first day of 1 July 2024.
        m_keys.firstDay = size.lastDay.addYears(-size.years).addDays(1);
    }

    // The order matters. Locations need the places, classes need the rooms and arts, members need
    // the locations, and grades, attendance, money and contracts go through the members. The fee
    // items must come before the orders, contracts and fee package that name them, and supplies
    // take their staff from the instructors chosen among the members.
    void run()
    {
        writePostcodes();
        writeLocations();
        writeArts();
        writeClasses();
        writeFeeItems();
        writeMembers();
        writeGrades();
        writeAttendance();
        writeMoney();
        writeContracts();
        writeClassFeePackage();
        writeSupplies();
        writeReportLibrary();
    }

    // Moves the keys out, so it can be called once, after run; the builder's own copy is not to be
    // used afterwards. It does not touch the connection, which writeInto has closed by then.
    LargeSchoolKeys keys() { return std::move(m_keys); }

private:
    // columns: the names besides db, id and k, separated by ", ".
    SchoolTableWriter table(const char* name, const char* columns, bool keyed = true)
    {
        // Callers use what add returns as the new row's key only where keyed is left true. Tables
        // opened with false get any key column they have as an ordinary value in the row.
        return SchoolTableWriter(m_conn, QString::fromLatin1(name),
                                 QString::fromLatin1(columns).split(QStringLiteral(", ")),
                                 kSiteCode, keyed);
    }

    // Adds to the table's figure instead of setting it, because item types, payments and payment
    // link are each written by two steps. Call it after the last add of a writer.
    void count(const SchoolTableWriter& writer)
    {
        m_keys.rows[writer.table()] += writer.rowsWritten();
    }

    // Both ends can be drawn: from 1 March to 10 March is 9 days apart, so the draw is one of 10
    // offsets, 0 to 9. The second day must not be before the first.
    QDate dayIn(const QDate& from, const QDate& to)
    {
        return from.addDays(m_dice.below(int(from.daysTo(to)) + 1));
    }

    void writePostcodes()
    {
        SchoolTableWriter postcodes = table("postcodes", "suburb, state, country, postcode", false);
        for (int i = 0; i < m_size.postcodes; ++i) {
            QString suburb = pick(m_dice, kSyllables) + pick(m_dice, kSyllables);
            suburb[0] = suburb[0].toUpper();
            // Names repeat across states as they do in life; the number keeps each row apart.
            Place place{suburb + QLatin1Char(' ') + QString::number(i / 400 + 1),
                        QString::fromLatin1(kStates[size_t(i) % kStates.size()]),
                        QStringLiteral("%1").arg(1000 + i % 8999, 4, 10, QLatin1Char('0'))};
            // Postcodes run from 1000 to 9998 and then begin again, so row 8999 has the same
            // postcode as row 0. The states go round in turn, eight rows to a round.
            postcodes.add({place.suburb, place.state, QStringLiteral("Australia"), place.postcode});
            // Every sixteenth row is kept for the addresses of locations and members, starting
            // with row 0, so one row is enough to fill the list.
            if (i % 16 == 0)
                m_places << place;
        }
        // With no postcodes asked for, the address draws would have an empty list to choose from.
        // This place serves the addresses and is not written to the postcodes table.
        if (m_places.isEmpty())
            m_places << Place{QStringLiteral("Harbourville"), QStringLiteral("NSW"),
                              QStringLiteral("2000")};
        count(postcodes);
    }

    void writeLocations()
    {
        SchoolTableWriter dojangs =
            table("dojangs",
                  "Dojang, Venue, Street Address, suburb, state, country, postcode, phone, active");
        SchoolTableWriter rooms = table("Rooms", "dojang, room, color, rent");
        for (int i = 0; i < m_size.locations; ++i) {
            const Place& place = m_places.at(m_dice.below(int(m_places.size())));
            const QString k = dojangs.add({nth(kLocationNames, i),
                                           nth(kLocationNames, i) + QStringLiteral(" Hall"),
                                           QStringLiteral("%1 Main Road").arg(10 + i), place.suburb,
                                           place.state, QStringLiteral("Australia"), place.postcode,
                                           QStringLiteral("02 9%1").arg(1000000 + i), 1});
            // The location keys and m_rooms grow together, one entry each per turn, so the same
            // index means the same location in both.
            m_keys.locations << k;
            m_rooms << rooms.add({k, QStringLiteral("Room 1"), 0xC0C0C0, 40.0});
            // The key of the second room is dropped: classes are put in the first room of their
            // location, so this one stays without lessons.
            rooms.add({k, QStringLiteral("Room 2"), 0xC0C0C1, 40.0});
        }
        count(dojangs);
        count(rooms);
    }

    void writeArts()
    {
        SchoolTableWriter arts = table("art", "name, ratingdays, display");
        SchoolTableWriter belts = table("belts", "art, level, description, points, time, colour");
        SchoolTableWriter ratings = table("ratings", "artk, name, points, font");
        for (int a = 0; a < m_size.arts; ++a) {
            const QString art = arts.add({nth(kArtNames, a), 90, 1});
            m_keys.arts << art;
            QStringList ladder;
            // Levels go up in hundreds from 100. The lowest belt has no points, as nobody is
            // graded up to it, and the others ask 20 more each time: the fourth, at index 3, has
            // level 400 and 60 points.
            for (int level = 0; level < int(kBelts.size()); ++level) {
                ladder << belts.add(
                    {art, (level + 1) * 100, QString::fromLatin1(kBelts[size_t(level)]),
                     level == 0 ? QVariant() : QVariant(20.0 * level), 3, 0x101010 * level});
            }
            // One ladder per art, added in step with m_keys.arts, so writeGrades can look it up by
            // the art's index.
            m_belts << ladder;
            QStringList rungs;
            const std::array<std::pair<const char*, int>, 3> kRatings = {
                {{"Bronze", 5}, {"Silver", 12}, {"Gold", 20}}};
            for (const auto& [name, points] : kRatings)
                rungs << ratings.add({art, QString::fromLatin1(name), points, 0x0080FF});
            // Kept in art order like the belts, so a member's rating comes from the art they train
            // in.
            m_ratings << rungs;
        }
        count(arts);
        count(belts);
        count(ratings);
    }

    void writeClasses()
    {
        SchoolTableWriter classes = table("Classes", "dojang, art, description, color, active");
        SchoolTableWriter times =
            table("ClassTimes", "class, roomk, day, start time, duration, started, recurtype, "
                                "recurfreq, holidays, points");
        // Lessons began a year before the first day, which is also the earliest day newMember can
        // enrol anyone, so no enrolment comes before the classes had started.
        const double started = serial(m_keys.firstDay.addYears(-1));
        for (int l = 0; l < m_size.locations; ++l) {
            const QString& room = m_rooms.at(l);
            for (int a = 0; a < m_size.arts; ++a) {
                for (int c = 0; c < m_size.classesPerLocationArt; ++c) {
                    const QString classKey =
                        classes.add({m_keys.locations.at(l), m_keys.arts.at(a),
                                     nth(kArtNames, a) + QLatin1Char(' ') + nth(kClassNames, c),
                                     0x40A040 + 0x10 * c, 1});
                    for (int t = 0; t < m_size.classTimesPerClass; ++t) {
                        // The remainder gives 0 to 5 and the 1 moves it past Sunday. Art 1, class
                        // 2, time 1 gives (2 + 2 + 3) % 6, which is 1, so day 2, a Tuesday. Two
                        // times of a class are three days apart, and a third returns to the first
                        // one's day.
                        const int day = 1 + (a * 2 + c + t * 3) % 6; // Monday .. Saturday
                        // Minutes after midnight, from 960 (16:00) to 1140 (19:00) on the hour. A
                        // third time of a class, which shares the first one's day, differs from it
                        // by two hours.
                        const int start = 16 * 60 + 60 * ((c + t) % 4);
                        const QString k =
                            times.add({classKey, room, day, start, 60, started, 0, 1, 0, 1.0});
                        // The indexes are kept beside the key, since writeAttendance compares them
                        // with those of each member.
                        m_classTimes << ClassTime{k, l, a, day};
                        m_keys.classTimes << k;
                    }
                }
            }
        }
        count(classes);
        count(times);
    }

    void writeFeeItems()
    {
        SchoolTableWriter items =
            table("item types", "name, parent, default buy, default sell, isstock, frequency");
        // The keys are kept for the orders, contracts and fee package. The prices are repeated as
        // plain numbers in writeMoney and writeClassFeePackage, so a change here has to be made
        // there too.
        m_feeItem = items.add({QStringLiteral("Monthly Training Fee"), 1, 0.0, 85.0, 0, 3});
        m_gearItem = items.add({QStringLiteral("Uniform"), 1, 25.0, 55.0, 1, 0});
        // Charged by attendance: each lesson, and the month of a lesson once.
        m_lessonFee = items.add({QStringLiteral("Lesson Fee"), 1, 0.0, 12.0, 0, 5});
        m_monthFee = items.add({QStringLiteral("Monthly Class Fee"), 1, 0.0, 45.0, 0, 1});
        count(items);
    }

    // A package of the attendance fees, with a family discount on the month: nobody is given it
    // here, so the rest of the school stays as it was.
    void writeClassFeePackage()
    {
        SchoolTableWriter packages = table("Fee Groups", "description, type");
        SchoolTableWriter links = table("Fee Group Link", "db, linkk, groupk, itemk, price", false);
        SchoolTableWriter schedules = table("Fee Discounts", "description, feek");
        SchoolTableWriter places = table("Discount Rows", "FeeDiscount, member number, subtract");
        m_keys.classFeePackage = packages.add({QStringLiteral("Pay per class"), 1});
        // This table is opened without keys, so each link gets a key made by hand from the site
        // code. The two suffixes must differ.
        links.add({kSiteCode, kSiteCode + QStringLiteral(".l1"), m_keys.classFeePackage,
                   m_lessonFee, 12.0});
        links.add({kSiteCode, kSiteCode + QStringLiteral(".l2"), m_keys.classFeePackage, m_monthFee,
                   45.0});
        const QString family = schedules.add({QStringLiteral("Family"), m_monthFee});
        // The first family member has nothing taken off the month's fee and the second has 10.0
        // taken off.
        places.add({family, 1, 0.0});
        places.add({family, 2, 10.0});
        for (const SchoolTableWriter* writer : {&packages, &links, &schedules, &places})
            count(*writer);
    }

    void writeMembers()
    {
        SchoolTableWriter families = table("family", "fname");
        SchoolTableWriter members =
            table("Members",
                  "Membership Number, Given Names, Surname, DOB, Family, active, Sex, "
                  "enrolment date, enrolment dojang, dojang, fees, Street Address, Suburb, "
                  "State, Country, Postcode, Home Phone, Mobile Phone, Email, created, updated");
        SchoolTableWriter display = table("Instructor Display", "instructor, dojang", false);

        // Counts members across households. It gives the membership number, phone numbers and the
        // number in the email, which keeps them apart when names repeat.
        int written = 0;
        int family = 0;
        // Family households come first, until m_size.families have been started, then single
        // members fill the rest. If the member count is reached earlier, fewer families are
        // written than the size asks for.
        while (written < m_size.members) {
            // A household: members of a family share surname, address and location.
            const bool inFamily = family < m_size.families;
            const int household = inFamily ? m_dice.between(2, 4) : 1;
            const QString surname = pick(m_dice, kSurnames);
            const QString familyKey = inFamily ? families.add({surname}) : QString();
            const Place& place = m_places.at(m_dice.below(int(m_places.size())));
            const int location = householdLocation();
            const QString street = QStringLiteral("%1 %2 Street")
                                       .arg(1 + m_dice.below(300))
                                       .arg(pick(m_dice, kSurnames));
            // Counts single households too. Once it has passed m_size.families it stays past it,
            // so no family follows the first single member.
            ++family;
            // The second condition cuts the last household short, so the number of members comes
            // out exact: with 2 places left, a household of 4 writes 2.
            for (int h = 0; h < household && written < m_size.members; ++h, ++written) {
                Member member = newMember(location, written);
                const QString given = pick(m_dice, kGivenNames);
                const QDate born =
                    m_keys.lastDay.addYears(-m_dice.between(5, 60)).addDays(-m_dice.below(365));
                // The first members written are the staff, as many as there are locations.
                // newMember tests the same bound on the same index to make them regulars, so the
                // two conditions must stay alike.
                const bool staff = written < m_size.locations;
                member.k =
                    members.add({QString::number(1000 + written),
                                 given,
                                 surname,
                                 serial(born),
                                 familyKey.isEmpty() ? QVariant() : QVariant(familyKey),
                                 member.left >= m_keys.lastDay ? 1 : 0,
                                 m_dice.chance(0.5) ? QStringLiteral("F") : QStringLiteral("M"),
                                 serial(member.enrolled),
                                 m_keys.locations.at(location),
                                 m_keys.locations.at(location),
                                 QStringLiteral(""), // no fee package
                                 street,
                                 place.suburb,
                                 place.state,
                                 QStringLiteral("Australia"),
                                 place.postcode,
                                 QStringLiteral("02 8%1").arg(1000000 + written),
                                 QStringLiteral("04%1").arg(10000000 + written),
                                 QStringLiteral("%1.%2%3@example.org")
                                     .arg(given.toLower(), surname.toLower())
                                     .arg(written),
                                 serial(member.enrolled),
                                 serial(member.enrolled)});
                // Instructors are shown at every location, not just at their own. Their keys are
                // collected in the order written, which writeMoney relies on to pick one by index.
                if (staff) {
                    m_keys.instructors << member.k;
                    for (const QString& dojang : std::as_const(m_keys.locations))
                        display.add({member.k, dojang});
                }
                // Added after the key is set, since the later steps write their rows with m.k.
                m_members << member;
            }
        }
        count(families);
        count(members);
        count(display);
    }

    // Draws a location by weight, or evenly when no shares are given. With shares 5, 3 and 2 the
    // draw is 0 to 9; a 6 is not under 5, so 5 comes off and the 1 left falls in the second share.
    // There must be no more shares than locations, and their sum must be above zero.
    int householdLocation()
    {
        if (m_size.locationShares.isEmpty())
            return m_dice.below(m_size.locations);
        int draw = m_dice.below(
            std::accumulate(m_size.locationShares.begin(), m_size.locationShares.end(), 0));
        int location = 0;
        while (draw >= m_size.locationShares.at(location))
            draw -= m_size.locationShares.at(location++);
        return location;
    }

    // Decides a member's arts, enrolment and leaving day without writing anything; the key is left
    // for writeMembers to fill in. The index matters only for telling staff from the rest.
    Member newMember(int location, int index)
    {
        Member m;
        m.location = location;
        m.art = m_dice.below(m_size.arts);
        // Stepping on by 1 to arts - 1 places can never come back to the first art: with 3 arts,
        // art 2 and a draw of 1, (2 + 1 + 1) % 3 gives art 1. With a single art there is no other
        // to draw, so the test for more than one comes first.
        m.secondArt = m_size.arts > 1 && m_dice.chance(0.2)
                          ? (m.art + 1 + m_dice.below(m_size.arts - 1)) % m_size.arts
                          : -1;
        // One in fifty trains at nearly every lesson, all the years through; staff too.
        m.regular = index < m_size.locations || m_dice.chance(0.02);
        const QDate from = m_keys.firstDay.addYears(-1);
        // A regular enrols within 300 days of the start of the year before the first day, so is a
        // member before the school's years begin and through all of them. Others enrol on any day
        // up to the last.
        m.enrolled = m.regular ? from.addDays(m_dice.below(300)) : dayIn(from, m_keys.lastDay);
        // Seven in ten are still members; the others left after a while.
        if (m.regular || m_dice.chance(0.7)) {
            m.left = m_keys.lastDay;
        } else {
            // The cap turns some leavers back into members: one who enrolled 200 days before the
            // end and draws 300 gets the last day, which writeMembers counts as active. Others may
            // have left before the first day, and then get no attendance or orders.
            m.left = std::min(m_keys.lastDay, m.enrolled.addDays(m_dice.between(60, 900)));
        }
        return m;
    }

    void writeGrades()
    {
        SchoolTableWriter gradings =
            table("gradings", "membership number, artk, when, result, dojang applied");
        SchoolTableWriter studentArt =
            table("student art", "memberk, artk, ratingk, shouldpromote", false);
        for (const Member& m : std::as_const(m_members)) {
            // A member with two arts climbs both ladders, each with its own dates. The -1 of a
            // missing second art must be skipped before it is used as an index.
            for (const int art : {m.art, m.secondArt}) {
                if (art < 0)
                    continue;
                // A grading about every five months of membership, up the ladder.
                const QStringList& ladder = m_belts.at(art);
                QDate when = m.enrolled.addDays(m_dice.between(120, 180));
                // Starts at index 1, because the lowest belt is where a member begins and needs no
                // grading. It ends at the top of the ladder or at the leaving day, so ten belts
                // allow at most nine gradings in an art. Dates before the first day are kept, as
                // history.
                for (int level = 1; level < ladder.size() && when <= m.left; ++level) {
                    gradings.add({m.k, m_keys.arts.at(art), serial(when), ladder.at(level),
                                  m_keys.locations.at(m.location)});
                    when = when.addDays(m_dice.between(120, 200));
                }
                const QStringList& rungs = m_ratings.at(art);
                // One more outcome than there are ratings, with 0 for none: three ratings give
                // draws of 0 to 3, and a draw of 2 means the rating at index 1.
                const int rung = m_dice.below(int(rungs.size()) + 1);
                studentArt.add({m.k, m_keys.arts.at(art),
                                rung == 0 ? QVariant() : QVariant(rungs.at(rung - 1)),
                                m_dice.chance(0.05) ? 1 : 0});
            }
        }
        count(gradings);
        count(studentArt);
    }

    void writeAttendance()
    {
        SchoolTableWriter attendance = table("Attendance", "member, class, when");
        QList<std::pair<int, QString>> attended; // count, member
        attended.reserve(m_members.size());
        for (const Member& m : std::as_const(m_members)) {
            // Pointers into m_classTimes, which is complete by now and must not change while they
            // are in use.
            QList<const ClassTime*> lessons;
            for (const ClassTime& t : std::as_const(m_classTimes)) {
                // Lessons of the member's own location in either art. A second art of -1 matches
                // none, since the art indexes start at 0.
                if (t.location == m.location && (t.art == m.art || t.art == m.secondArt))
                    lessons << &t;
            }
            // Without lessons there is nothing to attend, and the division below would be by zero.
            // Such a member is also left out of the ranking.
            if (lessons.isEmpty())
                continue;
            // The chance of attending each single lesson. A target of 2 a week with 8 on offer
            // gives 0.25, and a target above the number on offer is held at 1. Regulars ignore the
            // target and take six lessons in ten.
            const double perLesson =
                m.regular ? 0.6 : std::min(1.0, m_size.lessonsPerWeek / double(lessons.size()));
            const QDate from = std::max(m.enrolled, m_keys.firstDay);
            // Sunday of the week of the first day; each lesson of each week at most once.
            QDate week = from.addDays(-(from.dayOfWeek() % 7));
            int taken = 0;
            for (; week <= m.left; week = week.addDays(7)) {
                for (const ClassTime* t : std::as_const(lessons)) {
                    // The week begins on a Sunday and t->day counts from Sunday as 0, so adding
                    // them gives the date of the lesson.
                    const QDate day = week.addDays(t->day);
                    // The first and last weeks can stick out past the membership, so each day is
                    // tested too. For a member starting on a Wednesday, that week's Monday lesson
                    // is skipped, and no draw is spent on it.
                    if (day < from || day > m.left || !m_dice.chance(perLesson))
                        continue;
                    attendance.add({m.k, t->k, serial(day)});
                    ++taken;
                }
            }
            attended << std::pair{taken, m.k};
        }
        // Highest count first. The stable sort leaves members with equal counts in the order they
        // were written, so the list does not depend on how the sort treats ties.
        std::stable_sort(attended.begin(), attended.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (qsizetype i = 0; i < std::min<qsizetype>(10, attended.size()); ++i)
            m_keys.busiestMembers << attended.at(i).second;
        count(attendance);
    }

    // Fee orders through the years of membership, most of them paid, with the ledger's pairs:
    // a sale from Sales to Accounts Receivable, a payment from there to the cash register.
    void writeMoney()
    {
        // The three accounts are looked up once, before the loops, since every posting uses them.
        const QString cash = systemAccount(0);
        const QString receivable = systemAccount(1);
        const QString sales = systemAccount(3);
        SchoolTableWriter orders = table("order", "membership number, order date, ordered from");
        SchoolTableWriter items =
            table("order items",
                  "order, item type, cost, buy, supply date, startdate, enddate, description");
        SchoolTableWriter payments = table("payments", "membership number, amount, stamp");
        SchoolTableWriter links = table("payment link", "payment, order, amount");
        SchoolTableWriter ledger = table("ledger", "account, stamp, description, amt");
        // Writes the two rows of a posting, the amount taken from one account and added to the
        // other, so each pair sums to zero. The ledger is written only through here, which keeps
        // it in balance as a whole.
        auto post = [&](const QString& from, const QString& to, double day, const QString& what,
                        double amount) {
            ledger.add({from, day, what, -amount});
            ledger.add({to, day, what, amount});
        };

        // Whole days between orders: 12 a year gives 30. The inner limit avoids dividing by zero,
        // so 0 a year is treated as 1, and the outer one keeps the step at a day or more, without
        // which the loop over the days would not end.
        const int everyDays = std::max(1, 365 / std::max(1, m_size.ordersPerYear));
        for (const Member& m : std::as_const(m_members)) {
            // Picks the instructor by the member's location index. The remainder is needed because
            // a school with fewer members than locations has fewer instructors too.
            const QString staff =
                m_keys.instructors.isEmpty()
                    ? QString()
                    : m_keys.instructors.at(m.location % m_keys.instructors.size());
            // The random start within the first interval spreads the orders over the calendar;
            // without it, everyone enrolled before the first day would order on the same dates.
            QDate day = std::max(m.enrolled, m_keys.firstDay).addDays(m_dice.below(everyDays));
            for (; day <= m.left; day = day.addDays(everyDays)) {
                const double orderDay = serial(day);
                const QString order = orders.add({m.k, orderDay, staff});
                // The key and price of each item in this order, used for the sale postings and
                // again for the payment links.
                QList<std::pair<QString, double>> bought;
                const double fee = 85.0;
                bought << std::pair{
                    items.add({order, m_feeItem, 0.0, fee, orderDay, orderDay,
                               serial(day.addMonths(1)), day.toString(QStringLiteral("MMM yyyy"))}),
                    fee};
                if (m_dice.chance(0.1)) {
                    bought << std::pair{items.add({order, m_gearItem, 25.0, 55.0, orderDay,
                                                   QVariant(), QVariant(), QVariant()}),
                                        55.0};
                }
                double total = 0;
                // A sale is posted for each item but the payment once for the sum: a fee and a
                // uniform give sales of 85 and 55 and one payment of 140.
                for (const auto& [item, price] : bought) {
                    post(sales, receivable, orderDay, QStringLiteral("Member Order"), price);
                    total += price;
                }
                // Nine in ten orders are paid within a fortnight.
                if (!m_dice.chance(0.9))
                    continue;
                // Held to the last day, so no payment lies beyond the school's years. The order's
                // own day is never later than that, so the payment cannot come before the order.
                const double paidDay =
                    serial(std::min(m_keys.lastDay, day.addDays(m_dice.below(14))));
                const QString payment = payments.add({m.k, total, paidDay});
                // One link for each item, with the item's key and price, so the links of a payment
                // add up to its amount.
                for (const auto& [item, price] : bought)
                    links.add({payment, item, price});
                post(receivable, cash, paidDay, QStringLiteral("Payment"), total);
            }
        }
        count(orders);
        count(items);
        count(payments);
        count(links);
        count(ledger);
    }

    // Each requirement binds one or two members from the day the first of them enrolled; its
    // contracts follow one another from that day, some with a gap between them, which leaves
    // the attendance of the gap out of contract. The days out of contract are left to the
    // program's upkeep.
    void writeContracts()
    {
        // The share of contracts is worked out by dividing by the requirements, and the members
        // are drawn from a list that must not be empty.
        if (m_size.requirements < 1 || m_members.isEmpty())
            return;
        SchoolTableWriter types =
            table("Contract Type", "contracttypek, description, warnbeforeend", false);
        const QString type = kSiteCode + QStringLiteral(".1");
        types.add({type, QStringLiteral("Six months"), 30});
        SchoolTableWriter requirements = table(
            "Contract Config",
            "db, contractconfigk, contracttypek, Description, billtok, effectivefrom, effectiveto",
            false);
        SchoolTableWriter covered =
            table("Contract Config Members", "contractconfigk, memberk", false);
        SchoolTableWriter contracts =
            table("Contract", "billtok, contractconfigk, contractconfigdesc, contracttypek, "
                              "contracttypedesc, billitemk, price, startdate, enddate, active, "
                              "downpayment, installments, perinstallment, warnbeforeend");
        SchoolTableWriter signedFor = table("Contract Members", "contractk, memberk", false);
        SchoolTableWriter coverage =
            table("Contract Coverage", "db, coveragek, contractk, StartDate, EndDate", false);
        SchoolTableWriter charges =
            table("contract schedule",
                  "contractk, ChargeOn, Description, recordAs, Amount, Charged", false);
        // Charges up to the school's last day have been raised.
        const QDate raisedTo = m_keys.lastDay;
        // Runs on through all requirements instead of starting again in each, so that no coverage
        // key is used twice.
        int coverageCount = 0;
        for (int r = 0; r < m_size.requirements; ++r) {
            // Two separate draws that may land on the same member; the test on the keys below then
            // leaves the requirement with one member instead of listing that member twice.
            const Member& first = m_members.at(m_dice.below(int(m_members.size())));
            const Member& second = m_members.at(m_dice.below(int(m_members.size())));
            QStringList members{first.k};
            if (second.k != first.k && m_dice.chance(0.4))
                members << second.k;
            const QDate from = std::max(first.enrolled, m_keys.firstDay);
            const QString key = kSiteCode + QLatin1Char('.') + QString::number(r + 1);
            const QString description = QStringLiteral("Agreement %1").arg(r + 1);
            // The first member is the one billed. The end date stays empty while that member is
            // still with the school.
            requirements.add(
                {kSiteCode, key, type, description, first.k, serial(from),
                 first.left < m_keys.lastDay ? QVariant(serial(first.left)) : QVariant()});
            m_keys.requirements << key;
            for (const QString& m : members)
                covered.add({key, m});
            // The contracts of the requirement: their share of the total, one after another.
            const int count = m_size.contracts / m_size.requirements +
                              (r < m_size.contracts % m_size.requirements ? 1 : 0);
            QDate start = from;
            // The division's remainder goes to the first requirements, one each: 10 contracts over
            // 4 requirements give counts of 3, 3, 2 and 2.
            for (int c = 0; c < count; ++c) {
                // The last day is included: a contract of 3 months from 1 March ends on 31 May.
                // Nothing holds it to the school's last day, so later contracts can lie wholly in
                // the future.
                const QDate end = start.addMonths(m_dice.between(3, 12)).addDays(-1);
                // The price of 600 is the down payment of 100 and 4 instalments of 125. The
                // charges written below repeat these figures and must keep adding up to it.
                const QString contract = contracts.add(
                    {first.k, key, description, type, QStringLiteral("Six months"), m_feeItem,
                     600.0, serial(start), serial(end), 1, 100.0, 4, 125.0, 30});
                for (const QString& m : members)
                    signedFor.add({contract, m});
                coverage.add({kSiteCode,
                              kSiteCode + QLatin1Char('.') + QString::number(++coverageCount),
                              contract, serial(start), serial(end)});
                // A charge due by the school's last day is marked as raised on its due date; a
                // later one leaves the column empty.
                charges.add({contract, serial(start), QStringLiteral("Down Payment"), m_feeItem,
                             100.0, start <= raisedTo ? QVariant(serial(start)) : QVariant()});
                // Instalments fall one to four months after the start, counted from the start
                // itself and not from the one before, so short months do not shift the later
                // dates.
                for (int i = 1; i <= 4; ++i) {
                    const QDate on = start.addMonths(i);
                    charges.add({contract, serial(on),
                                 Scheduling::ordinalText(i) + QStringLiteral(" Instalment"),
                                 m_feeItem, 125.0,
                                 on <= raisedTo ? QVariant(serial(on)) : QVariant()});
                }
                // One day after the end means the next contract follows without a break. About one
                // time in five a longer step leaves days that no contract covers.
                start = end.addDays(m_dice.chance(0.2) ? m_dice.between(2, 30) : 1);
            }
        }
        for (const SchoolTableWriter* writer :
             {&types, &requirements, &covered, &contracts, &signedFor, &coverage, &charges})
            count(*writer);
    }

    void writeReportLibrary()
    {
        if (m_size.reports < 1)
            return;
        SchoolTableWriter folders = table("reportfolders", "name, parent");
        SchoolTableWriter reports = table("reports", "name, file, parent, imported");
        SchoolTableWriter extracts = table("reporttables", "reportk, tablename, sql");
        SchoolTableWriter offers = table("reportwindows", "k, appliesto", false);
        QStringList folderKeys;
        for (int i = 0; i < m_size.reportFolders; ++i) {
            // The first five folders have no parent, which also spares the first one a draw from
            // an empty list. Later ones choose among folders already written, so no folder can end
            // up inside itself.
            const QVariant parent =
                i < 5 ? QVariant() : QVariant(folderKeys.at(m_dice.below(int(folderKeys.size()))));
            folderKeys << folders.add({QStringLiteral("Folder %1").arg(i + 1), parent});
        }
        QStringList reportKeys;
        for (int i = 0; i < m_size.reports; ++i) {
            // One more outcome than there are folders; the last stands for no folder. It also lets
            // this work when no folders were asked for.
            const int place = m_dice.below(int(folderKeys.size()) + 1);
            const QVariant parent =
                place == folderKeys.size() ? QVariant() : QVariant(folderKeys.at(place));
            const QString key =
                reports.add({QStringLiteral("Report %1").arg(i + 1),
                             i % 3 == 0 ? QStringLiteral("letter.rpt") : QString(), parent, 0});
            reportKeys << key;
            // Each report reads one table, with every twentieth, from the first on, reading
            // attendmatrix instead of members.
            extracts.add({key, QStringLiteral("members"),
                          i % 20 == 0 ? QStringLiteral("select * from attendmatrix")
                                      : QStringLiteral("select * from members")});
        }
        static const char* const kinds[] = {"student",   "venue",  "attend",     "event",
                                            "contracts", "vendor", "purchorder", "stockitems",
                                            "accounts",  "planner"};
        // There are only ten window kinds for each report, so the wanted number is held to the
        // pairs that exist. Without that limit the loop below could never collect enough different
        // ones. The tens here and below must match the length of kinds.
        const int pairs = std::min(m_size.reportWindowRows, int(reportKeys.size()) * 10);
        QSet<int> taken;
        while (taken.size() < pairs) {
            // One number stands for a report and a kind: 37 is the report at index 3 with the kind
            // at index 7, stockitems. A number already taken is drawn again, so no pair is written
            // twice.
            const int pair = m_dice.below(int(reportKeys.size()) * 10);
            if (taken.contains(pair))
                continue;
            taken.insert(pair);
            offers.add({reportKeys.at(pair / 10), QLatin1String(kinds[pair % 10])});
        }
        count(folders);
        count(reports);
        count(extracts);
        count(offers);
    }

    // Suppliers and their catalogues, purchase orders with their lines, deliveries and payments
    // (from the cash register, by an instructor).
    void writeSupplies()
    {
        // Orders draw a supplier and then one of the items listed for it, so neither group may be
        // empty.
        if (m_size.suppliers < 1 || m_size.stockItems < 1)
            return;
        const QString cash = systemAccount(0);
        const QString staff = m_keys.instructors.value(0);
        // Builder writes no stock locations, so the key comes from what the new file already
        // holds.
        const QString location =
            m_conn.scalarNative(QStringLiteral("SELECT k FROM [stock locations]")).toString();
        SchoolTableWriter suppliers = table("External Suppliers", "name, phone, active");
        SchoolTableWriter items =
            table("item types", "name, parent, default buy, default sell, isstock, frequency");
        SchoolTableWriter catalogue =
            table("External Supplier Items", "supplier, item, buy, supplier code");
        SchoolTableWriter orders =
            table("purch order", "ordered from, membership number, PO, order date, closed, "
                                 "locationk, delivery, shipping");
        SchoolTableWriter lines =
            table("PO - Items", "order, item type, description, count, buy, supply date");
        SchoolTableWriter payments =
            table("payments", "membership number, amount, stamp, accountk");
        SchoolTableWriter links = table("payment link", "payment, order, amount");

        for (int i = 0; i < m_size.suppliers; ++i)
            m_keys.suppliers << suppliers.add({QStringLiteral("Supplier %1").arg(i + 1),
                                               QStringLiteral("555 %1").arg(1000 + i), 1});
        // The buying prices in the order of m_keys.stockItems, so an item's index finds both its
        // key and its price.
        QList<double> buys;
        for (int i = 0; i < m_size.stockItems; ++i) {
            const double buy = 2.0 + m_dice.below(40);
            m_keys.stockItems << items.add(
                {QStringLiteral("Stock Item %1").arg(i + 1), 1, buy, buy * 2, 1, 0});
            buys << buy;
        }
        // Each supplier lists a quarter of the items, at a price near their own.
        QList<QList<int>> listed(m_size.suppliers);
        // Item 1 is listed by suppliers 3, 7 and so on, and each supplier gets every fourth item.
        // Order lines are drawn from these lists, so each supplier needs at least one entry; four
        // stock items are enough to ensure that.
        for (int i = 0; i < m_size.stockItems; ++i)
            for (int s = 0; s < m_size.suppliers; ++s)
                if ((i + s) % 4 == 0) {
                    catalogue.add({m_keys.suppliers.at(s), m_keys.stockItems.at(i),
                                   buys.at(i) + m_dice.below(3), QStringLiteral("C%1").arg(i)});
                    listed[s] << i;
                }

        // Writes one purchase order with its lines and returns its key. An unsent order has no
        // date, deliveries or payment; a closed one is expected to be sent as well, since the
        // unsent case skips the deliveries whatever closed says.
        const auto writeOrder = [&](int lineCount, bool sent, bool closed, QDate day) {
            const int s = m_dice.below(m_size.suppliers);
            const double sentDay = serial(day);
            const QString order =
                orders.add({m_keys.suppliers.at(s), staff, QVariant(),
                            sent ? QVariant(sentDay) : QVariant(), closed ? 1 : 0, location,
                            QStringLiteral("1 Dojo Street"), 5.0 + m_dice.below(20)});
            double total = 0;
            for (int l = 0; l < lineCount; ++l) {
                const int item = listed.at(s).at(m_dice.below(int(listed.at(s).size())));
                const int count = 1 + m_dice.below(12);
                const double buy = buys.at(item);
                // The ordered line has no supply date. What arrives goes in as a further line for
                // the same item with a date, so the two kinds are told apart by that column.
                lines.add({order, m_keys.stockItems.at(item), QStringLiteral("Stock Item"), count,
                           buy, QVariant()});
                total += count * buy;
                if (!sent)
                    continue;
                // Closed orders came in whole; open ones partly.
                const int came = closed ? count : m_dice.below(count + 1);
                // An open order can draw 0 for a line, and then no delivery is written. It can
                // also draw the full count, so a single line of an open order may be complete.
                if (came > 0)
                    lines.add({order, m_keys.stockItems.at(item), QStringLiteral("Stock Item"),
                               came, buy, serial(day.addDays(7 + m_dice.below(14)))});
            }
            // Closed orders are all paid, and about half of the open ones. The payment covers what
            // was ordered, even where part of it has not come yet.
            if (sent && (closed || m_dice.chance(0.5))) {
                const QString payment = payments.add({staff, total, serial(day.addDays(30)), cash});
                links.add({payment, order, total});
            }
            return order;
        };
        for (int i = 0; i < m_size.purchaseOrders; ++i) {
            const int kind = m_dice.below(20); // 17 closed, 2 open, 1 unsent
            // The kinds overlap on purpose: 0 to 16 are sent and closed, 17 and 18 sent but open,
            // and 19 neither. Stopping 45 days before the end leaves room for deliveries, at most
            // 20 days later, and the payment, 30 days later.
            writeOrder(m_size.linesPerOrder, kind < 19, kind < 17,
                       dayIn(m_keys.firstDay, m_keys.lastDay.addDays(-45)));
        }
        // Two orders of chosen length, one sent and still open and one unsent, with their keys
        // handed to the caller. The sent one is 30 days old, so a payment for it falls on the last
        // day itself.
        if (m_size.bigOrderLines > 0) {
            m_keys.bigSentOrder =
                writeOrder(m_size.bigOrderLines, true, false, m_keys.lastDay.addDays(-30));
            m_keys.bigUnsentOrder = writeOrder(m_size.bigOrderLines, false, false, m_keys.lastDay);
        }
        for (const SchoolTableWriter* writer :
             {&suppliers, &items, &catalogue, &orders, &lines, &payments, &links})
            count(*writer);
    }

    // Finds an account by its system number among those the new file came with, as Builder adds
    // none of its own.
    QString systemAccount(int system)
    {
        return m_conn
            .scalarNative(QStringLiteral("SELECT k FROM accounts WHERE system = ?"), {system})
            .toString();
    }

    // Held by reference, so the connection has to stay open for as long as run is working.
    Db::Connection& m_conn;
    LargeSchoolSize m_size;
    SchoolDice m_dice;
    LargeSchoolKeys m_keys;
    QList<Place> m_places;
    QStringList m_rooms; // the first room of each location
    // Indexed by art, then by position on the ladder, lowest belt first; m_ratings below is laid
    // out the same way.
    QList<QStringList> m_belts;
    QList<QStringList> m_ratings;
    QList<ClassTime> m_classTimes;
    QList<Member> m_members;
    QString m_feeItem, m_gearItem, m_lessonFee, m_monthFee;
};

LargeSchoolKeys writeInto(const QString& file, const LargeSchoolSize& size, quint32 seed)
{
    Db::Connection conn;
    conn.open(file, false);
    // A file nobody uses yet needs no log to survive a crash in: it goes whole into the file,
    // and takes the program's log again once written.
    conn.execNative(QStringLiteral("PRAGMA journal_mode = MEMORY"));
    // SQLite then does not wait for the disk to confirm its writes. Both this and the journal mode
    // are set before the transaction begins, as SQLite does not change them inside one.
    conn.execNative(QStringLiteral("PRAGMA synchronous = OFF"));
    // A negative size is in KiB, so this allows a page cache of 256 MiB.
    conn.execNative(QStringLiteral("PRAGMA cache_size = -262144"));
    Db::Transaction tx(conn);
    // Rows go in faster without the indexes, which are built again at the end in one sorted
    // pass each (a unique one refusing any row that breaks it); and every row here comes with
    // its key, while a key-fill trigger would make each insert keep a statement journal.
    QStringList setAside; // definitions, indexes before triggers
    // The test for a stored definition leaves out the indexes SQLite makes itself for unique and
    // primary key constraints; these cannot be dropped and have no text to run again.
    for (auto rs = conn.openNative(
             QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE type IN ('index', "
                            "'trigger') AND sql IS NOT NULL ORDER BY type"));
         !rs->eof(); rs->moveNext()) {
        conn.execNative(QStringLiteral("DROP %1 \"%2\"")
                            .arg(rs->value(0).toString().toUpper(), rs->value(1).toString()));
        setAside << rs->value(2).toString();
    }
    Builder builder(conn, size, seed);
    builder.run();
    // Runs the saved definitions in the order they were set aside, after the last insert of the
    // builder, so the triggers do not fire for its rows.
    for (const QString& definition : std::as_const(setAside))
        conn.execNative(definition);
    // Comes once all rows and definitions are in place but before the commit, so its work belongs
    // to the same transaction.
    SchemaUpdates::refillStored(conn);
    tx.commit();
    // SQLite cannot switch to the write-ahead log while a transaction is open, so this has to wait
    // for the commit.
    conn.execNative(QStringLiteral("PRAGMA journal_mode = WAL"));
    conn.close();
    return builder.keys();
}

} // namespace

// Scales the families with the members and leaves the other sizes at their defaults. If the
// defaults were 200 families to 1000 members, 250 members would get 50 families. The division must
// come before members is overwritten, and the 64-bit product keeps large counts from overflowing.
LargeSchoolSize LargeSchoolSize::forMembers(int members)
{
    LargeSchoolSize size;
    size.families = int(qint64(size.families) * members / size.members);
    size.members = members;
    return size;
}

namespace LargeSchool {

LargeSchoolKeys write(const QString& file, const LargeSchoolSize& size, quint32 seed)
{
    // Stands outside the try, so if the creation itself fails, nothing at that path is removed.
    NewDatabase::create(file, kSiteCode);
    // When writeInto throws, its connection is destroyed before the handler runs, so the database
    // and the side files SQLite keeps next to it are no longer held open by it when they are
    // removed.
    try {
        return writeInto(file, size, seed);
    } catch (...) {
        // Half a school would pass for a whole one in the next run.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(file + QLatin1String(suffix));
        // Passes the original error on, so the caller learns why there is no school.
        throw;
    }
}

} // namespace LargeSchool
