/*
 * Turns a query definition into compact JSON and back by two mirrored recursions. Saving goes from
 * definitionObject into nodeObject, which calls itself for a group's items and definitionObject
 * again for a subquery; loading takes the same path through definitionOf and nodeOf. The text is
 * measured for nesting and checked for its version before a field is looked up in the model. The
 * keys are plain strings on both sides, so a key renamed in the writer has to be renamed in the
 * reader too.
 */
#include "platform/querypanel/QueryText.h"

#include "platform/querypanel/QuerySqlWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace QueryPanel::QueryText {
namespace {

// Its presence tells a text of our own from other JSON, its number whether this program can read
// it.
const QString VersionKey = QStringLiteral("talvora-query");
constexpr int TextVersion = 1;

// Indexed by GroupLink when saving and cast back from the index when loading, so the order must
// follow the enum. The words are part of the saved format.
const char* const LinkNames[] = {"all", "any", "none", "not all"};

QJsonObject fieldRef(const QueryModel& model, int fieldId)
{
    return QJsonObject{{"field", fieldId}, {"name", modelField(model, fieldId).displayName}};
}

// By ID when the name agrees, else by name: a model from another installation may number
// its fields otherwise.
int fieldOf(const QueryModel& model, const QJsonObject& object)
{
    const int id = object.value("field").toInt();
    const QString name = object.value("name").toString();
    // An ID whose field bears another name falls through to the search: 12 saved as "Surname" but
    // now "Birthday" leads to the first field displayed as "Surname".
    if (const QueryField* field = model.findField(id); field && field->displayName == name)
        return id;
    for (const QueryField& field : model.fields) {
        if (field.displayName == name)
            return field.id;
    }
    throw QueryError(QStringLiteral("The query uses the field \"%1\", which the query model does "
                                    "not have.")
                         .arg(name));
}

QJsonArray strings(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

// A value that is not an array gives an empty list, an item that is not a string an empty string.
QStringList stringList(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& item : value.toArray())
        list << item.toString();
    return list;
}

// Declared ahead because nodeObject and definitionObject call each other.
QJsonObject definitionObject(const QueryModel& model, const QueryDefinition& query);

QJsonObject nodeObject(const QueryModel& model, const QueryNode& node)
{
    QJsonObject object{{"row", node.rowId}, {"checked", node.checked}};
    if (node.isGroup()) {
        object.insert("link", QLatin1String(LinkNames[int(node.link)]));
        QJsonArray items;
        for (const QueryNode& item : node.items)
            items.append(nodeObject(model, item));
        object.insert("items", items);
        return object;
    }
    const QJsonObject field = fieldRef(model, node.fieldId);
    object.insert("field", field.value("field"));
    object.insert("name", field.value("name"));
    object.insert("operator", node.op);
    object.insert("values", strings(node.values));
    object.insert("captions", strings(node.captions));
    if (node.subQuery)
        object.insert("subquery", definitionObject(model, *node.subQuery));
    return object;
}

[[noreturn]] void refuseNesting()
{
    throw QueryError(QStringLiteral("This query nests its conditions too deeply (more than %1 "
                                    "levels), so the query panel cannot open it.")
                         .arg(MaxConditionNesting));
}

// How deep the text's objects and arrays nest, read before the JSON reader, which recurses.
int jsonNesting(const QByteArray& json)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    // Brackets inside strings do not count, and a backslash skips the character after it, so an
    // escaped quote does not end the string. {"a":["}"]} gives 2.
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

QueryDefinition definitionOf(const QueryModel& model, const QJsonObject& object, int depth);

// `depth`: the groups around this node, the root's not counted.
QueryNode nodeOf(const QueryModel& model, const QJsonObject& object, int depth)
{
    QueryNode node;
    node.rowId = object.value("row").toInt();
    // A node without "checked" reads as ticked.
    node.checked = object.value("checked").toBool(true);
    // The presence of "items", not of "link", makes a node a group; nodeObject writes it even for
    // an empty group.
    if (object.contains("items")) {
        // A group at depth MaxConditionNesting still loads; one deeper is refused before its items
        // are read.
        if (depth > MaxConditionNesting)
            refuseNesting();
        node.kind = QueryNode::Kind::Group;
        const QString link = object.value("link").toString();
        // An unknown word leaves the link that a new QueryNode starts with.
        for (int i = 0; i < 4; ++i) {
            if (link == QLatin1String(LinkNames[i]))
                node.link = GroupLink(i);
        }
        for (const QJsonValue& item : object.value("items").toArray())
            node.items.push_back(nodeOf(model, item.toObject(), depth + 1));
        return node;
    }
    node.fieldId = fieldOf(model, object);
    node.op = object.value("operator").toString();
    node.values = stringList(object.value("values"));
    node.captions = stringList(object.value("captions"));
    // The nested query starts one level deeper, so subqueries within subqueries use up the same
    // limit as groups within groups.
    if (object.contains("subquery"))
        node.subQuery = std::make_shared<QueryDefinition>(
            definitionOf(model, object.value("subquery").toObject(), depth + 1));
    return node;
}

QJsonObject definitionObject(const QueryModel& model, const QueryDefinition& query)
{
    QJsonArray results;
    for (const QueryResultField& result : query.results) {
        QJsonObject item = fieldRef(model, result.fieldId);
        item.insert("caption", result.caption);
        results.append(item);
    }
    return QJsonObject{{"conditions", nodeObject(model, query.root)},
                       {"results", results},
                       {"allFields", query.allFields}};
}

QueryDefinition definitionOf(const QueryModel& model, const QJsonObject& object, int depth)
{
    QueryDefinition query;
    query.root = nodeOf(model, object.value("conditions").toObject(), depth);
    query.root.kind = QueryNode::Kind::Group;
    for (const QJsonValue& item : object.value("results").toArray()) {
        const QJsonObject result = item.toObject();
        query.results.push_back(
            QueryResultField{fieldOf(model, result), result.value("caption").toString()});
    }
    query.allFields = object.value("allFields").toBool();
    return query;
}

} // namespace

QString save(const QueryModel& model, const QueryDefinition& query)
{
    QJsonObject object = definitionObject(model, query);
    object.insert(VersionKey, TextVersion);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QueryDefinition load(const QueryModel& model, const QString& text)
{
    const QByteArray json = text.toUtf8();
    // A group is an object holding an array; a subquery two objects more.
    if (jsonNesting(json) > 4 * MaxConditionNesting)
        refuseNesting();
    // On a parse error Qt returns a null document, whose object is empty, so the object can be
    // taken before the error is looked at.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    const QJsonObject object = document.object();
    if (error.error != QJsonParseError::NoError || !object.contains(VersionKey))
        throw QueryError(QStringLiteral("This query was not saved by the query panel, so the panel "
                                        "cannot open it."));
    if (object.value(VersionKey).toInt() != TextVersion)
        throw QueryError(QStringLiteral("This query was saved in version %1 of the query panel's "
                                        "text, which this program cannot read.")
                             .arg(object.value(VersionKey).toInt()));
    return definitionOf(model, object, 0);
}

} // namespace QueryPanel::QueryText
