// Laying bound reports out: sub-reports showing only their master row's children (two deep),
// two tables reading one row source, groups and page breaks, keep-together, pictures from
// stored bytes, painters for special fonts, progress page by page, and pages laid out on the
// paper chosen for a print or else the template's own.
#include "ReportFixture.h"
#include "platform/report/ReportError.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <optional>

namespace {

// Seeds the three tables that several of the tests bind, while tests needing other shapes create
// their own tables in the same scratch database. A test turns template text into a report, binds
// each table to a recordset through bindByLocation, calls read() and then checks the placed items,
// a page image or a written PDF. Binding comes before read(), which lays the pages out from the
// bound rows.
class Layout : public ReportFixture
{
protected:
    void SetUp() override
    {
        // The base class opens the database, so it has to run before the script below can create
        // anything.
        ReportFixture::SetUp();
        // The odd rows are there on purpose: Dee has no family, Eve's 'F2' differs from 'f2' in
        // case, family f3 has no members, and the grading 'stray' belongs to no member. Links must
        // skip or match each of them correctly. Changing a row here changes the texts expected in
        // several tests.
        db().execScript(QStringLiteral(
            "create table families (k text, name text);"
            "create table members (k text, name text, family text, pic blob);"
            "create table gradings (memberk text, grade text, n integer);"
            "insert into families values ('f1', 'Abe'), ('f2', 'Bo'), ('f3', 'Cy');"
            "insert into members values ('m1', 'Ann', 'f1', null), ('m2', 'Ben', 'f2', null),"
            " ('m3', 'Cal', 'f1', null), ('m4', 'Dee', null, null), ('m5', 'Eve', 'F2', null);"
            "insert into gradings values ('m1', 'white', 1), ('m3', 'yellow', 2), ('m1', 'green', "
            "3),"
            " ('m9', 'stray', 4), ('m2', 'blue', 5);"));
    }
};

TEST_F(Layout, SubreportsShowOnlyTheirMasterRowsChildrenTwoDeep)
{
    // The members formula also reads families.name, a field of the master report, so a
    // sub-report's formulas must see the master row that is current while they print. Gradings is
    // linked to the members row in turn, one level further down.
    Report::Report report =
        fromText(R"T(<report format="talvora-report" title="Families" rows="families">
      <table name="families"/>
      <detail height="5">
        <field source="families.name" x="0" width="40" height="5"/>
        <subreport name="Members" x="10" rows="members">
          <table name="members"/>
          <link master="families.k" child="members.family"/>
          <detail height="5">
            <formula value="&quot;member &quot; &amp; members.name &amp; &quot; of &quot; &amp; families.name" width="80" height="5"/>
            <subreport name="Gradings" x="10">
              <table name="gradings"/>
              <link master="members.k" child="gradings.memberk"/>
              <detail height="5"><formula value="&quot;grade &quot; &amp; gradings.grade" width="40" height="5"/></detail>
            </subreport>
          </detail>
        </subreport>
      </detail>
    </report>)T");
    // The tables state no location, so the keys here work only because a table's name stands in
    // for its location.
    bindByLocation(report, {{"families", rows("select * from families order by k")},
                            {"members", rows("select * from members order by k")},
                            {"gradings", rows("select * from gradings order by n")}});
    const Report::Document document = report.read();
    // Ann has gradings 1 and 3, which print in the order of n. Cy prints alone because no member
    // links to f3, and neither Dee, whose family is null, nor the stray grading shows up under any
    // master.
    EXPECT_EQ(
        allTexts(document),
        (QStringList{"Abe", "member Ann of Abe", "grade white", "grade green", "member Cal of Abe",
                     "grade yellow", "Bo", "member Ben of Bo", "grade blue",
                     "member Eve of Bo", // link keys match without regard to case
                     "Cy"}));
    // Each level is indented by its sub-report's x.
    const auto& items = document.page(0);
    // Items are Abe, Ann and Ann's first grade, in that order. Offsets add up through the levels,
    // 10 for Members and 10 + 10 = 20 for Gradings, and they are measured from the left margin,
    // not from the sheet's edge.
    EXPECT_DOUBLE_EQ(items[1].rect.x(), 10);
    EXPECT_DOUBLE_EQ(items[2].rect.x(), 20);
}

TEST_F(Layout, TwoTablesBoundToOneRowSourceEachReadEveryRow)
{
    // Table b is read in the report footer, after a has already run through all its rows. If both
    // shared one cursor, b would start at the end and print nothing.
    Report::Report report = fromText(R"T(<report format="talvora-report" title="Twice" rows="a">
      <table name="a" location="Members"/>
      <detail height="5"><formula value="&quot;a:&quot; &amp; a.name" width="40" height="5"/></detail>
      <reportFooter height="5">
        <formula value="&quot;count &quot; &amp; Count()" width="40" height="5"/>
        <subreport name="Again" rows="b">
          <table name="b" location="Members"/>
          <detail height="5"><formula value="&quot;b:&quot; &amp; b.name" width="40" height="5"/></detail>
        </subreport>
      </reportFooter>
    </report>)T");
    const auto shared = rows("select * from members order by k");
    shared->moveLast(); // where the caller left its cursor does not matter
    bindByLocation(report, {{"Members", shared}});
    EXPECT_EQ(allTexts(report.read()),
              (QStringList{"a:Ann", "a:Ben", "a:Cal", "a:Dee", "a:Eve", "count 5", "b:Ann", "b:Ben",
                           "b:Cal", "b:Dee", "b:Eve"}));
    // Five rows were selected and moveLast() put the cursor on the last, so reading the report
    // must not have left it on an earlier row.
    EXPECT_TRUE(shared->eof() || shared->absolutePosition() == 5)
        << "the caller's cursor stays put";
}

// Template shared by three tests: %1 takes extra attributes for the group header and %2 the detail
// height in millimetres. A6 is 148 mm high, so the 10 mm margins leave 128, and the page header
// and footer of 8 each leave 112 for the body. The page breaks and counts expected below rest on
// these heights.
const QByteArray grouped = R"T(<report format="talvora-report" title="Grouped" rows="m">
  <page paper="A6" left="10" top="10" right="10" bottom="10"/>
  <table name="m"/>
  <pageHeader height="8"><formula value="&quot;HEAD &quot; &amp; PageNumber &amp; &quot;/&quot; &amp; PageCount" width="60" height="6"/></pageHeader>
  <group by="m.family">
    <header height="8" %1><formula value="&quot;family &quot; &amp; m.family" width="60" height="6"/></header>
    <footer height="8"><formula value="&quot;total &quot; &amp; Sum(m.n) &amp; &quot; in &quot; &amp; Count()" width="60" height="6"/></footer>
  </group>
  <detail height="%2"><formula value="&quot;row &quot; &amp; m.name" width="60" height="6"/></detail>
  <pageFooter height="8"><formula value="&quot;FOOT &quot; &amp; PageNumber" width="60" height="6"/></pageFooter>
</report>)T";

TEST_F(Layout, GroupsSortTheirRowsAndPrintHeadersAndTotalsAtEveryBreakOnly)
{
    // The rows are inserted with their families mixed and selected without an order, so the
    // grouping has to come from the report itself.
    db().execScript(
        QStringLiteral("create table m (name text, family text, n integer);"
                       "insert into m values ('a', 'y', 1), ('b', 'x', 2), ('c', 'y', 4),"
                       " ('d', null, 8), ('e', 'X', 16);"));
    Report::Report report =
        fromText(QString::fromUtf8(grouped).arg(QString(), QStringLiteral("6")).toUtf8());
    bindByLocation(report, {{"m", rows("select * from m")}});
    const Report::Document document = report.read();
    ASSERT_EQ(document.pageCount(), 1);
    // Null sorts first and prints as an empty family name. 'x' and 'X' form one group headed by
    // its first row's spelling, with total 2 + 16 = 18, and rows keep their incoming order within
    // a group. A total starts afresh with each group: y gives 1 + 4 = 5, not 31.
    EXPECT_EQ(
        pageTexts(document)[0],
        (QStringList{"HEAD 1/1", "family ", "row d", "total 8 in 1", "family x", "row b", "row e",
                     "total 18 in 2", "family y", "row a", "row c", "total 5 in 2", "FOOT 1"}));
}

TEST_F(Layout, PagesBreakWhereBandsNoLongerFitOrAskForANewPage)
{
    // A6 less margins: 128 mm, 112 mm between page header and footer.
    db().execScript(QStringLiteral("create table m (name text, family text, n integer);"));
    // Numbers are padded to two digits so that ordering by name gives r00 to r29. The first twenty
    // rows belong to group a and the last ten to b.
    for (int i = 0; i < 30; ++i)
        db().execNative(QStringLiteral("insert into m values (?, ?, 1)"),
                        {QStringLiteral("r%1").arg(i, 2, 10, QChar(u'0')),
                         i < 20 ? QStringLiteral("a") : QStringLiteral("b")});
    const struct
    {
        // Attribute text put into the group header's tag, empty for none.
        const char* header;
        const char* detailHeight;
        // May list fewer pages than the document has, since the loop below checks just the pages
        // listed. The 50 mm case gives only its first two.
        QList<QStringList> firstAndLastOnPages; // the first and last body text of each page
    } cases[] = {
        // 8 + 13 rows of 8 = 112: the first page is full; the second holds the rest of a, its
        // footer, b's header and five of b's rows.
        {"", "8", {{"family a", "row r12"}, {"row r13", "row r24"}, {"row r25", "total 10 in 10"}}},
        {"newPageBefore=\"true\"",
         "8",
         {{"family a", "row r12"}, {"row r13", "total 20 in 20"}, {"family b", "total 10 in 10"}}},
        // 50 mm rows: two to a page; the group footer of a (8) fits below the 20th row.
        {"", "50", {{"family a", "row r01"}, {"row r02", "row r03"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        Report::Report report =
            fromText(QString::fromUtf8(grouped)
                         .arg(QString::fromUtf8(c.header), QString::fromUtf8(c.detailHeight))
                         .toUtf8());
        bindByLocation(report, {{"m", rows("select * from m order by name")}});
        const Report::Document document = report.read();
        const auto pages = pageTexts(document);
        for (int p = 0; p < pages.size(); ++p) {
            // The header prints the total number of pages from page one on, so the count has to be
            // right even on pages laid out before the last one.
            EXPECT_EQ(pages[p].first(), QStringLiteral("HEAD %1/%2").arg(p + 1).arg(pages.size()));
            EXPECT_EQ(pages[p].last(), QStringLiteral("FOOT %1").arg(p + 1));
        }
        for (int p = 0; p < c.firstAndLastOnPages.size(); ++p) {
            SCOPED_TRACE(p);
            ASSERT_LT(p, pages.size());
            // Each page's texts start with HEAD and end with FOOT, so the body runs from index 1
            // to size - 2. With newPageBefore, "family a" must still be on page one: the first
            // group causes no empty page ahead of it.
            EXPECT_EQ(pages[p][1], c.firstAndLastOnPages[p][0]);
            EXPECT_EQ(pages[p][pages[p].size() - 2], c.firstAndLastOnPages[p][1]);
        }
        // No body text below the page footer's top.
        for (int p = 0; p < document.pageCount(); ++p)
            for (const auto& item : document.page(p))
                if (!item.text.startsWith(QStringLiteral("FOOT"))) {
                    // The printable height of 128 less the 8 mm footer puts the footer's top at
                    // 120. The small allowance absorbs rounding in the summed heights.
                    EXPECT_LE(item.rect.bottom(), 120.0 + 1e-6) << item.text.toStdString();
                }
    }
}

TEST_F(Layout, AKeptTogetherBandMovesWithItsSubreportToTheNextPage)
{
    db().execScript(QStringLiteral(
        "create table p (k integer, name text); create table c (pk integer, t text);"));
    for (int k = 1; k <= 3; ++k) {
        db().execNative(QStringLiteral("insert into p values (?, ?)"),
                        {k, QStringLiteral("parent %1").arg(k)});
        for (int i = 0; i < 8; ++i)
            db().execNative(QStringLiteral("insert into c values (?, ?)"),
                            {k, QStringLiteral("child %1.%2").arg(k).arg(i)});
    }
    // Both settings give two pages. What differs is where parent 3 lands: two parents take 116 of
    // the 128 mm, leaving 12, which is room for its own 10 mm but not for its first child.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        // A6: 128 mm a page; each parent with its children takes 10 + 8 * 6 = 58 mm.
        Report::Report report =
            fromText(QStringLiteral(R"T(<report format="talvora-report" title="Kept" rows="p">
          <page paper="A6" left="10" top="10" right="10" bottom="10"/>
          <table name="p"/>
          <detail height="10" keepTogether="%1">
            <field source="p.name" width="60" height="6"/>
            <subreport name="Children" rows="c"><table name="c"/><link master="p.k" child="c.pk"/>
              <detail height="6"><field source="c.t" width="60" height="6"/></detail>
            </subreport>
          </detail>
        </report>)T")
                         .arg(keep ? u"true" : u"false")
                         .toUtf8());
        bindByLocation(report, {{"p", rows("select * from p order by k")},
                                {"c", rows("select * from c order by t")}});
        const auto pages = pageTexts(report.read());
        ASSERT_EQ(pages.size(), 2);
        if (keep) {
            EXPECT_EQ(pages[1].first(), QStringLiteral("parent 3"));
            // Two whole parents, each one name and eight children: 2 * 9 = 18 texts.
            EXPECT_EQ(pages[0].size(), 18);
        } else {
            EXPECT_EQ(pages[0].last(), QStringLiteral("parent 3")); // 58 + 58 + 10, then 6 more
            EXPECT_EQ(pages[1].first(), QStringLiteral("child 3.0"));
        }
    }
}

// Encodes a plain 40 by 40 square in the given format and returns the file's bytes, as a blob
// column would hold them. One flat colour lets a single pixel from the middle of the drawn picture
// identify it.
QByteArray imageBytes(QRgb colour, const char* format)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST_F(Layout, PicturesComeFromStoredBytesOrThePictureLibraryAndNullLeavesTheFrameEmpty)
{
    db().execScript(QStringLiteral("create table pictures (title text, pic blob);"));
    db().execNative(QStringLiteral("update members set pic = ? where k = 'm1'"),
                    {imageBytes(qRgb(255, 0, 0), "PNG")});
    db().execNative(QStringLiteral("update members set pic = ? where k = 'm2'"),
                    {imageBytes(qRgb(0, 0, 255), "JPG")});
    // Bytes that decode to no image must leave the frame empty, like a null, without stopping the
    // report. m3 and m5 keep the nulls from the seed data.
    db().execNative(QStringLiteral("update members set pic = ? where k = 'm4'"),
                    {QByteArray("not a picture")});
    // Other comes first and is red, so taking the first row instead of matching the title would
    // show up as the wrong logo colour.
    db().execNative(QStringLiteral("insert into pictures values ('Other', ?), ('Logo', ?)"),
                    {imageBytes(qRgb(255, 0, 0), "PNG"), imageBytes(qRgb(0, 160, 0), "PNG")});
    // A5 leaves 190 mm between its margins, and the 12 mm header with five rows of 22 needs 122,
    // so all the frames lie on the one page that is examined.
    Report::Report report =
        fromText(R"T(<report format="talvora-report" title="Photos" rows="members">
      <page paper="A5" left="10" top="10" right="10" bottom="10"/>
      <table name="members"/><table name="pictures"/>
      <pageHeader height="12"><image picture="logo" x="0" y="0" width="10" height="10"/></pageHeader>
      <detail height="22">
        <box x="0" y="1" width="20" height="20"/>
        <image source="members.pic" x="0" y="1" width="20" height="20"/>
      </detail>
    </report>)T");
    bindByLocation(report, {{"members", rows("select * from members order by k")},
                            {"pictures", rows("select * from pictures")}});
    const Report::Document document = report.read();
    ASSERT_EQ(document.pageCount(), 1);
    const QImage page = document.pageImage(0, 96);
    const double pixelsPerMm = 96 / 25.4;
    // The middle of a frame: 10 mm margin, then the frame's own place.
    auto middle = [&](double xMm, double yMm) {
        // Turns a place within the margins into a pixel of the whole sheet. For the logo, 10 + 5 =
        // 15 mm at about 3.78 pixels a millimetre is pixel 57 both ways.
        return page.pixel(qRound((10 + xMm) * pixelsPerMm), qRound((10 + yMm) * pixelsPerMm));
    };
    EXPECT_EQ(middle(5, 5), qRgb(0, 160, 0)) << "the logo, found by title without regard to case";
    const struct
    {
        int row;
        QRgb colour;
        // JPEG is lossy, so the blue may come back slightly off. PNG colours and bare paper must
        // match exactly.
        int tolerance;
    } frames[] = {{0, qRgb(255, 0, 0), 0},
                  {1, qRgb(0, 0, 255), 12},
                  {2, qRgb(255, 255, 255), 0},
                  {3, qRgb(255, 255, 255), 0},
                  {4, qRgb(255, 255, 255), 0}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.row);
        // Skips the 12 mm header and the 22 mm rows above, then 1 mm to the frame's top and 10 to
        // its middle. Row 1 gives 12 + 22 + 11 = 45 mm.
        const QRgb seen = middle(10, 12 + 22 * f.row + 11);
        EXPECT_NEAR(qRed(seen), qRed(f.colour), f.tolerance);
        EXPECT_NEAR(qGreen(seen), qGreen(f.colour), f.tolerance);
        EXPECT_NEAR(qBlue(seen), qBlue(f.colour), f.tolerance);
    }
    // Counts placed items as well as pixels, because an empty picture item would look the same as
    // none on white paper.
    int pictures = 0;
    for (const auto& item : document.page(0))
        pictures += item.kind == Report::PlacedItem::Image;
    EXPECT_EQ(pictures, 3) << "the logo, a PNG and a JPEG; Null and broken bytes give none";
}

TEST_F(Layout, TextInAFontWithARegisteredPainterIsDrawnByIt)
{
    Report::Report report =
        fromText(R"T(<report format="talvora-report" title="Codes" rows="members">
      <table name="members"/>
      <detail height="8">
        <field source="members.k" font="Bar Test" size="20" x="0" width="40" height="8"/>
        <field source="members.name" x="50" width="40" height="8"/>
      </detail>
    </report>)T");
    bindByLocation(report, {{"members", rows("select * from members order by k limit 2")}});
    QStringList drawn;
    // Registered in lower case while the template says "Bar Test", so the lookup ignores case. The
    // callback writes to drawn by reference, which therefore has to be declared before it and
    // outlive the painting.
    report.extensions().addTextPainter(
        QStringLiteral("bar test"),
        [&drawn](QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                 Qt::Alignment) {
            drawn << text + u'@' + QString::number(qRound(rect.width()));
            EXPECT_EQ(font.pointSize(), 20);
            painter.fillRect(rect, Qt::black);
        });
    const Report::Document document = report.read();
    const QImage page = document.pageImage(0, 254); // 10 dots a millimetre
    // Checked after the page image is made, since that is when the painter runs. The rect arrives
    // in device dots, 40 mm * 10 = 400, and the names in the ordinary font never reach the
    // painter.
    EXPECT_EQ(drawn, (QStringList{"m1@400", "m2@400"}));
    // The first 150 each way is the 15 mm margin used when a template gives no page element. The
    // rest goes to the middle of the first 40 by 8 mm field.
    EXPECT_EQ(page.pixel(150 + 200, 150 + 40), qRgb(0, 0, 0)) << "the painter's bars";
    EXPECT_FALSE(Report::Extensions::shared().textPainter(QStringLiteral("bar test")))
        << "a report's own painters stay its own";
}

TEST_F(Layout, ProgressIsReportedForEveryPageLaidOutAndPrinted)
{
    db().execScript(QStringLiteral("create table m (name text, family text, n integer);"));
    // 13 rows on the first page, 14 on each further one, and the group footer after the 41st.
    for (int i = 0; i < 41; ++i)
        db().execNative(QStringLiteral("insert into m values (?, 'a', 1)"),
                        {QStringLiteral("r%1").arg(i)});
    Report::Report report =
        fromText(QString::fromUtf8(grouped).arg(QString(), QStringLiteral("8")).toUtf8());
    bindByLocation(report, {{"m", rows("select * from m")}});
    QList<QPair<int, int>> laidOut, printed;
    // The total is already 4 in the very first call, so a caller can show "1 of 4" from the start.
    // Rows fill 13 + 14 + 14 = 41 places on three pages, and the group footer alone makes the
    // fourth.
    const Report::Document document = report.read([&laidOut](int page, int pages) {
        laidOut.append({page, pages});
    });
    ASSERT_EQ(document.pageCount(), 4);
    EXPECT_EQ(laidOut, (QList<QPair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    document.writePdf(path(QStringLiteral("p.pdf")), [&printed](int page, int pages) {
        printed.append({page, pages});
    });
    EXPECT_EQ(printed, laidOut);
    EXPECT_EQ(pdfPageCount(QStringLiteral("p.pdf")), 4);
}

// One template laid out on its own paper, or on another chosen for a print: the page's size,
// and the rows a page holds down to its footer, which stands where the page's height puts it.
TEST_F(Layout, PagesAreLaidOutOnThePaperChosenElseOnTheTemplatesOwn)
{
    db().execScript(QStringLiteral("create table r (n integer);"));
    for (int i = 1; i <= 60; ++i)
        db().execNative(QStringLiteral("insert into r values (?)"), {i});
    const char* const paperTemplate = R"T(<report format="talvora-report" title="Paper" rows="r">
  <page paper="%1" left="15" top="15" right="15" bottom="15"/>
  <table name="r"/>
  <pageHeader height="10"><formula value="&quot;HEAD &quot; &amp; PageNumber" width="60" height="6"/></pageHeader>
  <detail height="10"><formula value="&quot;row &quot; &amp; r.n" width="60" height="6"/></detail>
  <pageFooter height="10"><formula value="&quot;FOOT &quot; &amp; PageNumber" width="60" height="6"/></pageFooter>
</report>)T";
    // What a page of each paper holds: 10 mm rows between the header and the footer, and the
    // footer's top, the printable height less its 10 mm.
    struct Paper
    {
        QPageSize::PageSizeId id;
        QSize pixels; // the whole sheet at 96 dpi
        int rowsOnFirst;
        // Measured from the top margin. For A4 it is 297 - 30 - 10 = 257, and the 247 mm between
        // header and footer hold 24 rows.
        double footerTop;
        const char* pdfPage;
    };
    const Paper a4{QPageSize::A4, {793, 1123}, 24, 257, "595 x 842 pts (A4)"};
    const Paper letter{QPageSize::Letter, {816, 1056}, 22, 239.4, "612 x 792 pts (letter)"};
    // Turned on its side, Letter is 215.9 mm high: 185.9 within the margins, 165.9 between header
    // and footer, so 16 rows.
    const Paper letterAcross{QPageSize::Letter, {1056, 816}, 16, 175.9, "792 x 612 pts (letter)"};
    const struct
    {
        const char* templatePaper;
        // Empty means that read() is called without a page setup; the orientation is then ignored.
        std::optional<QPageSize::PageSizeId> chosen;
        QPageLayout::Orientation orientation;
        const Paper& laidOut;
    } cases[] = {
        {"A4", std::nullopt, QPageLayout::Portrait, a4},
        {"A4", QPageSize::Letter, QPageLayout::Portrait, letter},
        {"A4", QPageSize::Letter, QPageLayout::Landscape, letterAcross},
        {"Letter", std::nullopt, QPageLayout::Portrait, letter},
        {"Letter", QPageSize::A4, QPageLayout::Portrait, a4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.templatePaper) + " chosen " +
                     (c.chosen ? QPageSize::key(*c.chosen).toStdString() : "none"));
        Report::Report report =
            fromText(QString::fromUtf8(paperTemplate).arg(QLatin1String(c.templatePaper)).toUtf8());
        bindByLocation(report, {{"r", rows("select n from r order by n")}});
        // Starts from the report's own setup, so its 15 mm margins carry over to the chosen paper,
        // and changes a copy, so the report keeps its own.
        Report::PageSetup page = report.pageSetup();
        if (c.chosen) {
            page.paper = *c.chosen;
            page.orientation = c.orientation;
        }
        const Report::Document document = c.chosen ? report.read(page) : report.read();
        EXPECT_EQ(QPageSize::key(report.pageSetup().paper), QLatin1String(c.templatePaper))
            << "a paper chosen for one print leaves the report's own";
        EXPECT_EQ(document.pageSetup().paper, c.laidOut.id);
        EXPECT_EQ(document.pageImage(0, 96).size(), c.laidOut.pixels);

        const QList<QStringList> pages = pageTexts(document);
        ASSERT_GE(pages.size(), 2);
        EXPECT_EQ(pages[0].size(), c.laidOut.rowsOnFirst + 2) << pages[0].join(u',').toStdString();
        // HEAD is at index 0, so row n stands at index n. The next check finds the following row
        // first on page two, showing that none is lost or repeated at the break.
        EXPECT_EQ(pages[0].value(c.laidOut.rowsOnFirst),
                  QStringLiteral("row %1").arg(c.laidOut.rowsOnFirst));
        EXPECT_EQ(pages[1].value(1), QStringLiteral("row %1").arg(c.laidOut.rowsOnFirst + 1));
        double lastRowBottom = 0, footerTop = 0;
        for (const Report::PlacedItem& item : document.page(0)) {
            // The text is only 6 mm high, so the bottom of its row is taken as the band's 10 mm
            // below its top.
            if (item.text.startsWith(QStringLiteral("row ")))
                lastRowBottom = std::max(lastRowBottom, item.rect.top() + 10);
            if (item.text.startsWith(QStringLiteral("FOOT ")))
                footerTop = item.rect.top();
        }
        EXPECT_NEAR(footerTop, c.laidOut.footerTop, 1e-6);
        EXPECT_LE(lastRowBottom, footerTop + 1e-6);
        // On Letter, 22 rows end at 230 mm and another would reach 240, just past the footer's top
        // at 239.4.
        EXPECT_GT(lastRowBottom + 10, footerTop) << "no room left for another row";

        const QString pdf = path(QStringLiteral("paper.pdf"));
        document.writePdf(pdf);
        EXPECT_EQ(PdfText::pageSize(pdf).toStdString(), c.laidOut.pdfPage);
    }
}

TEST_F(Layout, APdfThatCannotBeWrittenFailsWithItsNumber)
{
    Report::Report report =
        fromText(R"T(<report format="talvora-report" title="T"><table name="m"/></report>)T");
    bindByLocation(report, {{"m", rows("select * from members")}});
    // Read outside the try block, so that an error in laying out fails the test instead of being
    // taken for the output error.
    const Report::Document document = report.read();
    try {
        // The folder does not exist, so the file cannot be created.
        document.writePdf(path(QStringLiteral("no/such/folder/x.pdf")));
        ADD_FAILURE() << "written";
    } catch (const talvora::Error& e) {
        EXPECT_EQ(e.code(), Report::OutputFailed);
    }
}

} // namespace
