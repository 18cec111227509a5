// A report or one of its sub-reports as read from a template: its tables (each bound to rows
// for a run), its bands with their elements, its groups and, for a sub-report, the columns
// that link it to its master. Lengths are millimetres from the band's top left corner.
#pragma once

#include "platform/report/Expression.h"

#include <QFont>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace Db {
class Recordset;
}

namespace Report {

class ReportPart;

// One table of a report: the name its formulas use and the location it was designed against
// (the data extract or database table it stands for).
struct Table
{
    QString name;
    QString location;
    bool bound = false;                  // bind() was called, with rows or with none
    std::shared_ptr<Db::Recordset> rows; // shared with whoever bound them; each read clones
};

struct Element
{
    enum Kind
    {
        Text,     // fixed text
        Field,    // table.column with an optional display format
        Formula,  // an expression with an optional display format
        Image,    // a long-binary column, or a `pictures` row by title
        Line,     // from (x, y) to (x + width, y + height)
        Box,      // a frame
        Subreport // rows of its own, flowing below its band
    };
    Kind kind = Text;
    double x = 0, y = 0, width = 0, height = 0;
    QString text;                    // Text; the picture title of an Image
    std::optional<Expression> value; // Field and Formula; the column of an Image
    QString format;                  // display format: "Currency", "Short Date", "0.00", ...
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    double lineWidth = 0.25; // Line and Box, mm
    std::shared_ptr<ReportPart> subreport;
};

struct Band
{
    double height = 0;
    bool newPageBefore = false;
    bool newPageAfter = false;
    // The band and the sub-reports it carries start on a new page rather than be split,
    // unless they are taller than a page anyway.
    bool keepTogether = false;
    std::vector<Element> elements;
};

struct Group
{
    Expression by;
    std::optional<Band> header;
    std::optional<Band> footer;
};

// The column of a sub-report's table that must equal a column of its master.
struct Link
{
    FieldRef master;
    FieldRef child;
};

class ReportPart
{
public:
    QString name; // the sub-report's name; the report's title
    std::vector<Table> tables;
    int rowsTable = 0;       // index of the table whose rows the detail band runs over
    std::vector<Link> links; // sub-reports only
    std::optional<Band> reportHeader, pageHeader, pageFooter, reportFooter, detail;
    std::vector<Group> groups; // outermost first

    // Tables are numbered from 1, as callers that bind them count.
    int tableCount() const { return int(tables.size()); }
    Table& table(int index) { return tables.at(std::size_t(index - 1)); }
    const Table& table(int index) const { return tables.at(std::size_t(index - 1)); }
    // Binds the table to rows; none means "no data", which fails the read like a table
    // never bound. Two tables may share one recordset: each reads every row.
    void bind(int index, std::shared_ptr<Db::Recordset> rows);
    // The index of the table of that name (without regard to case), 0 when none.
    int tableIndex(const QString& name) const;

    // Every band in the order the report prints its sections: report header, page header,
    // group headers outermost first, detail, group footers innermost first, page footer,
    // report footer.
    std::vector<const Band*> bandsInOrder() const;
    // The sub-reports placed in those bands, in the same order.
    std::vector<ReportPart*> subreports() const;
};

} // namespace Report
