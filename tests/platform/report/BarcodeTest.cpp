// Barcodes in reports: the four functions computed by the Barvolt library through its exports,
// a clear failure without the library, the bars drawn for the barcode font read back into the
// same symbols, and a membership card whose barcode, in the preview and in its PDF, reads as
// the member's number.
#include "ReportFixture.h"
#include "platform/base/Error.h"
#include "platform/report/BarcodeFunctions.h"
#include "platform/report/Code128Bars.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSet>

namespace {

using Report::Code128Bars::pattern;

// The symbols of the first barcode crossed by pixel row y: each run of dark or light pixels in
// modules (the start symbol's first bar is two modules wide), six runs a symbol and seven for
// the stop. An empty list when the row crosses no barcode or a run matches no symbol.
QList<int> barsRead(const QImage& image, int y)
{
    // Runs are collected by walking the row and storing a length whenever the colour changes. The
    // run still open at the right edge is never stored, which drops the white margin there; a
    // barcode therefore needs light pixels after its last bar.
    QList<int> runs;
    bool dark = false;
    int length = 0;
    for (int x = 0; x < image.width(); ++x) {
        // Edges may be smoothed into greys when drawn or rendered; splitting at half brightness
        // assigns each such pixel to one side.
        const bool here = qGray(image.pixel(x, y)) < 128;
        if (here == dark) {
            ++length;
            continue;
        }
        // A light run before the first bar is the left margin and not part of a symbol, so it is
        // skipped while the list is still empty.
        if (dark || !runs.isEmpty())
            runs << length;
        dark = here;
        length = 1;
    }
    if (runs.isEmpty())
        return {};
    // The scale comes from the image itself, so the same reader works at each resolution. With a
    // module of 18.18 pixels the first bar is about 36 wide, giving 18; a run of 73 pixels is then
    // 4.06 and rounds to 4.
    const double module = runs.first() / 2.0;
    QString widths;
    for (int run : runs)
        widths += QString::number(qRound(run / module));
    // Turns the pattern table round, from widths to symbol. This needs every pattern to be
    // different, which the table test below makes sure of.
    QHash<QString, int> symbolOfPattern;
    for (int s = 0; s <= Report::Code128Bars::kStop; ++s)
        symbolOfPattern.insert(pattern(s), s);
    QList<int> read;
    for (int at = 0; at + 6 <= widths.size(); at += 6) {
        // The stop is tried first because it takes seven runs where the other symbols take six,
        // and it is the only key with seven digits. Whatever lies to the right of it on the row is
        // ignored.
        if (const QString stop = widths.mid(at, 7); symbolOfPattern.value(stop, -1) == 106) {
            read << 106;
            return read;
        }
        const int symbol = symbolOfPattern.value(widths.mid(at, 6), -1);
        // One unknown group rejects the whole row. That is how rows through ordinary text are told
        // from rows through bars.
        if (symbol < 0)
            return {};
        read << symbol;
    }
    // The runs ended before a stop was seen, so the symbols gathered so far do not count as a
    // barcode.
    return {};
}

QImage barsOf(const QString& text)
{
    QImage image(1600, 40, QImage::Format_RGB32);
    // A new QImage has undefined pixels; without the fill the margins could read as bars.
    image.fill(Qt::white);
    QPainter painter(&image);
    Report::Code128Bars::paint(painter, QRectF(0, 0, image.width(), image.height()), text);
    return image;
}

class Barcodes : public ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        Report::installBarcodes(m_extensions, QStringLiteral(BARVOLT_FILE));
    }
    // A missing function is recorded as a failure and gives a Null value, so the test goes on to
    // its other checks instead of calling through a null pointer.
    QVariant call(const char* function, const QVariant& value)
    {
        const Report::Function* f = m_extensions.function(QString::fromLatin1(function));
        EXPECT_NE(f, nullptr) << function;
        return f ? (*f)({value}) : QVariant();
    }
    static QList<int> codes(const QVariant& text)
    {
        QList<int> out;
        for (const QChar c : text.toString())
            out << c.unicode();
        return out;
    }

    // Belongs to the fixture alone. A report has extensions of its own, so the tests that print a
    // card install the barcodes there again.
    Report::Extensions m_extensions;
};

} // namespace

TEST(Code128Table, EverySymbolIsElevenModulesWithEvenBarsAndNoneRepeats)
{
    QSet<QString> seen;
    for (int s = 0; s <= Report::Code128Bars::kStop; ++s) {
        const QString widths = pattern(s);
        ASSERT_EQ(widths.size(), s == Report::Code128Bars::kStop ? 7 : 6) << s;
        int modules = 0, bars = 0;
        // Widths alternate between bar and space, starting with a bar, so the even positions are
        // the bars. Start B, 211214, adds up to 11 modules, with bars of 2 + 1 + 1 = 4.
        for (int i = 0; i < widths.size(); ++i) {
            modules += widths[i].digitValue();
            if (i % 2 == 0)
                bars += widths[i].digitValue();
        }
        EXPECT_EQ(modules, s == Report::Code128Bars::kStop ? 13 : 11) << s;
        EXPECT_EQ(bars % 2, 0) << s;
        // Two equal patterns would overwrite each other in the reverse table of barsRead(), and
        // one symbol could then never be read.
        EXPECT_FALSE(seen.contains(widths)) << s;
        seen.insert(widths);
    }
}

TEST_F(Barcodes, TheFunctionsGiveTheLibrarysCharactersAndItsRefusals)
{
    // A character is its symbol plus 32: start A is 103 and gives 135, the stop is 106 and gives
    // 138. The check is (103 + 1*33 + 2*34 + 3*35) mod 103 = 309 mod 103 = 0, and symbol 0 is
    // written as 192, not as a space.
    EXPECT_EQ(codes(call("StringToCode128A", QStringLiteral("ABC"))),
              QList<int>({135, 65, 66, 67, 192, 138}));
    // The name is in lower case on purpose, as functions are found in any case. Start B is written
    // as 202 and does not follow the plus 32 rule; the check is 502 mod 103 = 90, hence 122.
    EXPECT_EQ(codes(call("stringtocode128b", QStringLiteral("abc"))),
              QList<int>({202, 97, 98, 99, 122, 138}));
    // Set C packs two digits into a symbol, so an odd count gets a leading zero: 01, 23, 45 become
    // 33, 55, 77. The check is (105 + 1 + 46 + 135) mod 103 = 81, hence 113.
    EXPECT_EQ(codes(call("StringToCode128C", QStringLiteral("12345"))),
              QList<int>({137, 33, 55, 77, 113, 138}));
    // A number given to a text function is written as a formula shows it.
    EXPECT_EQ(call("StringToCode128C", 1234), call("StringToCode128C", QStringLiteral("1234")));
    // Zero still yields one pair, 00, written as 192, so the barcode is never without data.
    EXPECT_EQ(codes(call("NumberToCode128C", 0)), QList<int>({137, 192, 34, 138}));
    EXPECT_TRUE(call("StringToCode128B", QVariant()).isNull());

    const struct
    {
        const char* function;
        QVariant value;
        const char* says;
    } refused[] = {
        {"StringToCode128C", QStringLiteral("12a4"), "Code128C only accepts numeric data"},
        {"NumberToCode128C", -5, "Code128C only accepts numeric data"},
        {"StringToCode128A", QString(300, QLatin1Char('A')), "Code128 data too long"},
        {"NumberToCode128C", QStringLiteral("twelve"), "needs a whole number"},
        {"NumberToCode128C", 12.5, "needs a whole number"},
        {"NumberToCode128C", qQNaN(), "needs a whole number"},
        {"NumberToCode128C", QStringLiteral("nan"), "needs a whole number"},
        {"StringToCode128B", QStringLiteral("Caf\u00e9"),
         "Code128 only accepts characters 0 to 127"},
        {"StringToCode128B", QStringLiteral("\u00a0"), "Code128 only accepts characters 0 to 127"},
        {"StringToCode128A", QStringLiteral("\u03a9"), "\"\u03a9\" cannot be printed in a barcode"},
    };
    for (const auto& r : refused) {
        try {
            call(r.function, r.value);
            ADD_FAILURE() << r.function << " took " << r.value.toString().toStdString();
        } catch (const talvora::Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(r.says))) << e.what();
            // Each refusal must also name the function called, whichever message it carries.
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(r.function))) << e.what();
        }
    }
}

TEST_F(Barcodes, ARefusedValueStopsTheReportNamingTheFormulaBeforeAPageIsMade)
{
    // The first row is valid and the second is not, so the failure arises in the middle of the
    // data and still has to stop the whole read.
    db().execScript(QStringLiteral("create table members (name text);"
                                   "insert into members values ('Ana');"
                                   "insert into members values ('Caf\u00e9');"));
    Report::Report card = fromText(R"T(<report format="talvora-report" title="Card" rows="members">
      <table name="members"/>
      <detail height="20">
        <formula value="StringToCode128B(members.name)" font="Code128" x="0" width="80" height="12"/>
      </detail>
    </report>)T");
    Report::installBarcodes(card.extensions(), QStringLiteral(BARVOLT_FILE));
    bindByLocation(card, {{"members", rows("select * from members")}});
    // The message is expected to hold the formula's text along with the library's reason, so the
    // reader of a report can find the element that failed.
    try {
        card.read();
        FAIL() << "a barcode of a character above 127 was printed";
    } catch (const talvora::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("StringToCode128B(members.name)")))
            << e.what();
        EXPECT_TRUE(
            e.message().contains(QStringLiteral("Code128 only accepts characters 0 to 127")))
            << e.what();
    }
}

TEST_F(Barcodes, WithoutTheLibraryTheFunctionsFailNamingIt)
{
    Report::Extensions missing;
    // Installing stands outside the try on purpose: it has to succeed without the library, and the
    // failure comes only when a function is called. Reports without barcodes thus keep working.
    Report::installBarcodes(missing, path(QStringLiteral("libbarvolt.so")));
    try {
        (*missing.function(QStringLiteral("StringToCode128B")))({QStringLiteral("M1")});
        FAIL() << "a barcode without the library";
    } catch (const talvora::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("libbarvolt.so"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("StringToCode128B"))) << e.what();
    }
}

TEST_F(Barcodes, TheBarsReadBackAsTheSymbolsOfTheText)
{
    const struct
    {
        const char* function;
        QVariant value;
        // Start, data, check and stop. For Hello the check is (104 + 40 + 2*69 + 3*76 + 4*76 +
        // 5*79) mod 103 = 1209 mod 103 = 76, the same symbol as the letter l. The last case begins
        // with a space, symbol 0.
        QList<int> symbols;
    } cases[] = {
        {"StringToCode128A", QStringLiteral("ABC"), {103, 33, 34, 35, 0, 106}},
        {"StringToCode128B", QStringLiteral("Hello"), {104, 40, 69, 76, 76, 79, 76, 106}},
        {"StringToCode128C", QStringLiteral("12345"), {105, 1, 23, 45, 81, 106}},
        {"NumberToCode128C", 7, {105, 7, 9, 106}},
        {"StringToCode128B", QStringLiteral(" '`"), {104, 0, 7, 64, 1, 106}},
    };
    for (const auto& c : cases) {
        const QString text = call(c.function, c.value).toString();
        // The text is decoded once directly and once through the picture, so a failure of the
        // second check alone points to the drawing.
        EXPECT_EQ(Report::Code128Bars::symbols(text), c.symbols) << c.function;
        const QImage bars = barsOf(text);
        EXPECT_EQ(barsRead(bars, 20), c.symbols) << c.function;
        // Ten modules of quiet zone before the start.
        const double module = bars.width() / (11.0 * (c.symbols.size() - 1) + 13 + 20);
        // A symbol is 11 modules, the stop 13, and the quiet zones add 10 on each side. ABC has
        // six symbols, so 55 + 13 + 20 = 88 modules of 18.18 pixels; the bars begin at pixel
        // 181.8. Pixel 172 is still white and pixel 190 is already in the first bar.
        EXPECT_EQ(qGray(bars.pixel(int(9.5 * module), 20)), 255) << c.function;
        EXPECT_LT(qGray(bars.pixel(int(10.5 * module), 20)), 128) << c.function;
    }
}

TEST_F(Barcodes, AMembershipCardPrintsABarcodeOfTheMembersNumber)
{
    db().execScript(QStringLiteral("create table members (number text, name text);"
                                   "insert into members values ('M1042', 'Ana Ito');"));
    Report::Report card = fromText(R"T(<report format="talvora-report" title="Card" rows="members">
      <table name="members"/>
      <detail height="20">
        <field source="members.name" x="0" width="80" height="6"/>
        <formula value="StringToCode128B(members.number)" font="Code128" size="24"
                 x="0" y="8" width="80" height="12"/>
      </detail>
    </report>)T");
    Report::installBarcodes(card.extensions(), QStringLiteral(BARVOLT_FILE));
    bindByLocation(card, {{"members", rows("select * from members")}});
    const Report::Document document = card.read();

    // The data symbols between start B and the check are the member number's characters.
    const auto number = [](const QList<int>& symbols) {
        // M1042 gives eight symbols: start, 45, 17, 16, 20, 18, the check and the stop. The loop
        // runs over positions 1 to 5, and adding 32 turns 45 back into M, which is 77.
        QString text;
        for (int i = 1; i + 2 < symbols.size(); ++i)
            text += QChar(symbols[i] + 32);
        // value() returns 0 for a position outside the list, so a short list is rejected without a
        // range error.
        return symbols.value(0) == 104 && symbols.value(symbols.size() - 1) == 106
                   ? text
                   : QStringLiteral("no barcode");
    };
    const int dpi = 600;
    const QImage preview = document.pageImage(0, dpi);
    QString read;
    // Tries every tenth row until one reads as a barcode. Rows through the name or blank paper
    // give an empty list and are passed over.
    for (int y = 0; y < preview.height() && read.isEmpty(); y += 10)
        if (const QList<int> symbols = barsRead(preview, y); !symbols.isEmpty())
            read = number(symbols);
    EXPECT_EQ(read, QStringLiteral("M1042"));

    const QString pdf = path(QStringLiteral("card.pdf"));
    document.writePdf(pdf);
    QProcess render;
    // A separate program draws the PDF, so the check does not depend on the code that wrote it.
    // With -singlefile the output is card.png, without a page number in its name. The resolution
    // is half that of the preview.
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QString::number(dpi / 2), QStringLiteral("-png"),
                  QStringLiteral("-singlefile"), pdf, path(QStringLiteral("card"))});
    // Also false when pdftoppm could not be started, so the test needs that program on the
    // machine.
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QImage printed(path(QStringLiteral("card.png")));
    ASSERT_FALSE(printed.isNull());
    QString fromPdf;
    for (int y = 0; y < printed.height() && fromPdf.isEmpty(); y += 10)
        if (const QList<int> symbols = barsRead(printed, y); !symbols.isEmpty())
            fromPdf = number(symbols);
    EXPECT_EQ(fromPdf, QStringLiteral("M1042"));
}

TEST_F(Barcodes, EveryReadIsAJobThatEndsHoweverTheReadEnds)
{
    Report::Report report =
        fromText(R"T(<report format="talvora-report" title="Jobs" rows="t"><table name="t"/>
        <detail height="5"/></report>)T");
    // The table stays empty: a read without rows must still count as a job.
    db().execScript(QStringLiteral("create table t (x text);"));
    bindByLocation(report, {{"t", rows("select * from t")}});
    QList<QPair<QChar, quint32>> told;
    report.extensions().setJobHooks(
        [&](quint32 id) {
            told.append({QLatin1Char('s'), id});
        },
        [&](quint32 id) {
            told.append({QLatin1Char('e'), id});
        });
    report.read();
    report.read();
    // The checks below index four entries, so a missing or extra call has to stop the test here.
    ASSERT_EQ(told.size(), 4);
    EXPECT_EQ(told[0].second, told[1].second);
    EXPECT_EQ(told[2].second, told[3].second);
    // The job number belongs to one read and not to the report, since both reads come from the
    // same object.
    EXPECT_NE(told[0].second, told[2].second);
    EXPECT_EQ(QString(told[0].first) + told[1].first + told[2].first + told[3].first,
              QStringLiteral("sese"));

    Report::Report failing = fromText(
        R"T(<report format="talvora-report" title="Fails" rows="t"><table name="t"/>
        <detail height="5"/></report>)T");
    told.clear();
    failing.extensions().setJobHooks(
        [&](quint32 id) {
            told.append({QLatin1Char('s'), id});
        },
        [&](quint32 id) {
            told.append({QLatin1Char('e'), id});
        });
    EXPECT_THROW(failing.read(), talvora::Error); // its table is bound to no rows
    // The failed read still reports both its start and its end; a listener that holds something
    // for the length of a job would otherwise never let it go.
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[1].first, QLatin1Char('e'));
}
