// A member list of the large school rendered to PDF: the extract read, the template opened and
// bound, the pages laid out with a group header per art, and every page written through
// QPdfWriter with progress reported page by page. One member in 50 has a photo.
#include "bench/support/SchoolCache.h"
#include "bench/support/WindowBenchMain.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/report/Report.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

// The body is 180 wide: A4's 210 mm less the two 15 mm margins. Whatever is placed must keep x
// plus width within that, as the Suburb field does with 145 + 35. The group and the detail read
// the columns under the alias members, so the query bound to it has to supply each named column,
// including the computed art.
const QByteArray kTemplate =
    R"T(<report format="talvora-report" title="Member List" rows="members" font="DejaVu Sans" size="9">
  <page paper="A4" left="15" top="15" right="15" bottom="15"/>
  <table name="members" location="Member List"/>
  <pageHeader height="12">
    <text x="0" y="0" width="120" height="8" size="14" bold="true">Member List</text>
    <formula value="Format(Today, &quot;Short Date&quot;)" x="120" y="0" width="60" height="6" align="right"/>
    <line x="0" y="10" width="180" height="0"/>
  </pageHeader>
  <group by="members.art">
    <header height="10" keepTogether="true">
      <formula value="&quot;Art: &quot; &amp; members.art" x="0" y="2" width="180" height="7" size="12" bold="true"/>
    </header>
    <footer height="8">
      <formula value="&quot;Members: &quot; &amp; Count()" x="0" y="1" width="180" height="6" bold="true"/>
    </footer>
  </group>
  <detail height="7">
    <image source="members.Picture" x="0" y="0.5" width="6" height="6"/>
    <field source="members.[Membership Number]" x="8" y="0.5" width="25" height="6"/>
    <formula value="members.Surname &amp; &quot;, &quot; &amp; members.[Given Names]" x="35" y="0.5" width="80" height="6"/>
    <field source="members.DOB" format="Short Date" x="118" y="0.5" width="25" height="6"/>
    <field source="members.Suburb" x="145" y="0.5" width="35" height="6"/>
  </detail>
  <pageFooter height="8">
    <formula value="&quot;Page &quot; &amp; PageNumber &amp; &quot; of &quot; &amp; PageCount" x="0" y="2" width="180" height="6" align="center"/>
  </pageFooter>
</report>)T";

// The seed shifts all three colour channels, so pictures differ from one member to the next
// instead of repeating one image. At x 10, y 20, seed 0 gives red 20, green 20, blue 30, and seed
// 1 gives 21, 23, 31.
QByteArray photo(int seed)
{
    QImage image(120, 150, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(
                x, y, qRgb((x * 2 + seed) % 256, (y + seed * 3) % 256, ((x ^ y) + seed) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// Holds the database and the PDF in one temporary folder, which QTemporaryDir removes with its
// contents when this object is destroyed.
class School
{
public:
    School()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        const QString file = m_dir.filePath(QStringLiteral("school.kvd"));
        SchoolCache::write(file, LargeSchoolSize::forMembers(5000), 105);
        connection.open(file);
        // The generator writes no photos: one member in 50 gets one.
        auto ids =
            connection.openNative(QStringLiteral("select id from Members where id % 50 = 0"));
        // One transaction around all the updates, so that each photo does not pay for a commit of
        // its own.
        connection.beginTrans();
        // The seed is the running number of the photo, not the member's id: ids 50, 100 and 150
        // get seeds 0, 1 and 2.
        for (int n = 0; !ids->eof(); ids->moveNext(), ++n)
            connection.execNative(QStringLiteral("update Members set Picture = ? where id = ?"),
                                  {photo(n), ids->value(0)});
        connection.commitTrans();
        pdf = m_dir.filePath(QStringLiteral("members.pdf"));
    }
    Db::Connection connection;
    QString pdf;

private:
    QTemporaryDir m_dir;
};

School& school()
{
    // Built at the first call and shared by the runs of every size. If the constructor throws, the
    // next call tries again.
    static School instance;
    return instance;
}

// state.range(0) members, each with the name of the first art they train in.
void BM_MemberListToPdf(benchmark::State& state)
{
    // Fetched before the timed loop, so writing the school and its photos is not part of the
    // figure.
    School& s = school();
    int pages = 0, progressCalls = 0;
    for (auto _ : state) {
        // The subquery yields one art per member, so a member training in several arts is still
        // one row; one with none has a null art. The limit applies after sorting by name.
        const std::shared_ptr<Db::Recordset> members(
            s.connection
                .openNative(
                    QStringLiteral(
                        "select m.*, (select a.name from [student art] sa join art a on "
                        "a.k = sa.artk where sa.memberk = m.k order by sa.rowid limit 1) "
                        "as art from Members m order by m.Surname, m.[Given Names] limit ?"),
                    {qint64(state.range(0))})
                .release());
        // Parsed anew in every iteration, so reading the template counts towards the time.
        Report::Report report(
            Report::TemplateReader::readBytes(kTemplate, QStringLiteral("bench.rpt")));
        report.root().bind(1, members);
        const Report::Document document = report.read();
        // Reset for each document; otherwise three iterations would compare three documents' calls
        // with one document's pages.
        progressCalls = 0;
        document.writePdf(s.pdf, [&progressCalls](int, int) { ++progressCalls; });
        pages = document.pageCount();
    }
    // Both numbers come from the last iteration, so only that document is checked.
    if (progressCalls != pages)
        state.SkipWithError("progress was not reported for every page");
    state.counters["pages"] = pages;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The school is written for 5,000 members: a larger argument would find no more rows, yet the item
// rate would still count them.
BENCHMARK(BM_MemberListToPdf)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv);
}
