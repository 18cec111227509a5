// The shipped templates rendered to PDF and read back with pdftotext: the member list grouped by
// art (photos, gradings sub-report, group totals, "Page n of m" on every page) and the
// attendance sheet (a page per class, attendance totals).
#include "platform/report/Samples.h"

#include "ReportFixture.h"
#include "platform/base/Clock.h"
#include "platform/db/DateSerial.h"
#include "tests/support/PdfText.h"

#include <QBuffer>
#include <QRegularExpression>

namespace {

class Samples : public ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    }
    void TearDown() override { Clock::clearFixed(); }

    static QString sample(const char* name)
    {
        for (const QString& file : Report::Samples::files())
            if (file.endsWith(QString::fromUtf8(name)))
                return file;
        return {};
    }

    static QByteArray photo(int shade)
    {
        QImage image(30, 36, QImage::Format_RGB32);
        image.fill(qRgb(shade, 255 - shade, 128));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
};

TEST_F(Samples, MembersByArtPrintsGroupsPhotosGradingsAndPageNumbersOnEveryPage)
{
    db().execScript(QStringLiteral(
        "create table members (k text, [Given Names] text, Surname text, art text, Picture blob);"
        "create table gradings (memberk text, grading text, [when] real, result text);"
        "create table pictures (title text, pic blob);"
        "create table art (k text, name text);"
        "insert into art values ('A3', 'Karate'), ('A2', 'Judo'), ('A1', 'Aikido');"));
    const QStringList arts{QStringLiteral("Karate"), QStringLiteral("Judo"),
                           QStringLiteral("Aikido")};
    const int perArt[] = {13, 9, 6};
    int n = 0;
    for (int a = 0; a < arts.size(); ++a) {
        for (int i = 0; i < perArt[a]; ++i, ++n) {
            const QString k = QStringLiteral("M%1").arg(n, 3, 10, QChar(u'0'));
            // Rows arrive interleaved; the report gathers each art.
            db().execNative(QStringLiteral("insert into members values (?, ?, ?, ?, ?)"),
                            {k, QStringLiteral("Given%1").arg(n),
                             QStringLiteral("Surname%1").arg(n), QStringLiteral("A%1").arg(3 - a),
                             n % 4 == 3 ? QVariant() : QVariant(photo(n * 9 % 256))});
            for (int g = 0; g < n % 3; ++g)
                db().execNative(QStringLiteral("insert into gradings values (?, ?, ?, 'Pass')"),
                                {k, QStringLiteral("Belt%1of%2").arg(g).arg(n),
                                 Db::toSerial(QDate(2025, 3, 1 + g))});
        }
    }
    db().execNative(QStringLiteral("insert into pictures values ('Logo', ?)"), {photo(0)});

    Report::Report report = Report::Report::open(sample("members-by-art.rpt"));
    // The columns as the query panel names them.
    bindByLocation(
        report,
        {{"Member List", rows("select k as Member, [Given Names] as [Member Given Name], Surname "
                              "as [Member Surname], Picture as [Member Picture], art as [Grade "
                              "Style] from members order by Surname")},
         {"Member Gradings",
          rows("select memberk as [Event Attendee], [when] as [Promotion Date and Time], grading "
               "as [Result Belt Description] from gradings order by [when]")},
         {"art", rows("select * from art")},
         {"pictures", rows("select * from pictures")}});
    const Report::Document document = report.read();
    const QStringList pages = pdfPages(document);
    ASSERT_GT(document.pageCount(), 1);
    EXPECT_EQ(pdfPageCount(), document.pageCount());
    ASSERT_EQ(pages.size(), document.pageCount());

    QString all;
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Members by Art")));
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Tuesday, December 15, 2026")));
        EXPECT_EQ(pages[p].count(QStringLiteral("Page ")), 1);
        EXPECT_TRUE(
            pages[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size())));
        all += pages[p];
    }
    // Groups sorted by art; each header once, at its break; the totals in its footer.
    const QRegularExpression header(QStringLiteral("Art: (\\w+)"));
    QStringList headers;
    for (auto it = header.globalMatch(all); it.hasNext();)
        headers << it.next().captured(1);
    EXPECT_EQ(headers, (QStringList{"Aikido", "Judo", "Karate"}));
    for (int a = 0; a < arts.size(); ++a) {
        const qsizetype start = all.indexOf(QStringLiteral("Art: ") + arts[a]);
        const qsizetype end =
            all.indexOf(QStringLiteral("Members in this art: %1").arg(perArt[a]), start);
        ASSERT_GT(end, start) << arts[a].toStdString();
        // Every member of the art, and only those, between its header and its footer.
        int first = 0;
        for (int b = 0; b < a; ++b)
            first += perArt[b];
        const QString section = all.mid(start, end - start);
        EXPECT_EQ(section.count(QStringLiteral("Surname")), perArt[a]);
        for (int i = first; i < first + perArt[a]; ++i)
            EXPECT_TRUE(section.contains(QStringLiteral("Surname%1, Given%1").arg(i)));
    }
    EXPECT_TRUE(all.contains(QStringLiteral("Members listed: 28")));
    // Each member's gradings follow that member, before the next member's name.
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const qsizetype at = all.indexOf(QStringLiteral("Surname%1, ").arg(i));
        const qsizetype next = all.indexOf(QStringLiteral("Surname"), at + 8);
        const QString own = all.mid(at, (next < 0 ? all.size() : next) - at);
        EXPECT_EQ(own.count(QStringLiteral("Belt")), i % 3);
        for (int g = 0; g < i % 3; ++g)
            EXPECT_TRUE(own.contains(QStringLiteral("3/%1/2025").arg(1 + g)) &&
                        own.contains(QStringLiteral("Belt%1of%2").arg(g).arg(i)));
    }
    // A photo for each member with one (every fourth has none), the logo on each page.
    int images = 0;
    for (int p = 0; p < document.pageCount(); ++p)
        for (const auto& item : document.page(p))
            images += item.kind == Report::PlacedItem::Image;
    EXPECT_EQ(images, 21 + document.pageCount());
}

// The table is not a list of lines: one member has a row for every lesson of the class, the
// others only for the lessons they attended. Each member still gets a line for each lesson of
// the class, ticked where they came, with or without a level; the totals count those lines.
TEST_F(Samples, TheAttendanceSheetPrintsALinePerMemberAndLessonOfEachClass)
{
    db().execScript(QStringLiteral(
        "create table attendprint ([Matrix Given Name] text, [Matrix Surname] text, "
        "[Matrix Member Number] text, [Matrix Member Level] real, [Matrix Class Description] "
        "text, [Matrix Date of Attendance] real, [Matrix Attended] text);"));
    const auto mark = [&](const char* name, const char* number, QVariant level, const char* cls,
                          int day, bool attended) {
        db().execNative(QStringLiteral("insert into attendprint values (?, 'Lee', ?, ?, ?, ?, ?)"),
                        {QString::fromUtf8(name), QString::fromUtf8(number), level,
                         QString::fromUtf8(cls), Db::toSerial(QDate(2026, 12, day)),
                         attended ? QVariant(QStringLiteral("X")) : QVariant()});
    };
    // Juniors: Ann lists the five lessons (at two of them); Ben, level 0, came to one; Cal,
    // of no level, to another. Seniors: Dee lists two lessons, Eve came to the second.
    for (const int day : {1, 3, 8, 10, 15})
        mark("Ann", "7", 3, "Juniors", day, day == 3 || day == 10);
    mark("Ben", "8", 0, "Juniors", 8, true);
    mark("Cal", "9", QVariant(), "Juniors", 15, true);
    mark("Dee", "10", 2, "Seniors", 2, false);
    mark("Dee", "10", 2, "Seniors", 9, false);
    mark("Eve", "11", 1, "Seniors", 9, true);

    Report::Report report = Report::Report::open(sample("attendance-sheet.rpt"));
    // In the order the table gives, which is no order of the sheet's.
    bindByLocation(report,
                   {{"Attendance Matrix", rows("select * from attendprint order by rowid desc")}});
    const QStringList pages = pdfPages(report.read());
    ASSERT_EQ(pages.size(), 2);

    const struct
    {
        const char* cls;
        QList<std::pair<QString, QString>> members; // name, level
        QList<int> days;
        QStringList attended; // "name day"
        const char* total;
    } expected[] = {{"Juniors",
                     {{"Ann Lee", "3"}, {"Ben Lee", "0"}, {"Cal Lee", ""}},
                     {1, 3, 8, 10, 15},
                     {"Ann Lee 3", "Ann Lee 10", "Ben Lee 8", "Cal Lee 15"},
                     "Attended: 4 of 15"},
                    {"Seniors",
                     {{"Dee Lee", "2"}, {"Eve Lee", "1"}},
                     {2, 9},
                     {"Eve Lee 9"},
                     "Attended: 1 of 4"}};
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const auto& e = expected[p];
        QStringList lines;
        for (const auto& [name, level] : e.members)
            for (const int day : e.days)
                lines << QStringList{name, level, QStringLiteral("12/%1/2026").arg(day),
                                     e.attended.contains(name + u' ' + QString::number(day))
                                         ? QStringLiteral("X")
                                         : QString()}
                             .join(QLatin1Char('|'));
        EXPECT_EQ(PdfText::sheetLines(pages[p]).join(u'\n').toStdString(),
                  lines.join(u'\n').toStdString());
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Attendance Sheet")));
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Printed 12/15/2026")));
        EXPECT_EQ(pages[p].count(QStringLiteral("Class: ")), 1);
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Class: ") + QString::fromUtf8(e.cls)));
        EXPECT_TRUE(pages[p].contains(QString::fromUtf8(e.total))) << pages[p].toStdString();
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1 of 2").arg(p + 1)));
    }
}

} // namespace
