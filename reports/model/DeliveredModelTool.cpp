// Writes the delivered query model from the source tables beside this file:
//   talvora_dbstruct <source folder> <model file>
// operators.tsv, tables.tsv, links.tsv, fields.tsv and groups.tsv hold one row a line, values
// separated by tabs, "#" lines being notes; valuelists.sql holds each value list's SQL after a
// line "-- list: <name>". A table's Links come from the links that start at it. The model is
// checked and read back before it is written, so a fault in the sources stops the build.
#include "platform/querypanel/QueryModelCheck.h"
#include "platform/querypanel/QueryModelFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <cstdio>

namespace QueryPanel {
namespace {

// Carries a fault found in the sources up to main, which prints the message and ends with code 1.
struct SourceError
{
    QString message;
};

// Text mode turns Windows line ends into "\n", so no carriage return sticks to the last column. A
// file that ends in a line break yields one more, empty line, which both callers skip.
QStringList sourceLines(const QString& folder, const QString& name)
{
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw SourceError{QStringLiteral("%1 cannot be read: %2").arg(name, file.errorString())};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// The rows of a table: every line that is neither empty nor a note, cut at the tabs.
QList<QStringList> sourceRows(const QString& folder, const QString& name, qsizetype columns)
{
    QList<QStringList> rows;
    const QStringList lines = sourceLines(folder, name);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty() || lines[i].startsWith(QLatin1Char('#')))
            continue;
        // Empty parts are kept, so an empty last column still needs its tab: a row of four columns
        // has three tabs even when the fourth value is empty.
        QStringList row = lines[i].split(QLatin1Char('\t'));
        // Readers index the columns without looking at the size, so a row of another width must
        // stop here. The number reported counts notes and empty lines too and so matches the line
        // in an editor.
        if (row.size() != columns)
            throw SourceError{QStringLiteral("%1 line %2 has %3 columns, not %4.")
                                  .arg(name)
                                  .arg(i + 1)
                                  .arg(row.size())
                                  .arg(columns)};
        rows << row;
    }
    return rows;
}

// Empty text is not a number and raises as well, so a numeric column cannot be left blank. `where`
// names the file and row for the message.
int wholeNumber(const QString& text, const QString& where)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        throw SourceError{QStringLiteral("%1: \"%2\" is not a whole number.").arg(where, text)};
    return n;
}

// Empty items are dropped before the conversion: "3,,5" gives 3 and 5, and an empty column gives
// an empty list instead of raising.
QList<int> wholeNumbers(const QString& text, const QString& where)
{
    QList<int> numbers;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        numbers << wholeNumber(item, where);
    return numbers;
}

// Skipping empty parts makes an empty column an empty list, not a list of one empty text.
QStringList commaList(const QString& text)
{
    return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Lines ahead of the first marker belong to no list and are dropped. A name that appears twice
// goes on filling the same list, and a marker with no SQL after it makes no entry, so readFields
// treats that name as missing.
QHash<QString, QStringList> valueLists(const QString& folder)
{
    const QString marker = QStringLiteral("-- list: ");
    QHash<QString, QStringList> lists;
    QString current;
    for (const QString& line : sourceLines(folder, QStringLiteral("valuelists.sql"))) {
        if (line.startsWith(marker))
            current = line.mid(marker.size()).trimmed();
        else if (!current.isEmpty() && !line.isEmpty())
            lists[current] << line;
    }
    return lists;
}

void readOperators(const QString& folder, QueryModel& model)
{
    for (const QStringList& r : sourceRows(folder, QStringLiteral("operators.tsv"), 7))
        model.operators << QueryOperator{r[0], r[1], r[2], r[3], r[4], commaList(r[5]), r[6]};
}

// Tables come first because each one's Links are collected afterwards from the links that start at
// its alias.
void readTablesAndLinks(const QString& folder, QueryModel& model)
{
    for (const QStringList& r : sourceRows(folder, QStringLiteral("tables.tsv"), 4)) {
        QueryTable table;
        table.name = table.displayName = r[1];
        table.alias = r[0];
        table.quoted = r[2] == QLatin1String("1");
        table.dsgnPos = wholeNumbers(r[3], QStringLiteral("tables.tsv ") + r[0]);
        model.tables << table;
    }
    const QString prefix = QStringLiteral("fld:");
    // Cuts a comma list and takes the prefix off where it stands: "fld:k,fld:db" gives "k" and
    // "db", and an item without it passes unchanged.
    auto fieldNames = [&](const QString& text) {
        QStringList names;
        for (QString item : commaList(text))
            names << (item.startsWith(prefix) ? item.mid(prefix.size()) : item);
        return names;
    };
    for (const QStringList& r : sourceRows(folder, QStringLiteral("links.tsv"), 6)) {
        QueryLink link;
        link.alias1 = r[0];
        link.alias2 = r[1];
        link.fields1 = fieldNames(r[2]);
        link.fields2 = fieldNames(r[3]);
        // One "=" for each field on the first side, so a link over two fields gets two.
        link.operators = QStringList(link.fields1.size(), QStringLiteral("="));
        link.quoteFields = r[4] == QLatin1String("1");
        link.linkType = r[5];
        model.links << link;
    }
    // The file lists each link after its first table, so the links keep that order here too.
    QList<QueryLink> ordered;
    // Walks the links once for each table, filling the table's Links and building the order that
    // this grouping gives.
    for (QueryTable& table : model.tables) {
        for (const QueryLink& link : model.links) {
            if (link.alias1 == table.alias) {
                table.links << link.alias2;
                ordered << link;
            }
        }
    }
    // `ordered` serves only this test. With tables A and B, links listed as B then A come out as A
    // then B and are refused. A link whose first alias is in no table is missing from `ordered`
    // and is refused here too.
    if (ordered != model.links)
        throw SourceError{QStringLiteral("links.tsv must list the links in the order of their "
                                         "first tables in tables.tsv.")};
}

void readFields(const QString& folder, QueryModel& model)
{
    // Read once, ahead of the rows, because the last column refers to a list by name.
    const QHash<QString, QStringList> lists = valueLists(folder);
    for (const QStringList& r : sourceRows(folder, QStringLiteral("fields.tsv"), 15)) {
        const QString where = QStringLiteral("fields.tsv ") + r[0];
        QueryField field;
        field.id = wholeNumber(r[0], where);
        field.tableAlias = r[1];
        // A field without a table alias is a virtual one; no column of its own says so.
        field.kind = r[1].isEmpty() ? QStringLiteral("kfkVirtual") : QStringLiteral("kfkData");
        field.fieldExpr = r[2];
        field.displayName = r[3];
        field.fieldType = wholeNumber(r[4], where);
        field.fieldSize = wholeNumber(r[5], where);
        field.editType = wholeNumber(r[6], where);
        field.quoted = r[7] == QLatin1String("1");
        field.uic = r[8] == QLatin1String("1");
        field.uir = r[9] == QLatin1String("1");
        field.operators = commaList(r[10]);
        field.customData = r[11];
        // These two columns are cut by the model file's own rule, not at commas as the operators
        // are.
        field.items = QueryModelFile::splitList(r[12]);
        field.values = QueryModelFile::splitList(r[13]);
        // An empty column leaves the field without SQL, while a name that is not found stops the
        // build, so a misspelt list cannot pass as no list.
        if (!r[14].isEmpty()) {
            if (!lists.contains(r[14]))
                throw SourceError{where + QStringLiteral(": no value list \"%1\".").arg(r[14])};
            field.sql = lists.value(r[14]);
        }
        model.fields << field;
    }
}

void readGroups(const QString& folder, QueryModel& model)
{
    for (const QStringList& r : sourceRows(folder, QStringLiteral("groups.tsv"), 2)) {
        const QList<int> ids = wholeNumbers(r[1], QStringLiteral("groups.tsv ") + r[0]);
        // This row fills the model's top level instead of a group. A second such row would replace
        // the first, whereas groups add up in file order.
        if (r[0] == QLatin1String("(root)"))
            model.rootFields = ids;
        else
            model.groups << QueryFieldGroup{r[0], ids};
    }
}

QueryModel deliveredModel(const QString& folder)
{
    QueryModel model;
    readOperators(folder, model);
    readTablesAndLinks(folder, model);
    readFields(folder, model);
    readGroups(folder, model);
    model.connectionString =
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=data.kvd");
    // Comes after all the readers have filled the model and before the tests below, so that what
    // is checked and compared is the finished model.
    model.countSections();
    const QStringList faults = checkQueryModel(model);
    if (!faults.isEmpty())
        throw SourceError{faults.join(QLatin1Char('\n'))};
    // Catches a value that the file format would alter or lose on the way. It works on text in
    // memory, before main saves anything.
    if (QueryModelFile::parse(QueryModelFile::write(model)) != model)
        throw SourceError{QStringLiteral("The model does not read back as it was written.")};
    return model;
}

} // namespace
} // namespace QueryPanel

// Ends with 0 when the model is written, 1 for a fault in the sources or the model, and 2 for a
// wrong call. The argument count of 3 includes the program's own name.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("usage: talvora_dbstruct <source folder> <model file>\n", stderr);
        return 2;
    }
    try {
        // deliveredModel has to return before save is entered, so a fault in the sources leaves an
        // existing model file as it was.
        QueryPanel::QueryModelFile::save(QueryPanel::deliveredModel(args[1]), args[2]);
    } catch (const QueryPanel::SourceError& e) {
        std::fprintf(stderr, "talvora_dbstruct: %s\n", qPrintable(e.message));
        return 1;
    } catch (const talvora::Error& e) {
        std::fprintf(stderr, "talvora_dbstruct: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
