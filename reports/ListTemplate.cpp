/*
 * Builds the XML of a starting report template from the names and columns of data extracts.
 * write() first settles the paper width and a table name for each extract, then streams the
 * document in order: the first extract drives the page headings and the detail band, and the
 * others become subreports in the report footer. Writer holds the stream and the width, and
 * divides that width the same way for headings and detail cells, so they line up. extractsOf()
 * takes the extracts from a report's tables, and freeFileName() finds an unused file name for a
 * report.
 */
#include "reports/ListTemplate.h"

#include "platform/db/Recordset.h"
#include "reports/DataExchange.h"
#include "reports/cReportTables.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamWriter>

namespace ListTemplate {
namespace {

constexpr double kPortraitWidth = 180; // A4 between 15 mm margins
// The long edge of A4, 297 mm, less the same margins.
constexpr double kLandscapeWidth = 267;
constexpr int kPortraitColumns = 6;
constexpr double kRowHeight = 5;
constexpr double kHeadingHeight = 6;

// A name formulas can write bare: letters, digits and "_", not starting with a digit.
QString tableNameFor(const QString& extract, QStringList& taken)
{
    QString name;
    // "2024 Fees" becomes "2024_Fees" and then, because of the leading digit, "t2024_Fees".
    // Letters beyond ASCII turn into "_" as well.
    for (const QChar c : extract)
        name += c.isLetterOrNumber() && c.unicode() < 128 ? c : QLatin1Char('_');
    if (name.isEmpty() || name.front().isDigit())
        name.prepend(QLatin1Char('t'));
    const QString base = name;
    // Different extracts can end up alike: "Fees-A" and "Fees A" both give "Fees_A", so the second
    // becomes "Fees_A_2". Case is ignored in the comparison.
    for (int n = 2; taken.contains(name, Qt::CaseInsensitive); ++n)
        name = base + QLatin1Char('_') + QString::number(n);
    taken << name;
    return name;
}

// The columns a formula can name: [table].[column] cannot hold "]".
QStringList printable(const QStringList& columns)
{
    QStringList out;
    for (const QString& column : columns) {
        if (!column.contains(QLatin1Char(']')))
            out << column;
    }
    return out;
}

QString mm(double value)
{
    // QString::number() writes a decimal point whatever the user's locale; 180 mm over 7 columns
    // comes out as 25.7143.
    return QString::number(value, 'g', 6);
}

// Streams straight into the byte array it is given, which must outlive it. The order of calls
// matters: attributes can be added only right after their start element, before any text or child
// element.
class Writer
{
public:
    Writer(QByteArray& out, double width) : m_xml(&out), m_width(width)
    {
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(2);
    }

    QXmlStreamWriter& xml() { return m_xml; }

    void place(double x, double y, double width, double height)
    {
        m_xml.writeAttribute(QStringLiteral("x"), mm(x));
        m_xml.writeAttribute(QStringLiteral("y"), mm(y));
        m_xml.writeAttribute(QStringLiteral("width"), mm(width));
        m_xml.writeAttribute(QStringLiteral("height"), mm(height));
    }

    void text(const QString& words, double x, double y, double width, double height,
              bool bold = false, int size = 0)
    {
        m_xml.writeStartElement(QStringLiteral("text"));
        place(x, y, width, height);
        if (bold)
            m_xml.writeAttribute(QStringLiteral("bold"), QStringLiteral("true"));
        if (size)
            m_xml.writeAttribute(QStringLiteral("size"), QString::number(size));
        m_xml.writeCharacters(words);
        m_xml.writeEndElement();
    }

    // The box spans the full width, so the alignment alone decides where on the page the value
    // stands.
    void formula(const QString& value, double y, double height, const QString& align)
    {
        m_xml.writeStartElement(QStringLiteral("formula"));
        m_xml.writeAttribute(QStringLiteral("value"), value);
        place(0, y, m_width, height);
        m_xml.writeAttribute(QStringLiteral("align"), align);
        m_xml.writeEndElement();
    }

    void line(double y)
    {
        m_xml.writeStartElement(QStringLiteral("line"));
        place(0, y, m_width, 0);
        m_xml.writeEndElement();
    }

    // Leaves the element open for further attributes and its contents; the caller closes it with
    // writeEndElement().
    void band(const QString& name, double height)
    {
        m_xml.writeStartElement(name);
        m_xml.writeAttribute(QStringLiteral("height"), mm(height));
    }

    void headings(const QStringList& columns, double y)
    {
        // Six columns in portrait get 30 mm each: the third starts at 60 and is 29 wide, which
        // leaves a 1 mm gap. qMax() avoids dividing by zero when there are no columns.
        const double each = m_width / double(qMax(1, columns.size()));
        for (int c = 0; c < columns.size(); ++c)
            text(columns[c], c * each, y, each - 1, kHeadingHeight - 1, true);
    }

    void detail(const QString& table, const QStringList& columns,
                const QHash<QString, ExtractColumns::Kind>& kinds)
    {
        band(QStringLiteral("detail"), kRowHeight);
        const double each = m_width / double(qMax(1, columns.size()));
        for (int c = 0; c < columns.size(); ++c) {
            // The brackets let a column name hold blanks; names with "]" must have been taken out
            // by printable() before.
            const QString source =
                QLatin1Char('[') + table + QStringLiteral("].[") + columns[c] + QLatin1Char(']');
            const ExtractColumns::Kind kind = ExtractColumns::kindOf(kinds, columns[c]);
            if (kind == ExtractColumns::Kind::Member || kind == ExtractColumns::Kind::Art) {
                // The key links and selects; the page shows whose or which it is.
                m_xml.writeStartElement(QStringLiteral("formula"));
                m_xml.writeAttribute(QStringLiteral("value"),
                                     (kind == ExtractColumns::Kind::Member
                                          ? QStringLiteral("MemberName(%1)")
                                          : QStringLiteral("ArtName(%1)"))
                                         .arg(source));
            } else {
                m_xml.writeStartElement(QStringLiteral("field"));
                m_xml.writeAttribute(QStringLiteral("source"), source);
            }
            // The attributes from here on go to whichever element was started above, formula or
            // field. Keys and plain values have no format and get no such attribute.
            const QString format = formatOf(kind);
            if (!format.isEmpty())
                m_xml.writeAttribute(QStringLiteral("format"), format);
            place(c * each, 0, each - 1, kRowHeight);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

private:
    static QString formatOf(ExtractColumns::Kind kind)
    {
        switch (kind) {
        case ExtractColumns::Kind::Date:
            return QStringLiteral("Short Date");
        case ExtractColumns::Kind::Time:
            return QStringLiteral("Long Time");
        case ExtractColumns::Kind::DateTime:
            return QStringLiteral("General Date");
        case ExtractColumns::Kind::Money:
            return QStringLiteral("Currency");
        case ExtractColumns::Kind::Member:
        case ExtractColumns::Kind::Art:
        case ExtractColumns::Kind::Other:
            break;
        }
        return {};
    }

    QXmlStreamWriter m_xml;
    double m_width;
};

} // namespace

QByteArray write(const QString& title, const QList<Extract>& extracts,
                 const QHash<QString, ExtractColumns::Kind>& kinds)
{
    // One width serves the whole report, so the extract with the most printable columns decides.
    // Seven columns would get about 25.7 mm each in portrait and get 38.1 mm in landscape.
    qsizetype widest = 0;
    for (const Extract& extract : extracts)
        widest = qMax(widest, printable(extract.columns).size());
    const bool landscape = widest > kPortraitColumns;
    const double width = landscape ? kLandscapeWidth : kPortraitWidth;
    // Names listed here beforehand are not given to an extract: one called "Art" gets "Art_2".
    QStringList taken{QStringLiteral("art"), QStringLiteral("pictures")};
    QStringList tables;
    // This list runs parallel to the extracts, index by index; the subreports below rely on that.
    for (const Extract& extract : extracts)
        tables << tableNameFor(extract.name, taken);

    QByteArray out;
    Writer w(out, width);
    QXmlStreamWriter& xml = w.xml();
    xml.writeStartDocument();
    xml.writeComment(QStringLiteral(" Made by Talvora from the report's data extracts; change it "
                                    "as you like (docs/report-templates.md). "));
    xml.writeStartElement(QStringLiteral("report"));
    xml.writeAttribute(QStringLiteral("format"), QStringLiteral("talvora-report"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("title"), title);
    // The first table supplies the report's rows. Without extracts this attribute, the table and
    // the detail band are left out, and the page header and footer remain.
    if (!tables.isEmpty())
        xml.writeAttribute(QStringLiteral("rows"), tables.first());
    xml.writeAttribute(QStringLiteral("font"), QStringLiteral("DejaVu Sans"));
    xml.writeAttribute(QStringLiteral("size"), QStringLiteral("8"));
    // An empty element takes the attributes that follow it and needs no end call; the report
    // element stays open until the end.
    xml.writeEmptyElement(QStringLiteral("page"));
    xml.writeAttribute(QStringLiteral("paper"), QStringLiteral("A4"));
    xml.writeAttribute(QStringLiteral("orientation"),
                       landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    if (!tables.isEmpty()) {
        xml.writeEmptyElement(QStringLiteral("table"));
        xml.writeAttribute(QStringLiteral("name"), tables.first());
        // The location keeps the extract's own name, while the name attribute is the form formulas
        // use.
        xml.writeAttribute(QStringLiteral("location"), extracts.first().name);
    }

    // The title and the first extract's headings on every page.
    const QStringList firstColumns =
        extracts.isEmpty() ? QStringList() : printable(extracts.first().columns);
    // 18 mm in all: the title takes 0 to 8, the headings start at 10, the line runs at 16, and 2
    // stay free below it.
    w.band(QStringLiteral("pageHeader"), 10 + kHeadingHeight + 2);
    // The title stops at 70% of the width, 126 mm in portrait, which leaves the right end to the
    // date that follows.
    w.text(title, 0, 0, width * 0.7, 8, true, 14);
    w.formula(QStringLiteral("Format(Today, \"Short Date\")"), 1, 6, QStringLiteral("right"));
    w.headings(firstColumns, 10);
    w.line(10 + kHeadingHeight);
    xml.writeEndElement();

    if (!tables.isEmpty())
        w.detail(tables.first(), firstColumns, kinds);

    // Every further extract as a list of its own after the first one's rows.
    if (extracts.size() > 1) {
        w.band(QStringLiteral("reportFooter"), 1);
        // Starts at 1 because extract 0 is already in the detail band.
        for (qsizetype i = 1; i < extracts.size(); ++i) {
            const QStringList columns = printable(extracts[i].columns);
            xml.writeStartElement(QStringLiteral("subreport"));
            xml.writeAttribute(QStringLiteral("name"), extracts[i].name);
            xml.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
            xml.writeAttribute(QStringLiteral("width"), mm(width));
            xml.writeAttribute(QStringLiteral("rows"), tables[i]);
            xml.writeEmptyElement(QStringLiteral("table"));
            xml.writeAttribute(QStringLiteral("name"), tables[i]);
            xml.writeAttribute(QStringLiteral("location"), extracts[i].name);
            // 16 mm in all: the extract's name takes 2 to 8, the headings start at 9, the line
            // runs at 15, and 1 stays free.
            w.band(QStringLiteral("reportHeader"), 9 + kHeadingHeight + 1);
            // Still possible here because band() has written nothing after its own attribute.
            xml.writeAttribute(QStringLiteral("keepTogether"), QStringLiteral("true"));
            w.text(extracts[i].name, 0, 2, width, 6, true, 11);
            w.headings(columns, 9);
            w.line(9 + kHeadingHeight);
            xml.writeEndElement();
            w.detail(tables[i], columns, kinds);
            // Ends the subreport; the footer band around the subreports is ended after the loop.
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }

    w.band(QStringLiteral("pageFooter"), 8);
    w.line(1);
    w.formula(QStringLiteral("\"Page \" & PageNumber & \" of \" & PageCount"), 2, 5,
              QStringLiteral("center"));
    xml.writeEndElement();

    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

QList<Extract> extractsOf(const cReportTables& tables)
{
    QList<Extract> out;
    // Tables are numbered from 1. Deleted ones, and those without a recordset to take field names
    // from, are passed over, so a position in the result need not match the table's number.
    for (int i = 1; i <= tables.numtables(); ++i) {
        const cReportTableType& record = *tables.table(i);
        if (record.deleted || !record.r)
            continue;
        Extract extract{record.tablename, {}};
        for (int f = 0; f < record.r->fieldCount(); ++f)
            extract.columns << record.r->field(f).name;
        out << extract;
    }
    return out;
}

QString freeFileName(const QString& folder, const QString& reportName)
{
    QString base = DataExchange::safefilename(reportName.trimmed());
    // A blank report name would otherwise leave nothing before the ".rpt".
    if (base.isEmpty())
        base = QStringLiteral("New report");
    QString name = base + QStringLiteral(".rpt");
    // "Fees: May" gives "Fees_ May.rpt" or, when that exists, "Fees_ May 2.rpt", then 3 and so on.
    // The number is filled in before the parts are joined, so a "%1" in the report's name is left
    // alone.
    for (int n = 2; QFile::exists(QDir(folder).filePath(name)); ++n)
        name = base + QStringLiteral(" %1.rpt").arg(n);
    return name;
}

} // namespace ListTemplate
