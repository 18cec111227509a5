/*
 * Shows a query's conditions as a tree of editor rows and writes the user's edits back into the
 * query. The Query object holds the truth: rebuild throws the rows away and makes them anew from
 * its definition, while the editors' signals call the setters, which change the node found by its
 * row ID. A setter then rebuilds if the row's look has to change, and ends in conditionChanged,
 * which refreshes the warning marks before it tells listeners. Value lists come through a
 * connection opened on first need. Subqueries are edited in a dialog with a nested panel, which
 * takes its model and settings from this one through nestIn.
 */
#include "platform/querypanel/ui/QueryPanel.h"

#include "platform/db/Connection.h"
#include "platform/querypanel/QueryModelFile.h"
#include "platform/querypanel/ui/SubQueryDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace QueryPanel {
namespace {

// A Windows colour holds red in its lowest byte and blue in its third: 0xFF8000 gives red 0, green
// 128, blue 255.
QColor fromWindowsColour(int colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Line edits draw with Text, buttons with ButtonText and labels with WindowText, so setting all
// three lets one function colour each kind of editor.
void paintText(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// How many values an operator's template takes.
int valuePlaces(const QueryOperator& op)
{
    if (op.valueKind == QLatin1String("vkSubQuery"))
        return 0;
    // "@2" is looked for first, because a template with two values holds "@1" as well: one with
    // "@1" and "@2" gives 2, one with "@1" alone gives 1.
    return op.sqlName.contains(QLatin1String("@2"))   ? 2
           : op.sqlName.contains(QLatin1String("@1")) ? 1
                                                      : 0;
}

// Indexed by GroupLink, and the picker's index is cast back to it, so the order must follow the
// enum.
const char* const PanelLinkWords[] = {"All of the following", "Any of the following",
                                      "None of the following", "Not all of the following"};

// Searches below `group` depth first and takes the node out with everything under it. The group
// passed in is not itself compared, so the root cannot be removed this way.
bool removeNode(QueryNode& group, int rowId)
{
    for (auto it = group.items.begin(); it != group.items.end(); ++it) {
        if (it->rowId == rowId) {
            // The erase invalidates the iterator, so the search has to end here.
            group.items.erase(it);
            return true;
        }
        if (it->isGroup() && removeNode(*it, rowId))
            return true;
    }
    return false;
}

} // namespace

QueryPanelWidget::QueryPanelWidget(QWidget* parent)
    : QWidget(parent), m_model(std::make_shared<QueryModel>()),
      m_query(std::make_unique<Query>(*m_model)), m_tree(new QTreeWidget(this)),
      m_addRow(new QPushButton(QStringLiteral("Add condition"), this)),
      m_addGroup(new QPushButton(QStringLiteral("Add group"), this)),
      m_results(new QPushButton(QStringLiteral("Result fields..."), this))
{
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setRootIsDecorated(true);
    m_tree->header()->setStretchLastSection(true);
    m_addRow->setObjectName(QStringLiteral("addRow"));
    m_addGroup->setObjectName(QStringLiteral("addGroup"));
    m_results->setObjectName(QStringLiteral("resultFields"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_addRow);
    buttons->addWidget(m_addGroup);
    buttons->addStretch();
    buttons->addWidget(m_results);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    layout->addLayout(buttons);
    connect(m_addRow, &QPushButton::clicked, this, [this] { addConditionRow(); });
    connect(m_addGroup, &QPushButton::clicked, this, [this] { addGroupRow(); });
    connect(m_results, &QPushButton::clicked, this, [this] { ShowResultFieldsDlg(0); });
    // Comes last because it needs the tree and the query; even an empty query shows its root
    // group.
    rebuild();
}

QueryPanelWidget::~QueryPanelWidget() = default;

// Drops the open connection, so the next value list opens one with the new string.
void QueryPanelWidget::setConnectionString(const QString& connectionString)
{
    m_connectionString = connectionString;
    m_connection.reset();
}

// The colour setters only store the colour. Rows already shown keep theirs until the next rebuild,
// which Activate brings about.
void QueryPanelWidget::setOperatorColor(int windowsColour)
{
    m_operatorColor = fromWindowsColour(windowsColour);
}

void QueryPanelWidget::setBoolOpColor(int windowsColour)
{
    m_boolOpColor = fromWindowsColour(windowsColour);
}

void QueryPanelWidget::setValueColor(int windowsColour)
{
    m_valueColor = fromWindowsColour(windowsColour);
}

// Replaces the model and starts an empty query over it, so the conditions shown before are gone
// whether or not the file could be read. On failure an empty model takes the place of the old one.
bool QueryPanelWidget::LoadStructureFromFile(const QString& path)
{
    std::shared_ptr<QueryModel> model;
    QString failure;
    try {
        model = std::make_shared<QueryModel>(QueryModelFile::load(path));
    } catch (const QueryModelError& e) {
        failure = e.message();
        model = std::make_shared<QueryModel>();
    }
    // The old query is destroyed while its own model is still held by m_model; only then is that
    // model let go. Keep this order.
    m_query = std::make_unique<Query>(*model);
    m_model = std::move(model);
    rebuild();
    // Reported after the rebuild, so a listener already finds the panel in its new state.
    if (!failure.isEmpty()) {
        emit OnError(2, failure);
        return false;
    }
    return true;
}

void QueryPanelWidget::Activate()
{
    setEnabled(true);
    rebuild(); // with the colours and options set since the model was read
}

// Makes this panel a subquery editor over the outer panel's model, so field IDs mean the same in
// both. The outer conditions are not taken over, and the connection is not shared: this panel
// opens its own from the same string.
void QueryPanelWidget::nestIn(const QueryPanelWidget& outer)
{
    m_model = outer.m_model;
    m_query = std::make_unique<Query>(*m_model);
    setConnectionString(outer.m_connectionString);
    OptShowGroupName = outer.OptShowGroupName;
    OptShowCheckBoxes = outer.OptShowCheckBoxes;
    OptSortListData = outer.OptSortListData;
    m_operatorColor = outer.m_operatorColor;
    m_boolOpColor = outer.m_boolOpColor;
    m_valueColor = outer.m_valueColor;
    // The button would open the result field dialog, which this panel does not offer to the user
    // when nested.
    m_results->hide();
    rebuild();
}

void QueryPanelWidget::ClearAll()
{
    m_query->ClearAll();
    rebuild();
}

void QueryPanelWidget::BuildQuery()
{
    m_query->BuildQuery();
}

// If the query throws, the rebuild is not reached and the tree keeps the rows it had. The same
// holds for ParseSQL.
void QueryPanelWidget::LoadQueryFromString(const QString& text)
{
    m_query->LoadQueryFromString(text);
    rebuild();
}

void QueryPanelWidget::ParseSQL(const QString& sql)
{
    m_query->ParseSQL(sql);
    rebuild();
}

void QueryPanelWidget::setDefinition(const QueryDefinition& definition)
{
    m_query->setDefinition(definition);
    rebuild();
}

std::vector<ConditionGap> QueryPanelWidget::conditionGaps() const
{
    // The qualified name is needed: inside the class, the member of the same name hides the free
    // function.
    return QueryPanel::conditionGaps(*m_model, m_query->definition().root);
}

// Selects the row and scrolls to it. A condition row also gets the focus in its field picker; a
// group row has none and is only selected. An unknown ID does nothing.
void QueryPanelWidget::showRow(int rowId)
{
    QTreeWidgetItem* item = itemOf(rowId);
    if (!item)
        return;
    m_tree->setCurrentItem(item);
    m_tree->scrollToItem(item);
    if (QWidget* row = m_tree->itemWidget(item, 0)) {
        if (auto* field = row->findChild<QComboBox*>(QStringLiteral("field")))
            field->setFocus();
    }
}

// Lists the fields a condition may use, paired with their group's name, in the order the picker
// shows them. Root fields carry an empty group name and go before or after the groups as the model
// says. IDs the model does not know and fields without `uic` are left out; a field named in two
// groups appears twice.
QList<std::pair<QString, const QueryField*>> QueryPanelWidget::conditionFields() const
{
    QList<std::pair<QString, const QueryField*>> fields;
    auto add = [&](const QString& group, const QList<int>& ids) {
        for (int id : ids) {
            const QueryField* field = m_model->findField(id);
            if (field && field->uic)
                fields.append({group, field});
        }
    };
    if (m_model->rootFieldsFirst)
        add(QString(), m_model->rootFields);
    for (const QueryFieldGroup& group : m_model->groups)
        add(group.name, group.fields);
    if (!m_model->rootFieldsFirst)
        add(QString(), m_model->rootFields);
    return fields;
}

// Opens the connection on first use and keeps it. Without a connection string it returns null,
// which valueListOf reports for a field that has list SQL.
Db::Connection* QueryPanelWidget::valueConnection()
{
    if (!m_connection && !m_connectionString.isEmpty()) {
        auto connection = std::make_unique<Db::Connection>();
        connection->open(m_connectionString, false);
        // Stored only once open() has succeeded, so a failed attempt leaves no half-open
        // connection behind and the next call tries again.
        m_connection = std::move(connection);
    }
    return m_connection.get();
}

// A list that cannot be read is reported through OnError and comes back empty, so one bad list
// does not stop the building of the other rows.
QList<ValueChoice> QueryPanelWidget::valueChoices(const QueryField& field)
{
    QList<ValueChoice> choices;
    try {
        // A fixed list is read without asking for a connection, so it works even when the database
        // cannot be opened.
        choices = valueListOf(field.editType == EditFixedList ? nullptr : valueConnection(), field);
    } catch (const talvora::Error& e) {
        emit OnError(3, QStringLiteral("The list of %1 cannot be read: %2")
                            .arg(field.displayName, e.message()));
        return {};
    }
    // Fixed lists keep the model's order. The stable sort leaves rows with equal captions in the
    // order the SQL gave them.
    if (OptSortListData && field.editType == EditValueList)
        std::stable_sort(choices.begin(), choices.end(), [](const auto& a, const auto& b) {
            return a.second.compare(b.second, Qt::CaseInsensitive) < 0;
        });
    return choices;
}

// Adds a row with the first offered field and that field's first operator, its values still empty.
// Returns the new row's ID, or 0, which is the root's ID, when the model offers no field.
int QueryPanelWidget::addConditionRow(int parentRowId)
{
    const auto fields = conditionFields();
    if (fields.isEmpty())
        return 0;
    const QueryField* field = fields.first().second;
    const int row =
        m_query->addCondition(field->id, field->operators.value(0), {}, {}, parentRowId);
    // The rebuild comes before conditionChanged, so the marks are set on the new row and listeners
    // can already find it.
    rebuild();
    conditionChanged(row, ChangedRows);
    return row;
}

int QueryPanelWidget::addGroupRow(int parentRowId)
{
    const int group = m_query->addGroup(GroupLink::Any, parentRowId);
    rebuild();
    conditionChanged(group, ChangedRows);
    return group;
}

// Edits a copy of the definition and sets it back whole. An ID not found below the root changes
// nothing and raises no signal; otherwise the signals carry the ID of a row that is already gone.
void QueryPanelWidget::removeRow(int rowId)
{
    QueryDefinition definition = m_query->definition();
    if (!removeNode(definition.root, rowId))
        return;
    m_query->setDefinition(definition);
    rebuild();
    conditionChanged(rowId, ChangedRows);
}

void QueryPanelWidget::setRowField(int rowId, int fieldId)
{
    QueryNode* node = ConditionByID(rowId);
    const QueryField* field = m_model->findField(fieldId);
    // Picking the same field again must not wipe the row's values.
    if (!node || !field || node->fieldId == fieldId)
        return;
    node->fieldId = fieldId;
    // The old operator and values belonged to the old field, so the row starts over with the new
    // field's first operator, or an empty one if it has none.
    node->op = field->operators.value(0);
    node->values.clear();
    node->captions.clear();
    rebuild();
    focusRowPart(rowId, "operator");
    conditionChanged(rowId, ChangedField);
}

// Keeps the values: going from an operator with two values to one with a single value hides the
// second, and going back shows it again.
void QueryPanelWidget::setRowOperator(int rowId, const QString& op)
{
    QueryNode* node = ConditionByID(rowId);
    if (!node || node->op == op)
        return;
    node->op = op;
    rebuild();
    focusRowPart(rowId, "operator");
    conditionChanged(rowId, ChangedOperator);
}

// Takes a value from an editor into the node. The rows are not rebuilt here, since the editor that
// called already shows what was entered.
void QueryPanelWidget::setRowValue(int rowId, int index, const QString& value,
                                   const QString& caption)
{
    QueryNode* node = ConditionByID(rowId);
    if (!node || index < 0)
        return;
    const QueryOperator* op = m_model->findOperator(node->op);
    // The whole list comes as one text, so `index` plays no part: "3, 5,7" is stored as 3, 5 and
    // 7, each its own caption.
    if (op && op->valueKind == QLatin1String("vkList")) {
        // A list is typed as its items separated by commas.
        node->values = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString& item : node->values)
            item = item.trimmed();
        node->captions = node->values;
    } else {
        // Pads both lists up to the index, so the second value can be entered first: index 1 on an
        // empty row gives an empty value and then the new one.
        while (node->values.size() <= index)
            node->values << QString();
        while (node->captions.size() <= index)
            node->captions << QString();
        // A line edit reports the end of editing on losing focus too, so unchanged text must not
        // count as a change.
        if (node->values[index] == value && node->captions[index] == caption)
            return;
        node->values[index] = value;
        node->captions[index] = caption;
    }
    emit OnSetValue(rowId, value, caption);
    conditionChanged(rowId, ChangedValue);
}

void QueryPanelWidget::setRowChecked(int rowId, bool checked)
{
    QueryNode* node = ConditionByID(rowId);
    if (!node || node->checked == checked)
        return;
    node->checked = checked;
    conditionChanged(rowId, ChangedChecked);
}

// Reported as ChangedRows without a rebuild, as the picker already shows the new link.
void QueryPanelWidget::setGroupLink(int rowId, GroupLink link)
{
    QueryNode* node = ConditionByID(rowId);
    if (!node || !node->isGroup() || node->link == link)
        return;
    node->link = link;
    conditionChanged(rowId, ChangedRows);
}

void QueryPanelWidget::focusRowPart(int rowId, const char* name)
{
    // The row's editors are new after a rebuild: the focus goes back where the user was.
    QTreeWidgetItem* item = itemOf(rowId);
    QWidget* row = item ? m_tree->itemWidget(item, 0) : nullptr;
    if (QWidget* part = row ? row->findChild<QWidget*>(QLatin1String(name)) : nullptr)
        part->setFocus();
}

void QueryPanelWidget::setRowSubQuery(int rowId, const QueryDefinition& subQuery)
{
    QueryNode* node = ConditionByID(rowId);
    // Compares by content, so accepting the dialog without a change raises no signal.
    if (!node || node->isGroup() || (node->subQuery && *node->subQuery == subQuery))
        return;
    // The row gets its own copy, so the caller's definition can go away or change afterwards.
    node->subQuery = std::make_shared<QueryDefinition>(subQuery);
    rebuild();
    conditionChanged(rowId, ChangedValue);
}

// Opens the nested panel on the row's present subquery, or on none. The result is stored only when
// the dialog is accepted, and goes by row ID rather than through the node pointer held since
// before the dialog ran.
void QueryPanelWidget::editSubQuery(int rowId)
{
    const QueryNode* node = ConditionByID(rowId);
    const QueryField* field = node ? m_model->findField(node->fieldId) : nullptr;
    if (!field)
        return;
    SubQueryDialog dialog(*this, *field, node->subQuery.get(), this);
    // Emitted before exec(), so that listeners can connect to the nested panel before the user
    // works in it.
    emit OnNestedPanel(dialog.panel());
    if (dialog.exec() == QDialog::Accepted)
        setRowSubQuery(rowId, dialog.definition());
}

// The common end of an edit. The marks are brought up to date first, then the specific signal goes
// out, then the general one.
void QueryPanelWidget::conditionChanged(int rowId, int what)
{
    refreshMarks();
    emit OnConditionChange(rowId, what);
    emit OnChange();
}

// Sets or clears the warning on the existing rows from the current gaps, without rebuilding them,
// so an editor in use keeps its focus.
void QueryPanelWidget::refreshMarks()
{
    QHash<int, QString> reasons;
    for (const ConditionGap& gap : conditionGaps())
        reasons.insert(gap.rowId, gap.reason);
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        QWidget* row = m_tree->itemWidget(*it, 0);
        auto* mark = row ? row->findChild<QLabel*>(QStringLiteral("gap")) : nullptr;
        // Group rows have no mark.
        if (!mark)
            continue;
        // A row with no gap gets an empty string from the hash, which hides its mark and clears
        // its tip.
        const QString reason = reasons.value((*it)->data(0, Qt::UserRole).toInt());
        const QString tip = reason.isEmpty()
                                ? QString()
                                : QStringLiteral("This condition is not complete: %1").arg(reason);
        mark->setToolTip(tip);
        mark->setVisible(!reason.isEmpty());
        row->setToolTip(tip);
    }
}

// Walks the tree for the item holding this row ID, put there by addNodeItems; null when there is
// none.
QTreeWidgetItem* QueryPanelWidget::itemOf(int rowId) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == rowId)
            return *it;
    }
    return nullptr;
}

// Makes the tree anew from the query's definition. All editors are replaced, so widget and item
// pointers taken before the call must not be used after it; look them up again by row ID.
void QueryPanelWidget::rebuild()
{
    m_tree->clear();
    addNodeItems(nullptr, m_query->definition().root);
    m_tree->expandAll();
    refreshMarks();
    // A narrow window scrolls the rows sideways rather than squeezing their pickers.
    int widest = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        // Top-level rows are indented as well, hence depth + 1: a row one level below the root,
        // with an indentation of 20 and a hint of 400, needs 440.
        int depth = 0;
        for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++depth;
        if (QWidget* row = m_tree->itemWidget(*it, 0))
            widest =
                std::max(widest, (depth + 1) * m_tree->indentation() + row->sizeHint().width());
    }
    m_tree->header()->setMinimumSectionSize(widest);
    // sizeHint depends on the width just set, so the surrounding layout has to ask again.
    updateGeometry();
}

// Asks for enough width to show the widest row unscrolled. The header's minimum section size is
// where rebuild keeps that width; the tree's frame on both sides and a vertical scroll bar are
// added.
QSize QueryPanelWidget::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    const int rows = m_tree->header()->minimumSectionSize() + 2 * m_tree->frameWidth() +
                     m_tree->verticalScrollBar()->sizeHint().width();
    hint.setWidth(std::max(hint.width(), rows));
    return hint;
}

// Adds one item for the node and then, in order, its children below it, so the tree mirrors the
// query. Only the root is passed a null parent and becomes the top-level item.
void QueryPanelWidget::addNodeItems(QTreeWidgetItem* parent, const QueryNode& node)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    // The key by which itemOf and refreshMarks match an item to its node.
    item->setData(0, Qt::UserRole, node.rowId);
    m_tree->setItemWidget(item, 0, node.isGroup() ? groupEditor(node) : conditionEditor(node));
    for (const QueryNode& child : node.items)
        addNodeItems(item, child);
}

QWidget* QueryPanelWidget::groupEditor(const QueryNode& node)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 1, 2, 1);
    // The handlers capture the ID, not the node: nodes may move or vanish when the query changes,
    // while the ID can be looked up afresh.
    const int rowId = node.rowId;
    // ID 0 is the root, which gets neither a tick box here nor a Remove button below.
    if (OptShowCheckBoxes && rowId != 0) {
        auto* check = new QCheckBox(row);
        // Set before connecting, since toggled also fires when code changes the box; otherwise
        // building the row would count as an edit. The link picker below follows the same order.
        check->setChecked(node.checked);
        connect(check, &QCheckBox::toggled, this,
                [this, rowId](bool on) { setRowChecked(rowId, on); });
        layout->addWidget(check);
    }
    auto* link = new QComboBox(row);
    link->setObjectName(QStringLiteral("link"));
    for (const char* word : PanelLinkWords)
        link->addItem(QLatin1String(word));
    link->setCurrentIndex(int(node.link));
    paintText(link, m_boolOpColor);
    connect(link, &QComboBox::currentIndexChanged, this,
            [this, rowId](int index) { setGroupLink(rowId, GroupLink(index)); });
    layout->addWidget(link);
    auto* add = new QPushButton(QStringLiteral("+"), row);
    add->setToolTip(QStringLiteral("Add a condition to this group"));
    connect(add, &QPushButton::clicked, this, [this, rowId] { addConditionRow(rowId); });
    layout->addWidget(add);
    if (rowId != 0) {
        auto* remove = new QPushButton(QStringLiteral("Remove"), row);
        connect(remove, &QPushButton::clicked, this, [this, rowId] { removeRow(rowId); });
        layout->addWidget(remove);
    }
    layout->addStretch();
    return row;
}

// Lays out one condition from left to right: mark, tick box, field, operator, then the values or
// the subquery button, and Remove. The object names given here are how showRow, focusRowPart and
// refreshMarks find the parts.
QWidget* QueryPanelWidget::conditionEditor(const QueryNode& node)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 1, 2, 1);
    const int rowId = node.rowId;
    // Shown while the row cannot be written, its tip saying why (refreshMarks).
    auto* mark = new QLabel(row);
    mark->setObjectName(QStringLiteral("gap"));
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize);
    mark->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
    QSizePolicy keepPlace = mark->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true); // the rows' pickers stay in line
    mark->setSizePolicy(keepPlace);
    mark->setVisible(false);
    layout->addWidget(mark);
    if (OptShowCheckBoxes) {
        auto* check = new QCheckBox(row);
        check->setObjectName(QStringLiteral("checked"));
        check->setChecked(node.checked);
        connect(check, &QCheckBox::toggled, this,
                [this, rowId](bool on) { setRowChecked(rowId, on); });
        layout->addWidget(check);
    }
    auto* fieldPicker = new QComboBox(row);
    fieldPicker->setObjectName(QStringLiteral("field"));
    // Wide enough for most names; the longest show whole in the open list.
    fieldPicker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fieldPicker->setMinimumContentsLength(22);
    QString group = QStringLiteral("\x01");
    for (const auto& [groupName, field] : conditionFields()) {
        // A heading goes in where the group name changes. It is disabled, so it cannot be picked,
        // and carries no field ID.
        if (OptShowGroupName && groupName != group && !groupName.isEmpty()) {
            fieldPicker->addItem(groupName);
            auto* model = qobject_cast<QStandardItemModel*>(fieldPicker->model());
            if (model)
                model->item(fieldPicker->count() - 1)->setEnabled(false);
        }
        group = groupName;
        fieldPicker->addItem(field->displayName, field->id);
    }
    // A field that is not offered gives index -1, which leaves the picker blank. The activated
    // signal below fires on the user's choice only, not on this call.
    fieldPicker->setCurrentIndex(fieldPicker->findData(node.fieldId));
    connect(fieldPicker, &QComboBox::activated, this, [this, rowId, fieldPicker](int index) {
        setRowField(rowId, fieldPicker->itemData(index).toInt());
    });
    layout->addWidget(fieldPicker);

    const QueryField* field = m_model->findField(node.fieldId);
    auto* opPicker = new QComboBox(row);
    opPicker->setObjectName(QStringLiteral("operator"));
    paintText(opPicker, m_operatorColor);
    if (field) {
        // Operators the field names but the model does not define are left out.
        for (const QString& name : field->operators) {
            if (const QueryOperator* op = m_model->findOperator(name))
                opPicker->addItem(op->displayName, op->name);
        }
    }
    opPicker->setCurrentIndex(opPicker->findData(node.op));
    connect(opPicker, &QComboBox::activated, this, [this, rowId, opPicker](int index) {
        setRowOperator(rowId, opPicker->itemData(index).toString());
    });
    layout->addWidget(opPicker);

    const QueryOperator* op = m_model->findOperator(node.op);
    if (field && op && op->valueKind == QLatin1String("vkSubQuery"))
        layout->addWidget(subQueryButton(node));
    if (field && op) {
        // A subquery operator has no value places, so its row gets the button alone.
        const int places = valuePlaces(*op);
        for (int i = 0; i < places; ++i) {
            // The operator's word stands between the values: with two places the row reads value1,
            // valFormat, value2.
            if (i > 0 && !op->valFormat.isEmpty()) {
                auto* word = new QLabel(op->valFormat, row);
                paintText(word, m_boolOpColor);
                layout->addWidget(word);
            }
            layout->addWidget(valueEditor(node, *field, i));
        }
    }
    auto* remove = new QPushButton(QStringLiteral("Remove"), row);
    connect(remove, &QPushButton::clicked, this, [this, rowId] { removeRow(rowId); });
    layout->addWidget(remove);
    layout->addStretch();
    return row;
}

// Makes the button that opens the nested query, captioned with what that query does: the field it
// selects and how many conditions it has, as in "Surname where 2 conditions hold...". A row
// without a subquery, or with one that has no result field, gets the plain prompt.
QWidget* QueryPanelWidget::subQueryButton(const QueryNode& node)
{
    QString caption = QStringLiteral("Build the subquery...");
    if (node.subQuery && !node.subQuery->results.empty()) {
        const QueryField* selects = m_model->findField(node.subQuery->results.front().fieldId);
        // Counts the items directly under the root, so a nested group counts as one whatever it
        // holds.
        const qsizetype conditions = node.subQuery->root.items.size();
        caption =
            (selects ? selects->displayName : QString()) +
            (conditions == 0   ? QStringLiteral(", every row...")
             : conditions == 1 ? QStringLiteral(" where 1 condition holds...")
                               : QStringLiteral(" where %1 conditions hold...").arg(conditions));
    }
    auto* button = new QPushButton(caption);
    button->setObjectName(QStringLiteral("subquery"));
    paintText(button, m_valueColor);
    const int rowId = node.rowId;
    connect(button, &QPushButton::clicked, this, [this, rowId] { editSubQuery(rowId); });
    return button;
}

// Picks the editor by the field's edit type and by whether the operator takes a list: a button
// opening a tick list, a drop-down, a button for a custom picker, or a line edit for the rest,
// typed lists included. The widget is made without a parent; the row's layout adopts it.
QWidget* QueryPanelWidget::valueEditor(const QueryNode& node, const QueryField& field, int index)
{
    const int rowId = node.rowId;
    const QueryOperator* op = m_model->findOperator(node.op);
    const bool list = op && op->valueKind == QLatin1String("vkList");
    const QString value = list ? node.values.join(QStringLiteral(", ")) : node.values.value(index);
    // Without a stored caption the value itself is shown.
    const QString caption = node.captions.value(index, value);
    QWidget* editor = nullptr;
    const bool chosen = field.editType == EditFixedList || field.editType == EditValueList;
    if (list && chosen) {
        // Its items are picked from the field's list, never typed as keys.
        auto* button =
            new QPushButton(node.values.isEmpty() ? QStringLiteral("Choose...")
                                                  : node.captions.join(QStringLiteral(", ")));
        connect(button, &QPushButton::clicked, this, [this, rowId] { chooseListValues(rowId); });
        editor = button;
    } else if (!list && chosen) {
        auto* combo = new QComboBox;
        combo->addItem(QString(), QString());
        // The list is read afresh whenever this editor is built, so a rebuild runs the list SQL
        // again for such rows.
        for (const auto& [choice, text] : valueChoices(field))
            combo->addItem(text, choice);
        // A value not in the list gives -1, raised to 0 so that the blank first entry shows; the
        // node keeps its value until the user picks another.
        combo->setCurrentIndex(std::max(0, combo->findData(value)));
        connect(combo, &QComboBox::activated, this, [this, rowId, index, combo](int at) {
            setRowValue(rowId, index, combo->itemData(at).toString(), combo->itemText(at));
        });
        editor = combo;
    } else if (!list && field.editType == EditCustom) {
        auto* button = new QPushButton(caption.isEmpty() ? QStringLiteral("...") : caption);
        connect(button, &QPushButton::clicked, this, [this, rowId, index, button] {
            QueryNode* row = ConditionByID(rowId);
            // The listener sets the value on the node itself, so the old one is kept to tell
            // afterwards whether it changed.
            const QString before = row ? row->values.value(index) : QString();
            // The button's lower left corner in this panel's coordinates, where a picker can drop
            // down.
            const QPoint at = button->mapTo(this, QPoint(0, button->height()));
            emit OnCustomValueEx(rowId, at.x(), at.y(), index, before);
            // Looked up again, because the listener may have changed the query and with it the
            // node's place.
            row = ConditionByID(rowId);
            if (row && row->values.value(index) != before) {
                emit OnSetValue(rowId, row->values.value(index), row->captions.value(index));
                // The button's caption is fixed when it is built, so it takes a rebuild to show
                // the new value.
                rebuild();
                conditionChanged(rowId, ChangedValue);
            }
        });
        editor = button;
    } else {
        auto* line = new QLineEdit(value);
        line->setMinimumWidth(line->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12);
        connect(line, &QLineEdit::editingFinished, this, [this, rowId, index, line] {
            setRowValue(rowId, index, line->text(), line->text());
        });
        editor = line;
    }
    // Counted from 1: index 0 is "value1".
    editor->setObjectName(QStringLiteral("value%1").arg(index + 1));
    paintText(editor, m_valueColor);
    return editor;
}

// Lets the user tick a list operator's values among the field's choices. On OK the ticked ones, in
// the order of the list, become the row's whole list of values; Cancel leaves the row as it was.
void QueryPanelWidget::chooseListValues(int rowId)
{
    const QueryNode* node = ConditionByID(rowId);
    const QueryField* field = node ? m_model->findField(node->fieldId) : nullptr;
    if (!field)
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("listValuesDialog"));
    dialog.setWindowTitle(field->displayName);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("choices"));
    const QList<ValueChoice> choices = valueChoices(*field);
    auto* hint = new QLabel(choices.isEmpty()
                                ? QStringLiteral("There is nothing to choose: the list of %1 is "
                                                 "empty.")
                                      .arg(field->displayName)
                                : QStringLiteral("Tick each value the condition lists:"),
                            &dialog);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    for (const auto& [value, caption] : choices) {
        auto* item = new QListWidgetItem(caption, list);
        item->setData(Qt::UserRole, value);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(node->values.contains(value) ? Qt::Checked : Qt::Unchecked);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(hint);
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QStringList values;
    QStringList captions;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked) {
            values << list->item(i)->data(Qt::UserRole).toString();
            captions << list->item(i)->text();
        }
    }
    // The dialog ran its own event loop, so the node is looked up again instead of using the
    // pointer from before.
    QueryNode* row = ConditionByID(rowId);
    if (!row || (row->values == values && row->captions == captions))
        return;
    row->values = values;
    row->captions = captions;
    rebuild();
    emit OnSetValue(rowId, values.join(QLatin1Char(',')), captions.join(QStringLiteral(", ")));
    conditionChanged(rowId, ChangedValue);
}

// Lets the user choose which fields the query returns. The argument has no effect: the dialog runs
// modally whatever is passed. Cancel changes nothing.
void QueryPanelWidget::ShowResultFieldsDlg(int modal)
{
    Q_UNUSED(modal);
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("resultFieldsDialog"));
    dialog.setWindowTitle(QStringLiteral("Result Fields"));
    auto* all = new QCheckBox(QStringLiteral("All fields"), &dialog);
    all->setObjectName(QStringLiteral("allFields"));
    all->setChecked(m_query->definition().allFields);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("fields"));
    QList<int> chosen;
    for (const QueryResultField& result : m_query->definition().results)
        chosen << result.fieldId;
    QList<int> offered;
    auto offer = [&](const QList<int>& ids) {
        for (int id : ids) {
            const QueryField* field = m_model->findField(id);
            // A field listed both at the root and in a group is offered once, at its first place.
            if (!field || !field->uir || offered.contains(id))
                continue;
            offered << id;
            auto* item = new QListWidgetItem(field->displayName, list);
            item->setData(Qt::UserRole, id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(chosen.contains(id) ? Qt::Checked : Qt::Unchecked);
        }
    };
    offer(m_model->rootFields);
    for (const QueryFieldGroup& group : m_model->groups)
        offer(group.fields);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(all);
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QueryDefinition definition = m_query->definition();
    std::vector<QueryResultField> results;
    // Fields kept keep their captions; new ones come in the order ticked in the list.
    for (const QueryResultField& result : definition.results) {
        // Walking the old results outside and the list inside keeps the old order: with results 5,
        // 2 and a list of 1, 2, 5, ticking 1 as well gives 5, 2, 1.
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->data(Qt::UserRole).toInt() == result.fieldId &&
                list->item(i)->checkState() == Qt::Checked)
                results.push_back(result);
        }
    }
    for (int i = 0; i < list->count(); ++i) {
        const int id = list->item(i)->data(Qt::UserRole).toInt();
        if (list->item(i)->checkState() == Qt::Checked && !chosen.contains(id))
            results.push_back(QueryResultField{id, {}});
    }
    definition.results = results;
    definition.allFields = all->isChecked();
    m_query->setDefinition(definition);
    // Both signals go out on OK even if nothing changed. No rebuild is needed, since the tree
    // shows conditions only.
    emit OnParamListChange();
    emit OnChange();
}

} // namespace QueryPanel
