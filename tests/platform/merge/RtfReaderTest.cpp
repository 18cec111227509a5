// RTF read into a QTextDocument: paragraphs and their formats, runs, a table, a picture, the
// characters written as \'hh and \uN, and headers and footers for the pages.
#include "platform/merge/RtfReader.h"

#include "MergeFixtures.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

// Reads the fixture once and checks the one document throughout. Passages are found by their text
// with find(), whose cursor has the match selected and reports the format of the match's last
// character, so each searched phrase has to lie inside a single run or paragraph.
TEST(RtfReader, ReadsParagraphsRunsTableAndPicture)
{
    const auto doc = Merge::readRtf(mergeFixture("reader.rtf"), QStringLiteral("reader.rtf"));
    QStringList blocks;
    // Walking the blocks from begin() goes through the table's cells as well, row by row, so A1,
    // B1, A2 and B2 stand between the paragraphs. The picture's paragraph holds a single object
    // replacement character.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        blocks.append(b.text());
    EXPECT_EQ(blocks, QStringList({QString::fromUtf8("First paragraph with a bold run and café "
                                                     "costs 5 €."),
                                   "Centred heading",
                                   QStringLiteral("Indented\ttabbed") + QChar::LineSeparator +
                                       "second line",
                                   "A1", "B1", "A2", "B2",
                                   QString(QChar::ObjectReplacementCharacter), "After the break"}))
        << blocks.join('|').toStdString();

    QTextCursor bold = doc->find(QStringLiteral("a bold run"));
    // A phrase that is not found gives a null cursor, whose formats are empty; stopping here tells
    // a missing text from a wrong weight.
    ASSERT_FALSE(bold.isNull());
    EXPECT_EQ(bold.charFormat().fontWeight(), QFont::Bold);
    EXPECT_NE(doc->find(QStringLiteral("First")).charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(doc->find(QStringLiteral("First")).charFormat().fontFamilies().toStringList(),
              QStringList({"Times New Roman"}));

    const QTextCursor heading = doc->find(QStringLiteral("Centred heading"));
    // The mask leaves out the vertical flags, so a value such as AlignHCenter with a vertical flag
    // still compares equal.
    EXPECT_EQ(heading.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(heading.charFormat().fontPointSize(), 16);
    EXPECT_EQ(heading.charFormat().fontFamilies().toStringList(), QStringList({"Arial"}));
    EXPECT_EQ(heading.charFormat().foreground().color(), QColor(192, 0, 0));

    const QTextCursor indented = doc->find(QStringLiteral("Indented"));
    EXPECT_EQ(indented.blockFormat().leftMargin(), 48);
    // Fatal, because the next line indexes the list.
    ASSERT_EQ(indented.blockFormat().tabPositions().size(), 1);
    EXPECT_EQ(indented.blockFormat().tabPositions()[0].position, 192);

    // currentTable() is null when the text was read outside a table, so the pointer is checked
    // before the cells are reached.
    QTextTable* table = doc->find(QStringLiteral("B2")).currentTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    // cellAt() takes the row first and counts from 0: (0, 1) is the second cell of the first row,
    // (1, 0) the first of the second.
    EXPECT_EQ(table->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("B1"));
    EXPECT_EQ(table->cellAt(1, 0).firstCursorPosition().block().text(), QStringLiteral("A2"));
    EXPECT_TRUE(doc->find(QStringLiteral("B2")).charFormat().fontItalic());

    int pictures = 0;
    // A picture is a fragment with an image format inside a block, not a block of its own, so the
    // search goes through the fragments of each block.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                ++pictures;
                const QTextImageFormat picture = it.fragment().charFormat().toImageFormat();
                // The width at which the picture is shown belongs to the format and is apart from
                // its pixels: 40 here, for an image of 4 by 2.
                EXPECT_EQ(picture.width(), 40);
                // The format carries a name, and the pixels are a resource of the document under
                // that name; a picture not registered there gives a null image and fails the size
                // check.
                const QImage image =
                    doc->resource(QTextDocument::ImageResource, QUrl(picture.name()))
                        .value<QImage>();
                EXPECT_EQ(image.size(), QSize(4, 2));
                EXPECT_EQ(image.pixelColor(1, 1), QColor(200, 30, 30));
            }
    EXPECT_EQ(pictures, 1);

    const QTextCursor after = doc->find(QStringLiteral("After the break"));
    // The policy is a set of flags, so the one wanted is picked out with & and not compared as a
    // whole.
    EXPECT_TRUE(after.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_FALSE(doc->toPlainText().contains(QStringLiteral("hidden")));
}

TEST(RtfReader, DecodesCharactersAndHonoursTheSkipCount)
{
    const struct
    {
        // The body alone; the loop wraps it in the document's group.
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"caf\\'e9", QString::fromUtf8("café")},
        {"\\u8364?5", QString::fromUtf8("€5")},
        {"\\'80 \\'93q\\'94", QString::fromUtf8("€ “q”")},
        {"{\\uc2\\u8364\\'80\\'80 x}\\u233?y", QString::fromUtf8("€ xéy")},
        {"\\uc0\\u-10178\\u-8885 ok", QString::fromUtf8("\xF0\x9F\xA5\x8Bok")},
        {"a\\\\b\\{c\\}\\~d", QStringLiteral("a\\b{c}") + QChar(0xA0) + "d"},
        {"x\\bin3 {}\\y", QStringLiteral("xy")},
        {"{\\*\\bkmkstart m}one{\\*\\bkmkend m} {\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}",
         QStringLiteral("one 7")},
    };
    for (const auto& c : cases) {
        const auto doc = Merge::readRtf("{\\rtf1\\ansi " + c.rtf + "}", QStringLiteral("t.rtf"));
        // toRawText() keeps the no-break space that \~ stands for, where toPlainText() would turn
        // it into an ordinary space.
        EXPECT_EQ(doc->toRawText(), c.text) << c.rtf.toStdString();
    }
}

// Reads the same header and footer groups under two section settings, and asks for the part of
// each page in turn.
TEST(RtfReader, HeadersAndFootersAreDocumentsOfTheirOwnForEachPage)
{
    using Merge::RtfPagePart;
    // The second \header is there to be ignored: no case expects its text, so the first group of a
    // kind has to win over a later one.
    const QByteArray parts = "{\\header\\pard Crest\\par}{\\footer\\pard Page foot\\par}"
                             "{\\headerf\\pard Letterhead\\par}{\\footerf\\pard Bank details\\par}"
                             "{\\header\\pard Second header\\par}";
    struct Case
    {
        const char* name;
        // Control words placed before the groups. \titlepg decides whether \headerf and \footerf
        // are used at all; without it page 0 gets the ordinary parts.
        QByteArray section;
        const char* header[2]; // on the first page, on the pages after it; "" for none
        const char* footer[2];
    };
    const Case cases[] = {
        {"no title page: the first of each kind on every page",
         "\\sectd ",
         {"Crest", "Crest"},
         {"Page foot", "Page foot"}},
        {"a title page has its own",
         "\\sectd\\titlepg ",
         {"Letterhead", "Crest"},
         {"Bank details", "Page foot"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = Merge::readRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + c.section +
                                            parts + "\\pard Body\\par}",
                                        QStringLiteral("parts.rtf"));
        EXPECT_EQ(doc->toPlainText(), "Body") << "headers and footers stay out of the body";
        // Pages count from 0. Page 0 is the first, and 1 and 5 show that every later page tested
        // gets the same part, however far on.
        for (int page : {0, 1, 5}) {
            const int which = page == 0 ? 0 : 1;
            const QTextDocument* header = Merge::rtfPagePart(*doc, RtfPagePart::Header, page);
            const QTextDocument* footer = Merge::rtfPagePart(*doc, RtfPagePart::Footer, page);
            // Fatal, since a null part would be dereferenced by the next two checks.
            ASSERT_TRUE(header && footer) << page;
            EXPECT_EQ(header->toPlainText(), c.header[which]) << page;
            EXPECT_EQ(footer->toPlainText(), c.footer[which]) << page;
        }
    }
    const auto plain = Merge::readRtf("{\\rtf1\\ansi\\pard Body\\par}", QStringLiteral("p.rtf"));
    // A document without such groups gives null rather than an empty document, on the first page
    // as on a later one.
    EXPECT_FALSE(Merge::rtfPagePart(*plain, RtfPagePart::Header, 0));
    EXPECT_FALSE(Merge::rtfPagePart(*plain, RtfPagePart::Footer, 3));
}

} // namespace
