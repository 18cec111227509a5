#include "platform/querypanel/QueryText.h"

#include "platform/querypanel/QuerySqlWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace QueryPanel::QueryText {
namespace {

const QString VersionKey = QStringLiteral("talvora-query");
constexpr int TextVersion = 1;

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

QStringList stringList(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& item : value.toArray())
        list << item.toString();
    return list;
}

QJsonObject definitionObject(const QueryModel& model, const QueryDefinition& query);
QueryDefinition definitionOf(const QueryModel& model, const QJsonObject& object);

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

QueryNode nodeOf(const QueryModel& model, const QJsonObject& object)
{
    QueryNode node;
    node.rowId = object.value("row").toInt();
    node.checked = object.value("checked").toBool(true);
    if (object.contains("items")) {
        node.kind = QueryNode::Kind::Group;
        const QString link = object.value("link").toString();
        for (int i = 0; i < 4; ++i) {
            if (link == QLatin1String(LinkNames[i]))
                node.link = GroupLink(i);
        }
        for (const QJsonValue& item : object.value("items").toArray())
            node.items.push_back(nodeOf(model, item.toObject()));
        return node;
    }
    node.fieldId = fieldOf(model, object);
    node.op = object.value("operator").toString();
    node.values = stringList(object.value("values"));
    node.captions = stringList(object.value("captions"));
    if (object.contains("subquery"))
        node.subQuery = std::make_shared<QueryDefinition>(
            definitionOf(model, object.value("subquery").toObject()));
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

QueryDefinition definitionOf(const QueryModel& model, const QJsonObject& object)
{
    QueryDefinition query;
    query.root = nodeOf(model, object.value("conditions").toObject());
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
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    const QJsonObject object = document.object();
    if (error.error != QJsonParseError::NoError || !object.contains(VersionKey))
        throw QueryError(QStringLiteral("This query was not saved by the query panel, so it cannot "
                                        "be opened there."));
    if (object.value(VersionKey).toInt() != TextVersion)
        throw QueryError(QStringLiteral("This query was saved in version %1 of the query panel's "
                                        "text, which this program cannot read.")
                             .arg(object.value(VersionKey).toInt()));
    return definitionOf(model, object);
}

} // namespace QueryPanel::QueryText
