// The query model: which operators a condition may use and with which SQL, which tables and
// saved queries reports draw on under which aliases and how they join, which fields are offered
// for conditions and results, and how the pickers group them. Read from and written to its file
// by QueryModelFile; checked by QueryModelCheck.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace QueryPanel {

// Type numbers of the fields; the names are those of the operators' AppliedTypes and ExprType.
enum FieldTypeNumber
{
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftAutoInc = 14,
    ftMemo = 16,
    ftFmtMemo = 18,
    ftFixedChar = 23,
    ftWideString = 24,
    ftLargeint = 25,
    ftBinary = 255
};

// "ftString" for 1 and so on; empty for a number without a name.
QString fieldTypeName(int number);

// How a condition's value is entered.
enum EditTypeNumber
{
    EditTyped = 0,
    EditFixedList = 2,
    EditCustom = 3,
    EditValueList = 4
};

struct QueryOperator
{
    QString name;
    QString displayName;
    QString sqlName; // @f the field, @1 and @2 the values
    QString valFormat;
    QString exprType;
    QStringList appliedTypes; // type names
    QString valueKind;        // vkScalar, vkList, vkSubQuery

    bool operator==(const QueryOperator&) const = default;
};

struct QueryTable
{
    QString dbName;
    QString name;
    QString displayName;
    QString alias;
    bool quoted = true;
    QString hints;
    QList<int> dsgnPos; // left, top, width, height
    QStringList links;  // aliases joined from this table, one per link

    // "[Grading Calendar] AS Grading_Calendar": the table under its alias in a FROM clause.
    QString fromItem() const;

    bool operator==(const QueryTable&) const = default;
};

struct QueryLink
{
    QString alias1;
    QString alias2;
    QStringList fields1; // one per joined pair
    QStringList fields2;
    QStringList operators;
    bool quoteFields = true;
    QString linkType; // Inner, Left, Right, Full

    bool operator==(const QueryLink&) const = default;
};

struct QueryField
{
    int id = 0;
    QString kind = QStringLiteral("kfkData"); // or kfkVirtual
    QString fieldExpr;
    QString displayName;
    QString tableAlias; // empty for a virtual field
    int editType = EditTyped;
    int fieldType = ftString;
    qint64 fieldSize = 0;
    bool quoted = true;
    bool uic = true; // offered for conditions
    bool uir = true; // offered as a result field
    QStringList operators;
    QString customData;
    QStringList items;
    QStringList values;
    QStringList sql; // the value-list SQL, line by line

    bool isVirtual() const { return kind == QLatin1String("kfkVirtual"); }
    bool operator==(const QueryField&) const = default;
};

struct QueryFieldGroup
{
    QString name;
    QList<int> fields;

    bool operator==(const QueryFieldGroup&) const = default;
};

struct QueryModel
{
    // [Main] as the file states it; countSections() sets the counts from the sections.
    QString version = QStringLiteral("3.5");
    int operatCount = 0;
    int tableCount = 0;
    int fieldCount = 0;
    int condCount = 0;
    int fieldGroupCount = 0;
    QString defaultMainTable;
    bool rootFieldsFirst = true;

    QList<QueryOperator> operators;
    QList<QueryTable> tables;
    QList<QueryLink> links; // each after its first table in the file
    QList<QueryField> fields;
    QList<QueryFieldGroup> groups;
    QList<int> rootFields;
    QString connectionString;

    void countSections();

    const QueryOperator* findOperator(const QString& name) const;
    const QueryTable* findTable(const QString& alias) const;
    const QueryField* findField(int id) const;
    QList<const QueryLink*> linksFrom(const QString& alias) const;

    bool operator==(const QueryModel&) const = default;
};

} // namespace QueryPanel
