// Opening templates: files that are not templates, faults reported with file and line, the
// tables of a report and its sub-reports in order, and a read with a table left unbound.
#include "ReportFixture.h"
#include "platform/report/ReportError.h"
#include "platform/report/Samples.h"

#include <QFile>

namespace {

using TemplateFiles = ReportFixture;

// A failed assertion here returns only from this helper: the test that called it records the
// failure and goes on. The file is closed, and so flushed, when f leaves scope, so a caller can
// open it by name straight after the call.
void write(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Two error codes are told apart. Bytes without the format mark, XML or not, give NotATemplate;
// broken.rpt carries the mark and then ends inside an open detail, so it counts as a template with
// a fault.
TEST_F(TemplateFiles, AFileThatIsNoTemplateFailsWithAnErrorNamingIt)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        int code;
    } cases[] = {
        // An old binary template: a compound document header and zeros.
        {"old.rpt", QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(512, '\0'),
         Report::NotATemplate},
        {"empty.rpt", QByteArray(), Report::NotATemplate},
        {"other.rpt", "<?xml version=\"1.0\"?><html><body/></html>", Report::NotATemplate},
        {"unmarked.rpt", "<report><table name=\"a\"/></report>", Report::NotATemplate},
        {"broken.rpt", "<report format=\"talvora-report\"><table name=\"a\"/><detail height=\"5\">",
         Report::TemplateFault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromUtf8(c.name));
        write(file, c.bytes);
        // Opening must leave by an exception. ADD_FAILURE is not fatal, so the remaining cases
        // still run when one file opens, while an exception of another type would end the whole
        // test as failed.
        try {
            Report::Report::open(file);
            ADD_FAILURE() << "opened";
        } catch (const talvora::Error& e) {
            EXPECT_EQ(e.code(), c.code) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
        }
    }
    // Nothing is written at this path. A file that is absent has its own code, apart from one that
    // is there but is no template.
    try {
        Report::Report::open(path(QStringLiteral("missing.rpt")));
        ADD_FAILURE() << "a missing file opened";
    } catch (const talvora::Error& e) {
        EXPECT_EQ(e.code(), Report::TemplateMissing);
        EXPECT_TRUE(e.message().contains(path(QStringLiteral("missing.rpt"))));
    }
}

TEST_F(TemplateFiles, FaultsOfTheFormatSayWhatAndOnWhichLine)
{
    const struct
    {
        const char* xml;
        const char* says;
    } cases[] = {
        {"<report format=\"talvora-report\">\n<table name=\"a\"/>\n<detail height=\"5\">\n"
         "<field source=\"b.x\"/></detail></report>",
         "reads b.x"},
        {"<report format=\"talvora-report\">\n<table name=\"a\"/>\n<detail height=\"5\">\n"
         "<formula value=\"a.x +\"/></detail></report>",
         "line 4"},
        {"<report format=\"talvora-report\">\n<table name=\"a\"/>\n<detail "
         "height=\"-5\"/></report>",
         "height=\"-5\" is not a length"},
        {"<report format=\"talvora-report\"><table name=\"a\"/><detail><circle/></detail></report>",
         "<circle> is not an element"},
        {"<report format=\"talvora-report\"><detail height=\"5\"/></report>", "has no <table>"},
        {"<report format=\"talvora-report\"><table name=\"a\"/><page paper=\"Napkin\"/></report>",
         "paper=\"Napkin\""},
        {"<report format=\"talvora-report\"><table name=\"a\"/><detail height=\"5\">"
         "<subreport><table name=\"s\"/><link master=\"z.k\" child=\"s.k\"/></subreport>"
         "</detail></report>",
         "which is not a table of its master"},
        {"<report format=\"talvora-report\" rows=\"b\"><table name=\"a\"/></report>", "rows=\"b\""},
        {"<report format=\"talvora-report\"><table name=\"a\"/><detail height=\"1\"/>"
         "<detail height=\"2\"/></report>",
         "<detail> appears twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        try {
            // The template is parsed from memory. The name is only a label for messages, and every
            // fault must carry it although no such file exists.
            Report::TemplateReader::readBytes(c.xml, QStringLiteral("faulty.rpt"));
            ADD_FAILURE() << "read without complaint";
        } catch (const talvora::Error& e) {
            EXPECT_EQ(e.code(), Report::TemplateFault) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says)))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("faulty.rpt")));
        }
    }
}

// Seven tables on three levels: two in the report itself, one each in Heads and Totals, two in
// Members, and one in Gradings, which sits inside the detail of Members. The tables art and
// pictures give no location.
const QByteArray nested = R"T(<report format="talvora-report" title="Families">
  <table name="families" location="Family List"/>
  <table name="art"/>
  <reportHeader height="5">
    <subreport name="Heads"><table name="heads" location="Family Heads"/></subreport>
  </reportHeader>
  <detail height="5">
    <subreport name="Members">
      <table name="members" location="Member List"/>
      <table name="pictures"/>
      <link master="families.k" child="members.family"/>
      <detail height="5">
        <subreport name="Gradings">
          <table name="grades" location="Member Gradings"/>
          <link master="members.k" child="grades.memberk"/>
        </subreport>
      </detail>
    </subreport>
  </detail>
  <reportFooter height="5">
    <subreport name="Totals"><table name="totals" location="Family Totals"/></subreport>
  </reportFooter>
</report>)T";

TEST_F(TemplateFiles, TablesAreListedWithTheirLocationsReportFirstThenSubreportsInBandOrder)
{
    const Report::Report report = fromText(nested);
    // Each entry reads part:table=location. A table without a location answers with its own name,
    // as in art=art. Gradings comes right after Members, which holds it, and before Totals.
    QStringList pairs;
    for (const auto& t : report.tables())
        pairs << t.part->name + u':' + t.name + u'=' + t.location;
    EXPECT_EQ(pairs, (QStringList{"Families:families=Family List", "Families:art=art",
                                  "Heads:heads=Family Heads", "Members:members=Member List",
                                  "Members:pictures=pictures", "Gradings:grades=Member Gradings",
                                  "Totals:totals=Family Totals"}));
    // Only direct sub-reports are returned, so the count is three: Gradings belongs to Members.
    const auto subs = report.root().subreports();
    ASSERT_EQ(subs.size(), 3u);
    EXPECT_EQ(subs[1]->name, QStringLiteral("Members"));
    // Tables of a part are numbered from 1, so table 2 of Members is pictures. The lookup by name
    // ignores case: MEMBERS finds members.
    EXPECT_EQ(subs[1]->table(2).name, QStringLiteral("pictures"));
    EXPECT_EQ(subs[1]->tableIndex(QStringLiteral("MEMBERS")), 1);
}

TEST_F(TemplateFiles, AReadWithATableUnboundOrBoundToNothingFailsNamingTheTable)
{
    // This table has no rows, so no family could ever lead the report down to Gradings. The read
    // must still fail for the unbound table instead of quietly giving an empty report.
    db().execNative(QStringLiteral("create table f (k text)"));
    for (const bool boundToNone : {false, true}) {
        SCOPED_TRACE(boundToNone);
        Report::Report report = fromText(nested);
        // Binding goes through the part that owns the table, with the index the list gives. All
        // but grades are bound, which leaves it as the one table the error can name.
        for (const auto& t : report.tables())
            if (t.name != u"grades")
                t.part->bind(t.index, rows(QStringLiteral("select * from f")));
        // The list counts from 0, and five tables come before grades: two of Families, one of
        // Heads and two of Members. Binding a null source must count as not binding at all.
        if (boundToNone)
            report.tables()[5].part->bind(report.tables()[5].index, nullptr);
        try {
            report.read();
            ADD_FAILURE() << "read";
        } catch (const talvora::Error& e) {
            EXPECT_EQ(e.code(), Report::TableNotBound);
            EXPECT_TRUE(e.message().contains(QStringLiteral("grades")));
            EXPECT_TRUE(e.message().contains(QStringLiteral("Member Gradings")));
        }
    }
}

TEST_F(TemplateFiles, TheShippedSamplesOpenAndInstallWithoutOverwritingAChangedOne)
{
    const QStringList samples = Report::Samples::files();
    // Two of the three are templates. The third is a letter in RTF, which the loop leaves
    // unopened.
    ASSERT_EQ(samples.size(), 3);
    for (const QString& sample : samples) {
        if (sample.endsWith(QLatin1String(".rpt"))) {
            EXPECT_NO_THROW(Report::Report::open(sample)) << sample.toStdString();
        }
    }
    const QString folder = path(QStringLiteral("reports"));
    // The folder has to exist before the write, since opening a file for writing creates no
    // folders.
    QDir().mkpath(folder);
    write(folder + QStringLiteral("/attendance-sheet.rpt"), "mine");
    // The result names only the files that were copied. The attendance sheet is missing from it
    // because a file of that name is already in the folder.
    EXPECT_EQ(
        Report::Samples::installInto(folder),
        (QStringList{QStringLiteral("member-letter.rtf"), QStringLiteral("members-by-art.rpt")}));
    // The returned list alone would not prove that the user's file survived, so its bytes are read
    // back too.
    QFile mine(folder + QStringLiteral("/attendance-sheet.rpt"));
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("mine"));
    EXPECT_NO_THROW(Report::Report::open(folder + QStringLiteral("/members-by-art.rpt")));
}

} // namespace
