/*
 * Builds the dialog that edits a nested query: a combo box picks the one field it selects, and an
 * embedded panel edits its conditions. The constructor fills the combo box from the outer panel's
 * model, then loads the current nested query, or a default field when no field was chosen yet. The
 * definition is assembled from both widgets on request, so the caller has to check that the dialog
 * was accepted before using it.
 */
#include "platform/querypanel/ui/SubQueryDialog.h"

#include "platform/querypanel/ui/QueryPanel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace QueryPanel {
namespace {

// Finds the first field in model order that is the "k" of the given table alias, has uir set and
// matches the type; null when there is none.
const QueryField* keyFieldOf(const QueryModel& model, const QString& alias, int fieldType)
{
    for (const QueryField& candidate : model.fields) {
        if (candidate.tableAlias == alias && candidate.fieldExpr == QLatin1String("k") &&
            candidate.uir && candidate.fieldType == fieldType)
            return &candidate;
    }
    return nullptr;
}

} // namespace

int defaultSubQueryField(const QueryModel& model, const QueryField& field)
{
    // A field that is itself a "k" skips the links and stands for itself.
    if (field.fieldExpr != QLatin1String("k")) {
        for (const QueryLink& link : model.links) {
            // The two lists pair up by position, and the shorter one bounds the loop. With fields1
            // {x, y} and fields2 {k, z}, x on alias1 leads to alias2, while y leads nowhere. Links
            // are tried in both directions, and a missing key field lets the search go on.
            for (qsizetype i = 0; i < link.fields1.size() && i < link.fields2.size(); ++i) {
                QString other;
                if (link.alias1 == field.tableAlias && link.fields1[i] == field.fieldExpr &&
                    link.fields2[i] == QLatin1String("k"))
                    other = link.alias2;
                else if (link.alias2 == field.tableAlias && link.fields2[i] == field.fieldExpr &&
                         link.fields1[i] == QLatin1String("k"))
                    other = link.alias1;
                if (const QueryField* key =
                        other.isEmpty() ? nullptr : keyFieldOf(model, other, field.fieldType))
                    return key->id;
            }
        }
    }
    return field.uir ? field.id : 0;
}

SubQueryDialog::SubQueryDialog(const QueryPanelWidget& outer, const QueryField& field,
                               const QueryDefinition* current, QWidget* parent)
    : QDialog(parent), m_selects(new QComboBox(this)), m_panel(new QueryPanelWidget(this))
{
    setObjectName(QStringLiteral("subQueryDialog"));
    setWindowTitle(QStringLiteral("Subquery of %1").arg(field.displayName));
    m_selects->setObjectName(QStringLiteral("selects"));
    // The blank entry carries ID 0, meaning no field selected, and must stay at index 0, the
    // fallback when the chosen field is not listed.
    m_selects->addItem(QString(), 0);
    // The values compared with the field are of its type: the keys of the same kind.
    QList<int> offered;
    auto offer = [&](const QList<int>& ids) {
        for (int id : ids) {
            const QueryField* candidate = outer.model().findField(id);
            // A field listed both at the root and in a group is offered once, at its first place.
            if (!candidate || !candidate->uir || candidate->fieldType != field.fieldType ||
                offered.contains(id))
                continue;
            offered << id;
            m_selects->addItem(candidate->displayName, id);
        }
    };
    offer(outer.model().rootFields);
    for (const QueryFieldGroup& group : outer.model().groups)
        offer(group.fields);
    m_panel->nestIn(outer);
    const int chosen = current && !current->results.empty()
                           ? current->results.front().fieldId
                           : defaultSubQueryField(outer.model(), field);
    // findData gives -1 for a field that is not offered; max turns that into the blank entry.
    m_selects->setCurrentIndex(std::max(0, m_selects->findData(chosen)));
    if (current)
        m_panel->setDefinition(*current);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("The subquery selects:"), m_selects);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("%1 is one of the values the subquery selects "
                                                "from the rows that meet these conditions.")
                                     .arg(field.displayName),
                                 this));
    layout->addLayout(form);
    layout->addWidget(m_panel, 1);
    layout->addWidget(buttons);
    resize(640, 320);
}

QueryDefinition SubQueryDialog::definition() const
{
    QueryDefinition nested = m_panel->query().definition();
    // The combo box alone decides what is selected, so whatever result fields the panel's query
    // holds are dropped.
    nested.allFields = false;
    nested.results.clear();
    if (const int id = m_selects->currentData().toInt())
        nested.results.push_back(QueryResultField{id, {}});
    return nested;
}

} // namespace QueryPanel
