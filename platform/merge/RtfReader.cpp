/*
 * Turns a parsed RTF tree into a QTextDocument. The reader walks the groups from the outside in,
 * each on its own copy of the formatting state, while fonts, colours, the cursor and the table
 * being built are shared by the whole walk. Outside tables, paragraph ends and page breaks are
 * only noted, and enterContent carries them out when the next content arrives, so it has to run
 * before anything is inserted. Headers and footers become named child documents of the result,
 * which rtfPagePart finds again by name.
 */
#include "platform/merge/RtfReader.h"

#include "platform/merge/RtfTree.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QUrl>

namespace Merge {

namespace {

// Twips (1/1440 inch) to the document's pixels (1/96 inch).
qreal rtfReaderPixels(int twips)
{
    // 1440 / 96 = 15 twips a pixel, so a margin of 720 twips is 48 pixels.
    return twips / 15.0;
}

// Control words that stand for one character.
char16_t rtfReaderNamedCharacter(const QByteArray& word)
{
    static const QHash<QByteArray, char16_t> characters = {
        {"emdash", 0x2014}, {"endash", 0x2013},    {"bullet", 0x2022},   {"lquote", 0x2018},
        {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D}};
    // 0 for any other word, which readWord takes as "not a character".
    return characters.value(word, 0);
}

// The page parts a reader keeps, by their RTF destination: the name of the document each
// becomes. Those of left and right pages are not kept.
QString rtfReaderPagePart(const QByteArray& destination)
{
    static const QHash<QByteArray, QString> parts = {{"header", QStringLiteral("header")},
                                                     {"headerf", QStringLiteral("headerFirst")},
                                                     {"footer", QStringLiteral("footer")},
                                                     {"footerf", QStringLiteral("footerFirst")}};
    // An empty name tells readChildGroup that the group is no page part.
    return parts.value(destination);
}

// Set on the document when \titlepg is met and read back by rtfPagePart, so both must use this one
// name.
const char* const TitlePageProperty = "rtfTitlePage";

// The formatting a brace saves and restores: readChildGroup hands each nested group a copy, so
// what changes inside is gone after its closing brace.
struct RtfReaderState
{
    QTextCharFormat chars;
    QTextBlockFormat block;
    QList<QTextOption::Tab> tabs;
    // Holds for the next tab stop only; \tx sets it back to a left tab.
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    bool inTable = false;
    int skipCount = 1;
};

// Builds one document and is used once, since read() gives the document away. Each header or
// footer gets a reader of its own over the same tree.
class RtfDocumentReader
{
public:
    explicit RtfDocumentReader(const RtfTree& tree)
        : m_tree(tree), m_document(std::make_unique<QTextDocument>()), m_cursor(m_document.get())
    {}

    std::unique_ptr<QTextDocument> read()
    {
        RtfReaderState state;
        state.chars.setFontPointSize(12);
        // The outermost group works on this state itself, not on a copy, so the last paragraph's
        // format is still here afterwards.
        readGroup(m_tree.document(), state);
        // Text after the last \par has had no paragraph mark to format its block. A pending block
        // means the last one is formatted already, and in a table the cursor stands in a cell.
        if (!m_table && !m_blockPending)
            blockFormatOf(state);
        return std::move(m_document);
    }

private:
    void readGroup(const RtfNode& group, RtfReaderState& state)
    {
        int skipping = 0;
        for (const RtfNode& child : group.children) {
            if (child.group) {
                // A brace ends the fallback, even when fewer characters than announced have gone
                // by.
                skipping = 0;
                readChildGroup(child, state);
                continue;
            }
            const RtfToken& t = m_tree.token(child);
            if (t.kind == RtfToken::Text) {
                QString text;
                for (char c : t.text) {
                    if (skipping > 0)
                        --skipping;
                    else
                        text.append(m_tree.character(uchar(c)));
                }
                insertText(text, state);
                continue;
            }
            // A hex character, a symbol or a whole control word counts as one fallback character.
            if (skipping > 0) {
                --skipping;
                continue;
            }
            if (t.kind == RtfToken::Hex)
                insertText(QString(m_tree.character(uchar(t.parameter))), state);
            else if (t.kind == RtfToken::Symbol)
                readSymbol(t.parameter, state);
            else if (t.kind == RtfToken::Word)
                skipping = readWord(t, state);
        }
    }

    void readChildGroup(const RtfNode& group, const RtfReaderState& outer)
    {
        const QByteArray destination = m_tree.destination(group);
        if (destination == "fonttbl") {
            readFontTable(group);
            return;
        }
        if (destination == "colortbl") {
            readColourTable(group);
            return;
        }
        if (destination == "pict") {
            readPicture(group, outer);
            return;
        }
        if (const QString part = rtfReaderPagePart(destination); !part.isEmpty()) {
            readPagePart(group, outer, part);
            return;
        }
        // Not text of the letter. Of a field, the instruction is dropped here, while its result is
        // not listed and so is read like any other group.
        static const QList<QByteArray> skipped = {"stylesheet", "info",    "footerl",    "footerr",
                                                  "headerl",    "headerr", "footnote",   "fldinst",
                                                  "filetbl",    "revtbl",  "nonshppict", "object"};
        if (skipped.contains(destination))
            return;
        // \*\shppict holds a picture in a form this reader knows, \nonshppict the same picture
        // for readers that do not.
        if (m_tree.optional(group) && destination != "shppict")
            return;
        // Copied so that the group's changes do not reach the text after it.
        RtfReaderState inner = outer;
        readGroup(group, inner);
    }

    // The first of each kind of header and footer, a document of its own that the printer puts
    // at the top or the foot of the pages; it takes the fonts and colours of the document.
    void readPagePart(const RtfNode& group, const RtfReaderState& outer, const QString& name)
    {
        if (m_document->findChild<QTextDocument*>(name, Qt::FindDirectChildrenOnly))
            return;
        // A separate reader has its own cursor, table and pending marks, so a header in the middle
        // of a paragraph leaves the body's position alone.
        RtfDocumentReader part(m_tree);
        part.m_fonts = m_fonts;
        part.m_colours = m_colours;
        part.m_defaultFont = m_defaultFont;
        part.m_document->setDefaultFont(m_document->defaultFont());
        RtfReaderState inner = outer;
        part.readGroup(group, inner);
        // Let go by the unique_ptr before it gets a parent: from then on the body document owns
        // and deletes it.
        QTextDocument* document = part.m_document.release();
        document->setParent(m_document.get());
        document->setObjectName(name);
    }

    void readSymbol(int symbol, RtfReaderState& state)
    {
        switch (symbol) {
        case '\\':
        case '{':
        case '}':
            insertText(QString(QChar(symbol)), state);
            break;
        case '~':
            insertText(QString(QChar(0xA0)), state);
            break;
        case '_':
            insertText(QString(QChar(0x2011)), state);
            break;
        // A backslash at the end of a source line means the same as \par.
        case '\n':
        case '\r':
            paragraph(state);
            break;
        default:
            break;
        }
    }

    // Answers how many characters after it to pass over (\uN's fallback).
    int readWord(const RtfToken& t, RtfReaderState& state)
    {
        const QByteArray& w = t.name;
        const int n = t.parameter;
        // A bare "\b" and "\b1" switch on, "\b0" switches off.
        const bool on = !t.hasParameter || n != 0;
        QTextCharFormat& c = state.chars;
        QTextBlockFormat& b = state.block;
        if (w == "par") {
            paragraph(state);
        } else if (w == "line") {
            insertText(QString(QChar::LineSeparator), state);
        } else if (w == "tab") {
            insertText(QStringLiteral("\t"), state);
        } else if (w == "page") {
            pageBreak(state);
        } else if (w == "sect") {
            paragraph(state);
            m_pageBreakPending = true;
        } else if (w == "titlepg") {
            m_document->setProperty(TitlePageProperty, true);
        } else if (w == "u" && t.hasParameter) {
            insertText(QString(QChar(char16_t(n < 0 ? n + 65536 : n))), state);
            return state.skipCount;
        } else if (w == "uc" && t.hasParameter) {
            state.skipCount = qMax(0, n);
        } else if (w == "deff" && t.hasParameter) {
            m_defaultFont = n;
        } else if (w == "plain") {
            // Back to 12 points and the default font, dropping colours and underlines too; the
            // family is set only if the font table has named it.
            c = QTextCharFormat();
            c.setFontPointSize(12);
            if (m_fonts.contains(m_defaultFont))
                c.setFontFamilies({m_fonts.value(m_defaultFont)});
        } else if (w == "b") {
            c.setFontWeight(on ? QFont::Bold : QFont::Normal);
        } else if (w == "i") {
            c.setFontItalic(on);
        } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "ulth" ||
                   w == "uldash") {
            c.setFontUnderline(on);
        } else if (w == "ulnone") {
            c.setFontUnderline(false);
        } else if (w == "strike" || w == "striked") {
            c.setFontStrikeOut(on);
        } else if (w == "fs" && t.hasParameter && n > 0) {
            c.setFontPointSize(n / 2.0);
        } else if (w == "f" && t.hasParameter) {
            if (m_fonts.contains(n))
                c.setFontFamilies({m_fonts.value(n)});
        } else if (w == "cf" && t.hasParameter) {
            // Number 0, a number beyond the table and an entry without components all mean the
            // automatic colour, so the colour is cleared.
            if (n > 0 && n < m_colours.size() && m_colours[n].isValid())
                c.setForeground(m_colours[n]);
            else
                c.clearForeground();
        } else if ((w == "cb" || w == "highlight" || w == "chcbpat") && t.hasParameter) {
            if (n > 0 && n < m_colours.size() && m_colours[n].isValid())
                c.setBackground(m_colours[n]);
            else
                c.clearBackground();
        } else if (w == "super") {
            c.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        } else if (w == "sub") {
            c.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        } else if (w == "nosupersub") {
            c.setVerticalAlignment(QTextCharFormat::AlignNormal);
        } else if (w == "pard") {
            // Also leaves table mode: a paragraph after \pard is in a table only if it says \intbl
            // again.
            b = QTextBlockFormat();
            state.tabs.clear();
            state.inTable = false;
        } else if (w == "ql") {
            b.setAlignment(Qt::AlignLeft);
        } else if (w == "qc") {
            b.setAlignment(Qt::AlignHCenter);
        } else if (w == "qr") {
            b.setAlignment(Qt::AlignRight);
        } else if (w == "qj") {
            b.setAlignment(Qt::AlignJustify);
        } else if (w == "li" || w == "lin") {
            b.setLeftMargin(rtfReaderPixels(n));
        } else if (w == "ri" || w == "rin") {
            b.setRightMargin(rtfReaderPixels(n));
        } else if (w == "fi") {
            b.setTextIndent(rtfReaderPixels(n));
        } else if (w == "sb") {
            b.setTopMargin(rtfReaderPixels(n));
        } else if (w == "sa") {
            b.setBottomMargin(rtfReaderPixels(n));
        } else if (w == "tqr") {
            state.nextTabType = QTextOption::RightTab;
        } else if (w == "tqc") {
            state.nextTabType = QTextOption::CenterTab;
        } else if (w == "tqdec") {
            state.nextTabType = QTextOption::DelimiterTab;
        } else if ((w == "tx" || w == "tb") && t.hasParameter) {
            // A decimal tab lines numbers up on the point; the other kinds need no delimiter.
            state.tabs.append(QTextOption::Tab(
                rtfReaderPixels(n), state.nextTabType,
                state.nextTabType == QTextOption::DelimiterTab ? QLatin1Char('.') : QChar()));
            state.nextTabType = QTextOption::LeftTab;
        } else if (w == "trowd") {
            // Starts a new row definition; the \cellx and border words after it fill it again.
            m_cellEdges.clear();
            m_rowBorders = false;
        } else if (w == "cellx" && t.hasParameter) {
            m_cellEdges.append(n);
        } else if (w.startsWith("clbrdr") || w.startsWith("trbrdr")) {
            m_rowBorders = true;
        } else if (w == "intbl") {
            state.inTable = true;
        } else if (w == "cell") {
            endCell(state);
        } else if (w == "row") {
            // Only noted: the next row is added when content for it comes, so a table does not end
            // in an empty row.
            m_rowEnded = true;
        } else if (const char16_t named = rtfReaderNamedCharacter(w)) {
            insertText(QString(QChar(named)), state);
        }
        // Words not known here change nothing and skip nothing.
        return 0;
    }

    void readFontTable(const RtfNode& group)
    {
        // -1 until the first \fN, so a name before any number is not stored.
        int number = -1;
        QString name;
        // Takes itself as an argument because a lambda cannot call itself by name. Entries may
        // stand in groups of their own or directly in the table, and number and name carry over
        // between the levels.
        auto readEntry = [&](const RtfNode& entry, auto& self) -> void {
            for (const RtfNode& child : entry.children) {
                if (child.group) {
                    // Leaves out extras such as \*\falt, whose alternative name would otherwise be
                    // joined to the font's own.
                    if (!m_tree.optional(child))
                        self(child, self);
                    continue;
                }
                const RtfToken& t = m_tree.token(child);
                if (t.kind == RtfToken::Word && t.name == "f" && t.hasParameter) {
                    number = t.parameter;
                    name.clear();
                } else if (t.kind == RtfToken::Text || t.kind == RtfToken::Hex) {
                    const QByteArray text =
                        t.kind == RtfToken::Text ? t.text : QByteArray(1, char(t.parameter));
                    for (char ch : text) {
                        // The semicolon closes an entry: "{\f0 Arial;}" stores "Arial" as font 0.
                        if (ch == ';') {
                            if (number >= 0)
                                m_fonts.insert(number, name.trimmed());
                            name.clear();
                        } else {
                            name.append(m_tree.character(uchar(ch)));
                        }
                    }
                }
            }
        };
        readEntry(group, readEntry);
        // Looks up the number \deff gave, or 0, so a \deff has to come before the font table to
        // count here.
        if (m_fonts.contains(m_defaultFont))
            m_document->setDefaultFont(QFont(m_fonts.value(m_defaultFont), 12));
    }

    void readColourTable(const RtfNode& group)
    {
        // -1 means "not given", which tells an entry with no components from black.
        int red = -1, green = -1, blue = -1;
        for (const RtfNode& child : group.children) {
            if (child.group)
                continue;
            const RtfToken& t = m_tree.token(child);
            if (t.kind == RtfToken::Word && t.name == "red")
                red = t.parameter;
            else if (t.kind == RtfToken::Word && t.name == "green")
                green = t.parameter;
            else if (t.kind == RtfToken::Word && t.name == "blue")
                blue = t.parameter;
            else if (t.kind == RtfToken::Text) {
                for (char ch : t.text) {
                    if (ch != ';')
                        continue;
                    // Every semicolon adds an entry, even an empty one, so that positions match
                    // the numbers of \cf. ";\red255\green0\blue0;" gives an invalid colour as 0
                    // and red as 1.
                    m_colours.append(red < 0 && green < 0 && blue < 0
                                         ? QColor()
                                         : QColor(qMax(red, 0), qMax(green, 0), qMax(blue, 0)));
                    red = green = blue = -1;
                }
            }
        }
    }

    void readPicture(const RtfNode& group, const RtfReaderState& state)
    {
        QByteArray format;
        // Sizes are in twips, scales in percent.
        int width = 0, height = 0, scaleX = 100, scaleY = 100;
        QByteArray hex, binary;
        for (const RtfNode& child : group.children) {
            if (child.group)
                continue;
            const RtfToken& t = m_tree.token(child);
            if (t.kind == RtfToken::Word) {
                if (t.name == "pngblip")
                    format = "PNG";
                else if (t.name == "jpegblip")
                    format = "JPG";
                else if (t.name == "picwgoal")
                    width = t.parameter;
                else if (t.name == "pichgoal")
                    height = t.parameter;
                else if (t.name == "picscalex")
                    scaleX = t.parameter;
                else if (t.name == "picscaley")
                    scaleY = t.parameter;
            } else if (t.kind == RtfToken::Text) {
                hex.append(t.text);
            } else if (t.kind == RtfToken::Binary) {
                binary.append(t.text);
            }
        }
        // Only PNG and JPEG are shown; a picture in another format leaves no trace in the text.
        if (format.isEmpty())
            return;
        // Picture bytes come raw after \bin or as hex digits; fromHex passes over characters that
        // are not digits, such as line ends.
        const QByteArray data = binary.isEmpty() ? QByteArray::fromHex(hex) : binary;
        QImage image;
        if (!image.loadFromData(data, format.constData()))
            return;
        // The counter gives each picture its own resource name; a repeated name would replace the
        // earlier image.
        const QString name = QStringLiteral("rtf-picture-%1").arg(++m_pictures);
        m_document->addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat picture;
        picture.setName(name);
        // A goal of 1440 twips at 50 percent gives 96 * 50 / 100 = 48 pixels. Without a goal the
        // image's own size in pixels is used and the scale is ignored.
        picture.setWidth(width > 0 ? rtfReaderPixels(width) * scaleX / 100.0 : image.width());
        picture.setHeight(height > 0 ? rtfReaderPixels(height) * scaleY / 100.0 : image.height());
        enterContent(state);
        m_cursor.insertImage(picture);
    }

    // Before any content: into the right table cell, or out of a table that has ended.
    void enterContent(const RtfReaderState& state)
    {
        if (!state.inTable) {
            if (m_table) {
                // The block after a table is there already.
                m_cursor = m_table->lastCursorPosition();
                m_cursor.movePosition(QTextCursor::NextBlock);
                m_table = nullptr;
                m_blockPending = false;
            } else if (m_blockPending) {
                // Starts with a plain block format; the paragraph's own is set at its end by
                // blockFormatOf, as RTF settles it only at the mark.
                m_cursor.insertBlock(QTextBlockFormat(), state.chars);
                m_blockPending = false;
            }
            // Comes after the cursor has moved, or the break would land on the paragraph before.
            applyPendingBreak();
            return;
        }
        if (!m_table) {
            QTextTableFormat format;
            format.setBorder(m_rowBorders ? 1 : 0);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setCellPadding(3);
            format.setCellSpacing(0);
            QList<QTextLength> widths;
            int left = 0;
            // \cellx gives right edges measured from the row's start, and the widths are their
            // differences: edges 1440 and 4320 make columns of 96 and 192 pixels.
            for (int edge : m_cellEdges) {
                widths.append(QTextLength(QTextLength::FixedLength, rtfReaderPixels(edge - left)));
                left = edge;
            }
            format.setColumnWidthConstraints(widths);
            // A table starts a block of its own: the one a paragraph mark left pending is not
            // needed.
            m_blockPending = false;
            applyPendingBreak();
            // At least one column, for a row that defines no cell edges.
            m_table = m_cursor.insertTable(1, qMax<int>(1, m_cellEdges.size()), format);
            m_row = 0;
            m_column = 0;
            m_rowEnded = false;
        } else if (m_rowEnded) {
            m_table->appendRows(1);
            ++m_row;
            m_column = 0;
            m_rowEnded = false;
        } else if (!m_inCell) {
            // A row with more cells than the table has columns widens the table.
            if (m_column >= m_table->columns())
                m_table->appendColumns(1);
        } else {
            // The cell is open already, so the cursor stays behind its last content.
            return;
        }
        m_cursor = m_table->cellAt(m_row, m_column).firstCursorPosition();
        m_inCell = true;
    }

    void endCell(const RtfReaderState& state)
    {
        // Opens the cell even if nothing was put in it, so that an empty cell still takes its
        // column.
        enterContent(state);
        // Without \intbl there is no table at this point, and the cell mark has no effect.
        if (m_table) {
            m_cursor.setBlockFormat(state.block);
            ++m_column;
            m_inCell = false;
        }
    }

    void applyPendingBreak()
    {
        if (!m_pageBreakPending)
            return;
        // Starts from the block's present format so that setting the break keeps its other
        // properties.
        QTextBlockFormat format = m_cursor.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        m_cursor.setBlockFormat(format);
        m_pageBreakPending = false;
    }

    void insertText(const QString& text, const RtfReaderState& state)
    {
        // Returns before enterContent, so a run that is empty, or wholly dropped as fallback,
        // opens no block or cell.
        if (text.isEmpty())
            return;
        enterContent(state);
        m_cursor.insertText(text, state.chars);
    }

    void blockFormatOf(const RtfReaderState& state)
    {
        QTextBlockFormat format = state.block;
        if (!state.tabs.isEmpty())
            format.setTabPositions(state.tabs);
        // The state knows nothing of a break set on the block by applyPendingBreak, and replacing
        // the format would lose it.
        if (m_cursor.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        m_cursor.setBlockFormat(format);
    }

    // The next block is made when something goes into it, so that the document does not end
    // in an empty paragraph and a table does not follow one.
    void paragraph(const RtfReaderState& state)
    {
        // Outside a table this first makes a block that is still pending, so two \par in a row
        // leave an empty paragraph between them.
        enterContent(state);
        blockFormatOf(state);
        m_blockPending = true;
    }

    void pageBreak(const RtfReaderState& state)
    {
        // A block with text is ended with its own format first; an empty one can take the break
        // itself.
        if (!m_blockPending && !m_cursor.block().text().isEmpty())
            paragraph(state);
        m_pageBreakPending = true;
    }

    const RtfTree& m_tree;
    // Must stay declared before m_cursor, which is constructed on it.
    std::unique_ptr<QTextDocument> m_document;
    QTextCursor m_cursor;
    QHash<int, QString> m_fonts;
    QList<QColor> m_colours;
    int m_defaultFont = 0;
    int m_pictures = 0;
    bool m_pageBreakPending = false;
    // A paragraph has ended, but the block after it does not exist yet.
    bool m_blockPending = false;
    // Right cell edges in twips. They set the column widths when a table is made; those of later
    // rows do not change them.
    QList<int> m_cellEdges;
    bool m_rowBorders = false;
    // The table being filled, owned by the document; null outside a table.
    QTextTable* m_table = nullptr;
    int m_row = 0;
    int m_column = 0;
    // The cell at m_row and m_column has been entered and its \cell has not come yet.
    bool m_inCell = false;
    bool m_rowEnded = false;
};

} // namespace

std::unique_ptr<QTextDocument> readRtf(const QByteArray& bytes, const QString& origin)
{
    // The tree has to live only through this call; the document keeps no reference to it.
    const RtfTree tree(bytes, origin);
    return readRtf(tree);
}

std::unique_ptr<QTextDocument> readRtf(const RtfTree& tree)
{
    return RtfDocumentReader(tree).read();
}

QTextDocument* rtfPagePart(const QTextDocument& document, RtfPagePart part, int page)
{
    const bool header = part == RtfPagePart::Header;
    const bool titlePage = document.property(TitlePageProperty).toBool();
    const QString name = header ? QStringLiteral("header") : QStringLiteral("footer");
    // Pages count from 0. With \titlepg the first page looks for "headerFirst" or "footerFirst"
    // and gets null when there is none; it does not fall back on the part of the other pages.
    return document.findChild<QTextDocument*>(
        titlePage && page == 0 ? name + QStringLiteral("First") : name, Qt::FindDirectChildrenOnly);
}

} // namespace Merge
