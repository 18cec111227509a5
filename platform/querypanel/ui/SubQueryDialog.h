// The nested query of a SubQuery condition: the one field it selects and conditions of its own,
// built on a panel of its own over the outer panel's model.
#pragma once

#include "platform/querypanel/Query.h"

#include <QDialog>

class QComboBox;

namespace QueryPanel {

class QueryPanelWidget;

class SubQueryDialog : public QDialog
{
    Q_OBJECT
public:
    // `current`: the row's nested query so far, or null.
    SubQueryDialog(const QueryPanelWidget& outer, const QueryField& field,
                   const QueryDefinition* current, QWidget* parent = nullptr);

    // The nested query as chosen: the field selected (none when none is chosen) and the rows.
    QueryDefinition definition() const;

    QComboBox* selects() const { return m_selects; }
    QueryPanelWidget* panel() const { return m_panel; }

private:
    QComboBox* m_selects;
    QueryPanelWidget* m_panel;
};

// The field a new subquery on `field` selects: the key the field refers to through a link of
// the model (Event Attendee refers to Member), else the field itself; 0 when neither is offered
// as a result.
int defaultSubQueryField(const QueryModel& model, const QueryField& field);

} // namespace QueryPanel
