// The query panel: an extract's conditions and result fields chosen from the query model. Each
// condition row has its check box, a field picker (the root fields first, then the model's
// groups), an operator picker (the field's operators as the model shows them) and value editors
// by the field's edit type: typed, a fixed list, the program's own editor (asked through
// OnCustomValueEx), or the rows of its value list. Groups combine their rows by all, any, none
// or not all and stand in brackets. The query itself is a QueryPanel::Query.
#pragma once

#include "platform/querypanel/Query.h"
#include "platform/querypanel/QueryGaps.h"
#include "platform/querypanel/ValueList.h"

#include <QColor>
#include <QWidget>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;
namespace Db {
class Connection;
}

namespace QueryPanel {

// What changed in a condition row (OnConditionChange).
enum ConditionChange
{
    ChangedField = 1,
    ChangedOperator = 2,
    ChangedValue = 3,
    ChangedChecked = 4,
    ChangedRows = 5
};

class QueryPanelWidget : public QWidget, public QuerySource
{
    Q_OBJECT
public:
    explicit QueryPanelWidget(QWidget* parent = nullptr);
    ~QueryPanelWidget() override;

    // --- Settings.
    void setConnectionString(const QString& connectionString);
    QString connectionString() const { return m_connectionString; }
    bool OptSelectDistinct = false;
    bool AutoScroll = false;
    QString SQLDateFormat;
    QString SQLDateTimeFormat;
    QString QuoteSymbol1 = QStringLiteral("[");
    QString QuoteSymbol2 = QStringLiteral("]");
    bool OptShowGroupName = true;
    bool OptAndOrStyle = true;
    bool Opt3DStyle = true;
    bool OptShowBracketRows = true;
    bool OptShowCheckBoxes = true;
    bool QuoteDate = false;
    bool OptSortListData = true;
    bool OptBracketJoins = true;
    void setOperatorColor(int windowsColour);
    void setBoolOpColor(int windowsColour);
    void setValueColor(int windowsColour);
    QColor operatorColor() const { return m_operatorColor; }
    QColor boolOpColor() const { return m_boolOpColor; }
    QColor valueColor() const { return m_valueColor; }

    // Reads the query model; a missing or unreadable file raises OnError and leaves the panel
    // empty. True when it was read.
    bool LoadStructureFromFile(const QString& path);
    const QueryModel& model() const { return *m_model; }
    void Activate();
    // A panel for a subquery of `outer`: its model, connection and look, no result fields of
    // its own (the dialog around it chooses the one field a subquery selects).
    void nestIn(const QueryPanelWidget& outer);

    // --- The query.
    Query& query() { return *m_query; }
    void ClearAll();
    void BuildQuery() override;
    QString SQL() const override { return m_query->SQL(); }
    QString SQLSelectClause() const { return m_query->SQLSelectClause(); }
    ResultFieldList ResultFields() const override { return m_query->ResultFields(); }
    QueryNode* ConditionByID(int rowId) { return m_query->ConditionByID(rowId); }
    QString SaveQueryToString() const { return m_query->SaveQueryToString(); }
    void LoadQueryFromString(const QString& text);
    void ParseSQL(const QString& sql);
    void setDefinition(const QueryDefinition& definition);
    // The ticked rows that cannot be written yet; each is marked on the panel.
    std::vector<ConditionGap> conditionGaps() const;
    // Brings a row into view and gives it the focus.
    void showRow(int rowId);

    // --- Editing, as the row buttons do it.
    // A new condition on the first field offered, in group `parentRowId`; its row ID.
    int addConditionRow(int parentRowId = 0);
    int addGroupRow(int parentRowId = 0);
    void removeRow(int rowId);
    // The fields offered for conditions, root fields first, each with its group's name.
    QList<std::pair<QString, const QueryField*>> conditionFields() const;
    // The rows offered by a field's fixed list or value list, sorted when OptSortListData.
    QList<ValueChoice> valueChoices(const QueryField& field);
    // The result-field editor: every result field offered, ticked when chosen. `modal` 0 shows
    // it as a dialog and applies it on OK.
    void ShowResultFieldsDlg(int modal);

    // The tree the rows are shown in (for tests and the window's layout).
    QTreeWidget* tree() const { return m_tree; }
    // Wide enough for the widest row beside the tree's frame and its scroll bar.
    QSize sizeHint() const override;
    // The row's item in the tree.
    QTreeWidgetItem* itemOf(int rowId) const;
    // Sets a condition row's parts as its pickers and editors do, raising the same signals.
    void setRowField(int rowId, int fieldId);
    void setRowOperator(int rowId, const QString& op);
    void setRowValue(int rowId, int index, const QString& value, const QString& caption);
    void setRowChecked(int rowId, bool checked);
    void setGroupLink(int rowId, GroupLink link);
    // The SubQuery row's nested query, as its dialog sets it.
    void setRowSubQuery(int rowId, const QueryDefinition& subQuery);
    // Opens the dialog that builds a SubQuery row's nested query.
    void editSubQuery(int rowId);
    // Opens the dialog that picks a list operator's items from the field's own list.
    void chooseListValues(int rowId);

signals:
    void OnChange();
    void OnConditionChange(int RowID, int WhatChanged);
    void OnSetValue(int RowID, const QString& AValue, const QString& ACaption);
    void OnParamListChange();
    void OnCustomValueEx(int RowID, int Left, int Top, int ValueIndex, const QString& AValue);
    void OnError(int ErrorCode, const QString& ErrorMessage);
    // A subquery's dialog made its own panel: whoever answers this panel's events answers it.
    void OnNestedPanel(QueryPanel::QueryPanelWidget* nested);

private:
    void rebuild();
    void addNodeItems(QTreeWidgetItem* parent, const QueryNode& node);
    QWidget* conditionEditor(const QueryNode& node);
    QWidget* groupEditor(const QueryNode& node);
    QWidget* valueEditor(const QueryNode& node, const QueryField& field, int index);
    QWidget* subQueryButton(const QueryNode& node);
    void conditionChanged(int rowId, int what);
    // The mark and tip of each row that cannot be written yet.
    void refreshMarks();
    void focusRowPart(int rowId, const char* name);
    Db::Connection* valueConnection();

    std::shared_ptr<const QueryModel> m_model;
    std::unique_ptr<Query> m_query;
    std::unique_ptr<Db::Connection> m_connection;
    QString m_connectionString;
    QColor m_operatorColor{0, 128, 0};
    QColor m_boolOpColor{128, 128, 128};
    QColor m_valueColor{192, 0, 0};
    QTreeWidget* m_tree;
    QPushButton* m_addRow;
    QPushButton* m_addGroup;
    QPushButton* m_results;
};

} // namespace QueryPanel
