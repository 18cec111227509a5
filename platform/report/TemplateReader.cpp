// The template reader: one pass over the XML, every fault reported with the file and line.
#include "platform/report/TemplateReader.h"

#include "platform/base/NestingDepth.h"
#include "platform/report/ReportError.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace Report {

namespace {

// Walks the XML once with a single cursor, m_xml, that all the methods share. Each method that
// reads an element starts on its start tag and leaves on its end tag, which is what lets the
// readNextStartElement loops go on to the next sibling. Attributes belong to the start tag alone,
// so they must be fetched before the cursor moves into the children. An object serves for one
// read().
class XmlTemplateReader
{
public:
    XmlTemplateReader(const QByteArray& bytes, const QString& origin)
        : m_xml(bytes), m_origin(origin)
    {}

    Template read()
    {
        // Passes over the XML declaration, comments and the like. Bytes that are not XML end the
        // loop through the reader's error state and are refused below as no template.
        while (!m_xml.atEnd() && !m_xml.isStartElement())
            m_xml.readNext();
        if (m_xml.hasError() || !m_xml.isStartElement() || m_xml.name() != u"report" ||
            m_xml.attributes().value(QStringLiteral("format")) != QStringLiteral("talvora-report"))
            throw talvora::Error(
                QStringLiteral("%1 is not a report template this program can open: it must be a "
                               "text file beginning with <report format=\"talvora-report\">. "
                               "Templates made by other report programs must be written again.")
                    .arg(m_origin),
                NotATemplate);
        Template result;
        result.root = std::make_shared<ReportPart>();
        readPart(*result.root, &result.page);
        // Malformed XML makes readNextStartElement return false, which looks to the loops like the
        // end of an element. They therefore finish quietly, and the error comes to light here
        // unless a rule checked on the way has already raised.
        if (m_xml.hasError())
            fault(m_xml.errorString());
        std::vector<const ReportPart*> outer;
        // Runs only once the whole tree is read, because a table may be declared after the bands
        // whose formulas use it.
        check(*result.root, outer);
        return result;
    }

private:
    // Never returns, and callers count on that by carrying on without a return of their own. The
    // line reported is where the cursor stands now, so it suits faults found while reading and not
    // those found afterwards.
    [[noreturn]] void fault(const QString& what) const
    {
        throw talvora::Error(QStringLiteral("The report template %1 has a fault at line %2: %3")
                                 .arg(m_origin)
                                 .arg(m_xml.lineNumber())
                                 .arg(what),
                             TemplateFault);
    }

    // A missing attribute and an empty one both give an empty string; where the difference
    // matters, callers ask has() first.
    QString attr(const char* name) const
    {
        return m_xml.attributes().value(QLatin1String(name)).toString();
    }
    bool has(const char* name) const
    {
        return m_xml.attributes().hasAttribute(QLatin1String(name));
    }

    // The fallback covers only a missing attribute. One that is present but empty, not numeric or
    // below zero is a fault, so height="" is refused while no height at all gives 0.
    double number(const char* name, double fallback = 0) const
    {
        if (!has(name))
            return fallback;
        bool ok = false;
        const double value = attr(name).toDouble(&ok);
        if (!ok || value < 0)
            fault(QStringLiteral("%1=\"%2\" is not a length in millimetres")
                      .arg(QLatin1String(name), attr(name)));
        return value;
    }
    // Lines may run up or left, so their extent may be negative.
    double signedNumber(const char* name) const
    {
        // Starts as true so that a missing attribute passes as 0; only a value that was there and
        // failed to convert is a fault.
        bool ok = true;
        const double value = has(name) ? attr(name).toDouble(&ok) : 0;
        if (!ok)
            fault(QStringLiteral("%1=\"%2\" is not a number").arg(QLatin1String(name), attr(name)));
        return value;
    }
    bool flag(const char* name) const
    {
        // Lower-cased first, so "Yes" and "TRUE" count too. Missing or empty means false; anything
        // else, "1" included, is a fault.
        const QString value = attr(name).toLower();
        if (value.isEmpty() || value == u"false" || value == u"no")
            return false;
        if (value == u"true" || value == u"yes")
            return true;
        fault(QStringLiteral("%1=\"%2\" must be true or false").arg(QLatin1String(name), value));
    }

    Expression formula(const QString& text) const
    {
        // Turns the parser's own error into a TemplateFault that carries the file and line,
        // keeping its description.
        try {
            return Expression::parse(text);
        } catch (const talvora::Error& e) {
            fault(e.message());
        }
    }

    void readPage(PageSetup& page)
    {
        // Without the attribute the paper that PageSetup starts with stays.
        if (has("paper")) {
            const QString paper = attr("paper");
            page.paper = QPageSize::A4;
            bool found = false;
            // The last id is a valid size too, hence <=. Qt's short key and its readable name are
            // both accepted in any case, so "a4" finds A4; the first match wins.
            for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
                const auto sizeId = QPageSize::PageSizeId(id);
                if (QPageSize::key(sizeId).compare(paper, Qt::CaseInsensitive) == 0 ||
                    QPageSize::name(sizeId).compare(paper, Qt::CaseInsensitive) == 0) {
                    page.paper = sizeId;
                    found = true;
                    break;
                }
            }
            if (!found)
                fault(
                    QStringLiteral("paper=\"%1\" is not a paper size (A4, Letter, Legal, A5, ...)")
                        .arg(paper));
        }
        const QString orientation = attr("orientation").toLower();
        if (orientation == u"landscape")
            page.orientation = QPageLayout::Landscape;
        else if (orientation.isEmpty() || orientation == u"portrait")
            page.orientation = QPageLayout::Portrait;
        else
            fault(QStringLiteral("orientation=\"%1\" must be portrait or landscape")
                      .arg(orientation));
        // Each side that is left out gets 15 mm on its own: left="20" alone gives 20, 15, 15, 15
        // in the order left, top, right, bottom. A template with no <page> never comes here and
        // keeps the margins of PageSetup.
        page.margins = QMarginsF(number("left", 15), number("top", 15), number("right", 15),
                                 number("bottom", 15));
        page.printer = attr("printer");
        // Moves to the end tag, passing over whatever is inside, so that the loop in readPart
        // meets the next sibling.
        m_xml.skipCurrentElement();
    }

    // Changes only what the current tag states and leaves the rest of the font as handed in, which
    // is how a report's font reaches its sub-reports and elements. bold="false" therefore switches
    // off a bold set further out.
    void readFont(QFont& font) const
    {
        if (has("font"))
            font.setFamily(attr("font"));
        if (has("size")) {
            bool ok = false;
            const double size = attr("size").toDouble(&ok);
            if (!ok || size <= 0)
                fault(QStringLiteral("size=\"%1\" is not a size in points").arg(attr("size")));
            font.setPointSizeF(size);
        }
        if (has("bold"))
            font.setBold(flag("bold"));
        if (has("italic"))
            font.setItalic(flag("italic"));
    }

    // Reads one element other than a sub-report, which readBand handles itself. All attributes are
    // taken before the last step, since reading the text moves the cursor off the start tag.
    Element readElement(const QFont& partFont)
    {
        Element e;
        const auto name = m_xml.name();
        if (name == u"text")
            e.kind = Element::Text;
        else if (name == u"field")
            e.kind = Element::Field;
        else if (name == u"formula")
            e.kind = Element::Formula;
        else if (name == u"image")
            e.kind = Element::Image;
        else if (name == u"line")
            e.kind = Element::Line;
        else if (name == u"box")
            e.kind = Element::Box;
        else
            fault(QStringLiteral("<%1> is not an element of a band (text, field, formula, image, "
                                 "line, box, subreport)")
                      .arg(name.toString()));
        e.x = number("x");
        e.y = number("y");
        // Only the extent may be negative, not the starting point: x=10, y=20, width=0, height=-5
        // draws from (10, 20) up to (10, 15).
        if (e.kind == Element::Line) {
            e.width = signedNumber("width");
            e.height = signedNumber("height");
        } else {
            e.width = number("width");
            e.height = number("height");
        }
        // The part's font comes first and the element's own attributes go over it: with a bold 10
        // point part font, size="8" gives bold 8 point.
        e.font = partFont;
        readFont(e.font);
        e.format = attr("format");
        e.lineWidth = number("lineWidth", 0.25);
        // Left and a missing value need no assignment, as Element starts out left-aligned.
        const QString align = attr("align").toLower();
        if (align == u"center")
            e.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        else if (align == u"right")
            e.alignment = Qt::AlignRight | Qt::AlignVCenter;
        else if (!align.isEmpty() && align != u"left")
            fault(QStringLiteral("align=\"%1\" must be left, center or right").arg(align));
        switch (e.kind) {
        case Element::Field:
            if (!has("source"))
                fault(QStringLiteral("<field> needs source=\"table.column\""));
            e.value = formula(attr("source"));
            // A function around a single column still counts as one field, so the parenthesis test
            // is needed to send such a source to <formula>.
            if (e.value->fields().size() != 1 || e.value->text().contains(u'('))
                fault(QStringLiteral("source=\"%1\" must name one table.column; use <formula> "
                                     "for anything else")
                          .arg(attr("source")));
            break;
        case Element::Formula:
            if (!has("value"))
                fault(QStringLiteral("<formula> needs value=\"...\""));
            e.value = formula(attr("value"));
            break;
        case Element::Image:
            // Equal answers mean both attributes or neither, and each of those is a fault; past
            // this point exactly one is there.
            if (has("source") == has("picture"))
                fault(QStringLiteral("<image> needs either source=\"table.column\" or "
                                     "picture=\"title\""));
            if (has("source"))
                e.value = formula(attr("source"));
            // Stays empty when the image comes from a column.
            e.text = attr("picture");
            break;
        default:
            break;
        }
        // Both branches end on the element's end tag. A child tag inside <text> puts the reader
        // into its error state, which ends the loops and is reported by read().
        if (e.kind == Element::Text)
            e.text = m_xml.readElementText();
        else
            m_xml.skipCurrentElement();
        return e;
    }

    Band readBand(const QFont& partFont)
    {
        Band band;
        // The band's own attributes must be read before the loop, whose first step moves the
        // cursor to a child.
        band.height = number("height");
        band.newPageBefore = flag("newPageBefore");
        band.newPageAfter = flag("newPageAfter");
        band.keepTogether = flag("keepTogether");
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"subreport") {
                // Only x and width are taken from the tag; y and height stay 0 because the rows
                // flow below the band.
                Element e;
                e.kind = Element::Subreport;
                e.x = number("x");
                e.width = number("width");
                e.subreport = std::make_shared<ReportPart>();
                // readBand and readPart call each other once per level of sub-report, so a limit
                // keeps a deeply nested template from using up the call stack. The object must be
                // made before the call to readPart and live until it returns.
                const NestingDepth level(
                    m_subreportDepth, TemplateReader::MaxSubreportNesting, [this] {
                        fault(QStringLiteral("its subreports are nested too deeply (more than %1 "
                                             "levels)")
                                  .arg(TemplateReader::MaxSubreportNesting));
                    });
                // The null page is what tells readPart that it is reading a sub-report; the font
                // passes on as its starting font.
                readPart(*e.subreport, nullptr, partFont);
                band.elements.push_back(std::move(e));
            } else {
                band.elements.push_back(readElement(partFont));
            }
        }
        return band;
    }

    void once(std::optional<Band>& band, const QFont& font)
    {
        // Tested before reading, while the cursor is still on the second tag, so the message names
        // that tag and its line. For a group the optional belongs to that group alone, so each
        // group may have its own header and footer.
        if (band)
            fault(QStringLiteral("<%1> appears twice").arg(m_xml.name().toString()));
        band = readBand(font);
    }

    // Reads the children of <report> or <subreport>; the cursor is on its start tag.
    void readPart(ReportPart& part, PageSetup* page, const QFont& outerFont = QFont())
    {
        part.name = has("name") ? attr("name") : attr("title");
        // Only the name is kept for now; it can be matched to a table once the children, where the
        // tables are, have been read.
        const QString rows = attr("rows");
        QFont font = outerFont;
        readFont(font);
        while (m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            // A page given means <report>, null means <subreport>. Page setup, page header and
            // page footer belong to the first only and links to the second only; in the wrong
            // place they fall through to the fault at the end.
            if (name == u"page" && page) {
                readPage(*page);
            } else if (name == u"table") {
                if (!has("name"))
                    fault(QStringLiteral("<table> needs a name"));
                // The lookup ignores case, so "Pupils" and "pupils" clash. Names must be unique
                // because formulas find their table by name.
                if (part.tableIndex(attr("name")))
                    fault(QStringLiteral("the table %1 appears twice").arg(attr("name")));
                // The location falls back to the name, and the table starts unbound.
                part.tables.push_back(Table{
                    attr("name"), has("location") ? attr("location") : attr("name"), false, {}});
                m_xml.skipCurrentElement();
            } else if (name == u"link" && !page) {
                part.links.push_back(Link{fieldRef("master"), fieldRef("child")});
                m_xml.skipCurrentElement();
            } else if (name == u"group") {
                // The grouping formula is an attribute of <group>, so it is parsed before the
                // inner loop moves on to the header and footer.
                Group group{formula(attr("by")), {}, {}};
                while (m_xml.readNextStartElement()) {
                    if (m_xml.name() == u"header")
                        once(group.header, font);
                    else if (m_xml.name() == u"footer")
                        once(group.footer, font);
                    else
                        fault(QStringLiteral("<%1> cannot be in a <group> (header, footer)")
                                  .arg(m_xml.name().toString()));
                }
                // File order is nesting order: the first <group> is the outermost.
                part.groups.push_back(std::move(group));
            } else if (name == u"reportHeader") {
                once(part.reportHeader, font);
            } else if (name == u"reportFooter") {
                once(part.reportFooter, font);
            } else if (name == u"pageHeader" && page) {
                once(part.pageHeader, font);
            } else if (name == u"pageFooter" && page) {
                once(part.pageFooter, font);
            } else if (name == u"detail") {
                once(part.detail, font);
            } else {
                fault(QStringLiteral("<%1> cannot be in a <%2>")
                          .arg(name.toString(),
                               page ? QStringLiteral("report") : QStringLiteral("subreport")));
            }
        }
        // Needed because rowsTable starts at 0, the first table, which must therefore exist.
        if (part.tables.empty())
            fault(QStringLiteral("the %1 %2 has no <table>")
                      .arg(page ? QStringLiteral("report") : QStringLiteral("sub-report"),
                           part.name));
        if (!rows.isEmpty()) {
            // tableIndex counts from 1 and rowsTable from 0: the second table gives 2 - 1 = 1, an
            // unknown name 0 - 1 = -1, which is the fault below. Without the attribute the detail
            // runs over the first table.
            part.rowsTable = part.tableIndex(rows) - 1;
            if (part.rowsTable < 0)
                fault(QStringLiteral("rows=\"%1\" names no table of %2").arg(rows, part.name));
        }
        // Must follow the choice of rowsTable. The + 1 brings both sides to counting from 1; an
        // unknown child table gives 0, which never matches.
        for (const Link& link : part.links)
            if (part.tableIndex(link.child.table) != part.rowsTable + 1)
                fault(QStringLiteral("the link's child %1.%2 must be a column of the table whose "
                                     "rows the sub-report %3 prints")
                          .arg(link.child.table, link.child.column, part.name));
    }

    // Holds a link's column to the same rule as a field's source: one column and no function call.
    FieldRef fieldRef(const char* name) const
    {
        const Expression e = formula(attr(name));
        const auto fields = e.fields();
        if (fields.size() != 1 || e.text().contains(u'('))
            fault(QStringLiteral("%1=\"%2\" must name one table.column")
                      .arg(QLatin1String(name), attr(name)));
        return fields.front();
    }

    // Every table a formula names must belong to its part or to a part around it.
    void check(const ReportPart& part, std::vector<const ReportPart*>& outer) const
    {
        // outer works as a stack of the parts from the root down to this one, so a sub-report's
        // formulas may use its own tables and those of the parts around it.
        outer.push_back(&part);
        auto known = [&outer](const FieldRef& ref) {
            // Only the table is looked up; whether it has such a column is not tested here.
            for (const ReportPart* p : outer)
                if (p->tableIndex(ref.table))
                    return true;
            return false;
        };
        auto checkExpression = [&](const Expression& e) {
            // Raises directly and not through fault(): the cursor is at the end of the file by
            // now, so a line number would mislead. The message quotes the formula instead.
            for (const FieldRef& ref : e.fields())
                if (!known(ref))
                    throw talvora::Error(
                        QStringLiteral("The report template %1 reads %2.%3 in %4, but %2 is not a "
                                       "table of that report.")
                            .arg(m_origin, ref.table, ref.column, e.text()),
                        TemplateFault);
        };
        for (const Group& group : part.groups)
            checkExpression(group.by);
        for (const Link& link : part.links) {
            // The part steps off the stack while its master column is looked up, so a link cannot
            // take one of the sub-report's own tables for its master. It goes back on before the
            // next link and the bands, which need it there.
            outer.pop_back();
            const bool masterKnown = known(link.master);
            outer.push_back(&part);
            if (!masterKnown)
                throw talvora::Error(
                    QStringLiteral("The report template %1 links the sub-report %2 "
                                   "by %3, which is not a table of its master.")
                        .arg(m_origin, part.name, link.master.table),
                    TemplateFault);
        }
        for (const Band* band : part.bandsInOrder())
            for (const Element& element : band->elements) {
                if (element.value)
                    checkExpression(*element.value);
                if (element.subreport)
                    check(*element.subreport, outer);
            }
        // Without this, the next sub-report would see the tables of this one, its sibling.
        outer.pop_back();
    }

    QXmlStreamReader m_xml;
    QString m_origin;
    int m_subreportDepth = 0;
};

} // namespace

namespace TemplateReader {

Template readFile(const QString& path)
{
    // A file that cannot be opened is TemplateMissing; whatever is wrong with its content is for
    // readBytes to report. The absolute path goes into the messages, so a relative path still
    // shows which file was meant.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw talvora::Error(QStringLiteral("The report template %1 cannot be read: %2")
                                 .arg(QFileInfo(path).absoluteFilePath(), file.errorString()),
                             TemplateMissing);
    return readBytes(file.readAll(), QFileInfo(path).absoluteFilePath());
}

Template readBytes(const QByteArray& bytes, const QString& origin)
{
    // A fresh reader for each template, since the cursor cannot go back.
    return XmlTemplateReader(bytes, origin).read();
}

} // namespace TemplateReader

} // namespace Report
