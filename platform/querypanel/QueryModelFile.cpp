/*
 * Turns the bytes of a query model file into a QueryModel and back. parse() cuts the text into raw
 * sections, then picks a reader for each by the start of its name; write() puts the sections out
 * in a fixed order. The two sides mirror each other in how they escape quotes, quote list items
 * and end sections, so a change to one needs its counterpart in the other. Faults that belong to a
 * line are thrown with its number, and load() adds the path.
 */
#include "platform/querypanel/QueryModelFile.h"

#include "platform/base/Cp1252.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <optional>

namespace QueryPanel::QueryModelFile {
namespace {

const QString ModelLineEnd = QStringLiteral("\r\n");
// The line that ends a section holds one space and is not empty. SQL sections depend on that
// difference.
const QString ModelBlankLine = QStringLiteral(" ");
// In a written list of link fields each item after the first carries this prefix. Reading removes
// it from whichever item has it.
const QString LinkFieldPrefix = QStringLiteral("fld:");

// A section cut out of the file but not yet interpreted. A section whose name ends in ".SQL" fills
// `lines`; the others fill `keys`, in file order and still escaped. keyLines lets a fault found
// later name the line of its key.
struct RawSection
{
    QString name;
    int line = 0; // of the "[name]" line, from 1
    QList<std::pair<QString, QString>> keys;
    QStringList lines; // value-list SQL
    QHash<QString, int> keyLines;
};

// Turns each \" into a plain quote. A backslash before another character stays, as escape()
// doubles no backslashes.
QString unescape(const QString& value)
{
    QString text = value;
    return text.replace(QStringLiteral("\\\""), QStringLiteral("\""));
}

QString escape(const QString& value)
{
    QString text = value;
    return text.replace(QStringLiteral("\""), QStringLiteral("\\\""));
}

// Marked noreturn, so callers may use a value after the check that would have failed, as
// splitLinkName() does with its result.
[[noreturn]] void fail(int line, const QString& what)
{
    throw QueryModelError(QStringLiteral("Line %1 of the query model: %2").arg(line).arg(what));
}

// The size test keeps out "[]", a header without a name.
bool isHeader(const QString& line)
{
    return line.size() > 2 && line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
}

// Cuts the file into sections in one forward pass, with `i` as the only position. Nothing is known
// here about which sections or keys are valid; parse() and the readers judge that.
QList<RawSection> readSections(const QByteArray& bytes)
{
    QStringList lines = Cp1252::decode(bytes).split(QLatin1Char('\n'));
    // Splitting at "\n" and dropping a "\r" lets files with either line end be read, though
    // writing gives only "\r\n".
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // Text that ends in a line break splits into one empty item too many, which is not a line of
    // the file.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<RawSection> sections;
    qsizetype i = 0;
    while (i < lines.size()) {
        const QString& line = lines[i];
        if (line.isEmpty() || line == ModelBlankLine) {
            ++i;
            continue;
        }
        if (!isHeader(line))
            fail(int(i + 1),
                 QStringLiteral("a section name in brackets was expected, not \"%1\".").arg(line));
        RawSection section;
        section.name = line.mid(1, line.size() - 2);
        section.line = int(i + 1);
        ++i;
        if (section.name.endsWith(QLatin1String(".SQL"))) {
            // SQL lines may start with "[" or be empty: only the blank line ends them.
            while (i < lines.size() && lines[i] != ModelBlankLine)
                section.lines << unescape(lines[i++]);
            // Steps over the blank line. If the file ended without one, `i` goes past the size,
            // which the outer loop's test allows for.
            ++i;
        } else {
            while (i < lines.size()) {
                const QString& keyLine = lines[i];
                // Either an empty line or the one-space line ends the keys: write() puts an empty
                // one after a field that has SQL and after the root group.
                if (keyLine.isEmpty() || keyLine == ModelBlankLine) {
                    ++i;
                    break;
                }
                // The header is left unread, so the outer loop takes it as the start of the next
                // section.
                if (isHeader(keyLine))
                    break;
                // Cut at the first "=", so a value may hold more of them: "ConnectionString=A=1"
                // gives the value "A=1". A line that starts with "=" has no key and is refused.
                const qsizetype eq = keyLine.indexOf(QLatin1Char('='));
                if (eq <= 0)
                    fail(int(i + 1),
                         QStringLiteral("\"%1\" is not a key, \"=\" and a value.").arg(keyLine));
                section.keyLines.insert(keyLine.left(eq), int(i + 1));
                section.keys.append({keyLine.left(eq), keyLine.mid(eq + 1)});
                ++i;
            }
        }
        sections << section;
    }
    return sections;
}

// Values of one section by key; a key that the section lacks reads as empty.
class SectionReader
{
public:
    // Keeps only a reference, so the section must outlive the reader.
    explicit SectionReader(const RawSection& section) : m_section(section) {}

    bool has(const QString& key) const { return m_section.keyLines.contains(key); }

    // For plain text values. If a key stands twice in the section, the first value is returned.
    QString text(const QString& key) const
    {
        for (const auto& [k, v] : m_section.keys) {
            if (k == key)
                return unescape(v);
        }
        return {};
    }

    // The value still escaped, for lists and numbers. In a list the quotes mark off items, so they
    // must reach splitList() as the file has them.
    QString raw(const QString& key) const
    {
        for (const auto& [k, v] : m_section.keys) {
            if (k == key)
                return v;
        }
        return {};
    }

    // A key read this way is required: a missing one gives empty text, which is no number, and the
    // fault then names the section's header line.
    qint64 number(const QString& key) const
    {
        const QString value = raw(key).trimmed();
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        if (!ok)
            fail(lineOf(key), QStringLiteral("%1 of [%2] must be a whole number, not \"%3\".")
                                  .arg(key, m_section.name, value));
        return n;
    }

    // Unlike number(), this accepts a missing or empty key as an empty list. Blanks around an item
    // are allowed, so "3, 5" reads as 3 and 5, but the empty item in "3,,5" is a fault.
    QList<int> numbers(const QString& key) const
    {
        QList<int> list;
        const QString value = raw(key).trimmed();
        if (value.isEmpty())
            return list;
        for (const QString& item : value.split(QLatin1Char(','))) {
            bool ok = false;
            const int n = item.trimmed().toInt(&ok);
            if (!ok)
                fail(lineOf(key), QStringLiteral("%1 of [%2] must list whole numbers, not \"%3\".")
                                      .arg(key, m_section.name, value));
            list << n;
        }
        return list;
    }

    QStringList list(const QString& key) const { return splitList(raw(key)); }

    // Falls back to the header's line for a key the section lacks.
    int lineOf(const QString& key) const { return m_section.keyLines.value(key, m_section.line); }

private:
    const RawSection& m_section;
};

// The list of types is written with a comma after each name, so "ftString,ftDate," splits into
// three items, of which the empty last one is dropped.
QStringList typeList(const QString& value)
{
    QStringList items = splitList(value);
    if (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    return items;
}

// The prefix has to go first, because it stands outside the quotes: splitList() leaves fld:"Event
// ID" whole, the prefix comes off, and then the quotes that now enclose the item.
QStringList linkFields(const QStringList& items)
{
    QStringList fields;
    for (QString item : items) {
        if (item.startsWith(LinkFieldPrefix))
            item = item.mid(LinkFieldPrefix.size());
        if (item.size() >= 2 && item.startsWith(QLatin1Char('"')) &&
            item.endsWith(QLatin1Char('"')))
            item = item.mid(1, item.size() - 2);
        fields << item;
    }
    return fields;
}

// Only an item with a space gets quotes; splitList() takes them off again.
QString quoteItem(const QString& item)
{
    return item.contains(QLatin1Char(' ')) ? QLatin1Char('"') + item + QLatin1Char('"') : item;
}

// The counterpart of linkFields(). The fields "Event ID" and "Day" become "Event ID",fld:Day, with
// the quotes around the first kept in the file.
QString joinLinkFields(const QStringList& fields)
{
    QStringList items;
    for (qsizetype i = 0; i < fields.size(); ++i)
        items << (i == 0 ? QString() : LinkFieldPrefix) + quoteItem(fields[i]);
    return items.join(QLatin1Char(','));
}

QString joinNumbers(const QList<int>& numbers)
{
    QStringList items;
    for (int n : numbers)
        items << QString::number(n);
    return items.join(QLatin1Char(','));
}

// "[Link:A-B]": A and B are aliases and may hold "-" themselves, so the name is cut where both
// sides are known aliases, the table the link follows being the first when it can be.
std::pair<QString, QString> splitLinkName(const QString& name, const QSet<QString>& aliases,
                                          const QString& previousTable, int line)
{
    // Keeps the first cut that fits, in case none begins with the preceding table. With the
    // aliases A, A-B, B-C and C, the name "A-B-C" fits as A and B-C or as A-B and C. After table
    // A-B the second is returned; after a table that is neither A nor A-B, the first.
    std::optional<std::pair<QString, QString>> found;
    for (qsizetype dash = name.indexOf(QLatin1Char('-')); dash > 0;
         dash = name.indexOf(QLatin1Char('-'), dash + 1)) {
        const QString first = name.left(dash);
        const QString second = name.mid(dash + 1);
        if (!aliases.contains(first) || !aliases.contains(second))
            continue;
        if (first == previousTable)
            return {first, second};
        if (!found)
            found = std::pair{first, second};
    }
    if (!found)
        fail(line,
             QStringLiteral("the link [Link:%1] does not join two tables of the model.").arg(name));
    return *found;
}

// Takes the number from the name: "Field:12.SQL" with the prefix "Field:" leaves "12.SQL", then
// 12.
int sectionNumber(const RawSection& section, const QString& prefix)
{
    QString number = section.name.mid(prefix.size());
    if (number.endsWith(QLatin1String(".SQL")))
        number.chop(4);
    bool ok = false;
    const int n = number.toInt(&ok);
    if (!ok)
        fail(section.line, QStringLiteral("[%1] has no section number.").arg(section.name));
    return n;
}

QueryOperator readOperator(const SectionReader& s)
{
    QueryOperator op;
    op.name = s.text(QStringLiteral("Name"));
    op.displayName = s.text(QStringLiteral("DisplayName"));
    op.sqlName = s.text(QStringLiteral("SQLName"));
    op.valFormat = s.text(QStringLiteral("ValFormat"));
    op.exprType = s.text(QStringLiteral("ExprType"));
    // Read raw and through typeList(), because of the comma after the last type.
    op.appliedTypes = typeList(s.raw(QStringLiteral("AppliedTypes")));
    op.valueKind = s.text(QStringLiteral("ValueKind"));
    return op;
}

QueryTable readTable(const SectionReader& s)
{
    QueryTable table;
    table.dbName = s.text(QStringLiteral("DBName"));
    table.name = s.text(QStringLiteral("Name"));
    table.displayName = s.text(QStringLiteral("DisplayName"));
    table.alias = s.text(QStringLiteral("Alias"));
    // Flags are required numbers; any value but 0 counts as true.
    table.quoted = s.number(QStringLiteral("Quoted")) != 0;
    table.hints = s.text(QStringLiteral("Hints"));
    table.dsgnPos = s.numbers(QStringLiteral("DsgnPos"));
    table.links = s.list(QStringLiteral("Links"));
    return table;
}

// The two aliases come from the section's name, already split by the caller, since the keys do not
// state them.
QueryLink readLink(const SectionReader& s, const std::pair<QString, QString>& aliases)
{
    QueryLink link;
    link.alias1 = aliases.first;
    link.alias2 = aliases.second;
    link.fields1 = linkFields(s.list(QStringLiteral("FldName1")));
    link.fields2 = linkFields(s.list(QStringLiteral("FldName2")));
    link.operators = s.list(QStringLiteral("Operators"));
    link.quoteFields = s.number(QStringLiteral("QuoteFields")) != 0;
    link.linkType = s.text(QStringLiteral("LinkType"));
    return link;
}

// Leaves `sql` empty: those lines stand in a section of their own, which parse() adds. Keys that
// writeField() may leave out are all read by text() or list(), where a missing key gives an empty
// value.
QueryField readField(const SectionReader& s)
{
    QueryField field;
    field.id = int(s.number(QStringLiteral("ID")));
    field.kind = s.text(QStringLiteral("Kind"));
    field.fieldExpr = s.text(QStringLiteral("FieldExpr"));
    field.displayName = s.text(QStringLiteral("DisplayName"));
    field.tableAlias = s.text(QStringLiteral("TableAlias"));
    field.editType = int(s.number(QStringLiteral("EditType")));
    field.fieldType = int(s.number(QStringLiteral("FieldType")));
    field.fieldSize = s.number(QStringLiteral("FieldSize"));
    field.quoted = s.number(QStringLiteral("Quoted")) != 0;
    field.uic = s.number(QStringLiteral("UIC")) != 0;
    field.uir = s.number(QStringLiteral("UIR")) != 0;
    field.operators = s.list(QStringLiteral("Operators"));
    field.customData = s.text(QStringLiteral("CustomData"));
    field.items = s.list(QStringLiteral("Items"));
    field.values = s.list(QStringLiteral("Values"));
    return field;
}

// The counts are taken as stated and not compared with the sections, so a file whose counts are
// off still loads and checkQueryModel() can report it.
void readMain(const SectionReader& s, QueryModel& model)
{
    model.version = s.text(QStringLiteral("Version"));
    model.operatCount = int(s.number(QStringLiteral("OperatCount")));
    model.tableCount = int(s.number(QStringLiteral("TableCount")));
    model.fieldCount = int(s.number(QStringLiteral("FieldCount")));
    model.condCount = int(s.number(QStringLiteral("CondCount")));
    model.fieldGroupCount = int(s.number(QStringLiteral("FieldGroups")));
    model.defaultMainTable = s.text(QStringLiteral("DefaultMainTable"));
    model.rootFieldsFirst = s.number(QStringLiteral("RootFieldsFirst")) != 0;
}

// Writes sections line by line with the file's line ends.
class SectionWriter
{
public:
    void header(const QString& name) { line(QLatin1Char('[') + name + QLatin1Char(']')); }
    // Escapes the quotes. Lists and numbers go through rawValue() instead, as escaping would turn
    // the quotes around list items into text.
    void text(const char* key, const QString& value) { rawValue(key, escape(value)); }
    void rawValue(const char* key, const QString& value)
    {
        line(QLatin1String(key) + QLatin1Char('=') + value);
    }
    void number(const char* key, qint64 value) { rawValue(key, QString::number(value)); }
    void flag(const char* key, bool value)
    {
        rawValue(key, value ? QStringLiteral("1") : QStringLiteral("0"));
    }
    void list(const char* key, const QStringList& items) { rawValue(key, joinList(items)); }
    // The other methods end up here, so each line gets its line end in one place.
    void line(const QString& text) { m_text += text + ModelLineEnd; }
    void endSection() { line(ModelBlankLine); }
    void endWithEmptyLine() { line(QString()); }
    const QString& result() const { return m_text; }

private:
    QString m_text;
};

void writeOperator(SectionWriter& w, const QueryOperator& op)
{
    w.text("Name", op.name);
    w.text("DisplayName", op.displayName);
    w.text("SQLName", op.sqlName);
    w.text("ValFormat", op.valFormat);
    w.text("ExprType", op.exprType);
    // Each type gets a comma after it, the last one too, so joinList() does not fit here. No types
    // give an empty value.
    QString types;
    for (const QString& type : op.appliedTypes)
        types += type + QLatin1Char(',');
    w.rawValue("AppliedTypes", types);
    w.text("ValueKind", op.valueKind);
}

void writeTable(SectionWriter& w, const QueryTable& table)
{
    w.text("DBName", table.dbName);
    w.text("Name", table.name);
    w.text("DisplayName", table.displayName);
    w.text("Alias", table.alias);
    w.flag("Quoted", table.quoted);
    w.text("Hints", table.hints);
    w.rawValue("DsgnPos", joinNumbers(table.dsgnPos));
    w.list("Links", table.links);
}

void writeLink(SectionWriter& w, const QueryLink& link)
{
    w.rawValue("FldName1", joinLinkFields(link.fields1));
    w.rawValue("FldName2", joinLinkFields(link.fields2));
    w.list("Operators", link.operators);
    w.flag("QuoteFields", link.quoteFields);
    w.text("LinkType", link.linkType);
}

void writeField(SectionWriter& w, const QueryField& field)
{
    w.number("ID", field.id);
    w.text("Kind", field.kind);
    w.text("FieldExpr", field.fieldExpr);
    w.text("DisplayName", field.displayName);
    // A virtual field has no TableAlias line; reading then gives the empty alias it had.
    if (!field.isVirtual())
        w.text("TableAlias", field.tableAlias);
    w.number("EditType", field.editType);
    w.number("FieldType", field.fieldType);
    w.number("FieldSize", field.fieldSize);
    w.flag("Quoted", field.quoted);
    w.flag("UIC", field.uic);
    w.flag("UIR", field.uir);
    w.list("Operators", field.operators);
    if (!field.customData.isEmpty())
        w.text("CustomData", field.customData);
    // A fixed list keeps both keys even when it has no entries; another field gets them only when
    // it has items.
    if (field.editType == EditFixedList || !field.items.isEmpty()) {
        w.list("Items", field.items);
        w.list("Values", field.values);
    }
}

} // namespace

// Splits at commas outside quotes. Empty text gives no items at all, while "a," gives two, the
// second empty. The quotes stay in the items during the loop, so a prefix before them, as in link
// fields, survives for the caller to handle.
QStringList splitList(const QString& value)
{
    QStringList items;
    if (value.isEmpty())
        return items;
    QString item;
    bool quoted = false;
    for (const QChar c : value) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(',') && !quoted) {
            items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    items << item;
    // Takes off quotes only where they enclose the whole item. The size test keeps a lone quote
    // from counting as both ends.
    for (QString& each : items) {
        if (each.size() >= 2 && each.startsWith(QLatin1Char('"')) &&
            each.endsWith(QLatin1Char('"')))
            each = each.mid(1, each.size() - 2);
    }
    return items;
}

QString joinList(const QStringList& items)
{
    QStringList quoted;
    for (const QString& item : items)
        quoted << quoteItem(item);
    return quoted.join(QLatin1Char(','));
}

// Two passes over the sections: the first gathers the table aliases, the second builds the model
// in file order. An unknown section name is a fault, so a new kind of section needs a branch here
// as well as in write().
QueryModel parse(const QByteArray& bytes)
{
    const QList<RawSection> sections = readSections(bytes);
    // Needed before any link is read, since a link may name a table that stands further down the
    // file.
    QSet<QString> aliases;
    for (const RawSection& section : sections) {
        if (section.name.startsWith(QLatin1String("Table:")))
            aliases.insert(SectionReader(section).text(QStringLiteral("Alias")));
    }
    QueryModel model;
    bool sawMain = false;
    QString previousTable;
    for (const RawSection& section : sections) {
        const SectionReader s(section);
        const QString& name = section.name;
        if (name == QLatin1String("Main")) {
            readMain(s, model);
            sawMain = true;
        } else if (name.startsWith(QLatin1String("Operator:"))) {
            model.operators << readOperator(s);
        } else if (name.startsWith(QLatin1String("Table:"))) {
            model.tables << readTable(s);
            // Remembered for the links that follow, whose names may allow more than one cut.
            previousTable = model.tables.last().alias;
        } else if (name.startsWith(QLatin1String("Link:"))) {
            model.links << readLink(
                s, splitLinkName(name.mid(5), aliases, previousTable, section.line));
        } else if (name.startsWith(QLatin1String("Field:")) &&
                   name.endsWith(QLatin1String(".SQL"))) {
            // SQL lines belong to the field read last, so the section's number must equal the
            // number of fields read so far: after three fields only [Field:3.SQL] fits.
            const int n = sectionNumber(section, QStringLiteral("Field:"));
            if (n != model.fields.size())
                fail(section.line,
                     QStringLiteral("[%1] does not follow the field it belongs to.").arg(name));
            model.fields.last().sql = section.lines;
        } else if (name.startsWith(QLatin1String("Field:"))) {
            // The number in a field's own header is not read; its place in the file decides. This
            // test has to come after the one for ".SQL", whose names start the same way.
            model.fields << readField(s);
        } else if (name.startsWith(QLatin1String("FieldGroup"))) {
            model.groups << QueryFieldGroup{s.text(QStringLiteral("GroupName")),
                                            s.numbers(QStringLiteral("Fields"))};
        } else if (name == QLatin1String("RootGroup")) {
            model.rootFields = s.numbers(QStringLiteral("Fields"));
        } else if (name == QLatin1String("DBSpecInfo")) {
            model.connectionString = s.text(QStringLiteral("ConnectionString"));
        } else {
            fail(section.line, QStringLiteral("[%1] is not a section of a query model.").arg(name));
        }
    }
    if (!sawMain)
        throw QueryModelError(QStringLiteral("The query model has no [Main] section."));
    return model;
}

// Builds the whole text in memory. Sections are numbered from 1 by their place in the lists,
// whatever numbers they had when read.
QByteArray write(const QueryModel& model)
{
    SectionWriter w;
    w.header(QStringLiteral("Main"));
    w.text("Version", model.version);
    // The counts go out as the model holds them, so countSections() must have run after entries
    // were added or removed.
    w.number("OperatCount", model.operatCount);
    w.number("TableCount", model.tableCount);
    w.number("FieldCount", model.fieldCount);
    w.number("CondCount", model.condCount);
    w.number("FieldGroups", model.fieldGroupCount);
    w.text("DefaultMainTable", model.defaultMainTable);
    w.flag("RootFieldsFirst", model.rootFieldsFirst);
    w.endSection();
    for (qsizetype i = 0; i < model.operators.size(); ++i) {
        w.header(QStringLiteral("Operator:%1").arg(i + 1));
        writeOperator(w, model.operators[i]);
        w.endSection();
    }
    for (qsizetype i = 0; i < model.tables.size(); ++i) {
        const QueryTable& table = model.tables[i];
        w.header(QStringLiteral("Table:%1").arg(i + 1));
        writeTable(w, table);
        w.endSection();
        // Links follow their first table directly, which lets parse() prefer that table when it
        // cuts the link's name.
        for (const QueryLink* link : model.linksFrom(table.alias)) {
            w.header(QStringLiteral("Link:%1-%2").arg(link->alias1, link->alias2));
            writeLink(w, *link);
            w.endSection();
        }
    }
    for (qsizetype i = 0; i < model.fields.size(); ++i) {
        const QueryField& field = model.fields[i];
        w.header(QStringLiteral("Field:%1").arg(i + 1));
        writeField(w, field);
        // With SQL to come, the field's keys end in an empty line instead, and the one-space line
        // follows only after the SQL.
        if (field.sql.isEmpty()) {
            w.endSection();
            continue;
        }
        w.endWithEmptyLine();
        w.header(QStringLiteral("Field:%1.SQL").arg(i + 1));
        // Escaped line by line, as readSections() unescapes them. The line breaks of the SQL are
        // those of the file.
        for (const QString& line : field.sql)
            w.line(escape(line));
        w.endSection();
    }
    for (qsizetype i = 0; i < model.groups.size(); ++i) {
        w.header(QStringLiteral("FieldGroup%1").arg(i + 1));
        w.text("GroupName", model.groups[i].name);
        w.rawValue("Fields", joinNumbers(model.groups[i].fields));
        w.endSection();
    }
    w.header(QStringLiteral("RootGroup"));
    w.rawValue("Fields", joinNumbers(model.rootFields));
    w.endWithEmptyLine();
    // The last section has no blank line after it; the end of the file ends it.
    w.header(QStringLiteral("DBSpecInfo"));
    w.text("ConnectionString", model.connectionString);
    return Cp1252::encode(w.result());
}

QueryModel load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw QueryModelError(QStringLiteral("The query model \"%1\" cannot be read: %2")
                                  .arg(path, file.errorString()));
    // parse() knows line numbers but no file, so its message is thrown again with the path behind
    // it.
    try {
        return parse(file.readAll());
    } catch (const QueryModelError& e) {
        throw QueryModelError(QStringLiteral("%1 (%2)").arg(e.message(), path));
    }
}

void save(const QueryModel& model, const QString& path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // open or write leaves an existing model as it was. The tests must stay in this order, as each
    // step needs the one before.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(write(model)) < 0 || !file.commit())
        throw QueryModelError(QStringLiteral("The query model \"%1\" cannot be written: %2")
                                  .arg(path, file.errorString()));
}

} // namespace QueryPanel::QueryModelFile
