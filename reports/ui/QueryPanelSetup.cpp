/*
 * Prepares a query panel in two independent passes: one sets its connection, options, query model
 * and colours, the other ties its signals to the report window's handlers. The signal pass calls
 * itself again when a panel announces a nested one, so subqueries inside subqueries are handled
 * alike. Nothing is kept here; the settings and connections live in the panel passed in.
 */
#include "reports/ui/QueryPanelSetup.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/querypanel/ui/QueryPanel.h"
#include "reports/QueryModelInstall.h"
#include "reports/ui/QueryPanelEvents.h"

namespace QueryPanelSetup {

void setupQueryPanel(QueryPanel::QueryPanelWidget& qp)
{
    qp.setConnectionString(DBCalls::gConn().connectionString());
    qp.OptSelectDistinct = false;
    qp.AutoScroll = false;
    qp.LoadStructureFromFile(QueryModelInstall::modelPath());
    // Quoted parts are literal text and bare parts are date fields, so 5 March 2024 becomes
    // dateserial(2024,03,05). The raw string needs its fmt delimiter because the text itself
    // contains a bracket followed by a quote, which would end a plain raw string.
    qp.SQLDateFormat = QStringLiteral(R"fmt("dateserial("yyyy","mm","dd")")fmt");
    qp.SQLDateTimeFormat =
        QStringLiteral(R"fmt("dateserial("yyyy","mm","dd")+timeserial("hh","nn","ss")")fmt");
    qp.QuoteSymbol1 = QStringLiteral("[");
    qp.QuoteSymbol2 = QStringLiteral("]");
    qp.OptShowGroupName = true;
    qp.OptAndOrStyle = true;
    qp.Opt3DStyle = true;
    qp.OptShowBracketRows = true;
    qp.OptShowCheckBoxes = true;
    qp.setOperatorColor(OperatorColour);
    qp.setBoolOpColor(BoolOpColour);
    qp.setValueColor(ValueColour);
    qp.QuoteDate = false;
    qp.OptSortListData = true;
    qp.OptBracketJoins = true;
}

void connectPanelEvents(QueryPanel::QueryPanelWidget& qp, QWidget* owner)
{
    QObject::connect(&qp, &QueryPanel::QueryPanelWidget::OnError, &qp,
                     [](int code, const QString& message) {
                         QueryPanelEvents::reportPanelError(code, message);
                     });
    // The row is looked up when the signal arrives, and a condition that is no longer found is
    // skipped. The panel is also the connection's context object, so the captured reference cannot
    // be used after the panel is gone; owner is a bare pointer and has to live as long as the
    // panel can signal.
    QObject::connect(&qp, &QueryPanel::QueryPanelWidget::OnCustomValueEx, &qp,
                     [&qp, owner](int rowId, int, int, int valueIndex, const QString&) {
                         if (QueryPanel::QueryNode* row = qp.ConditionByID(rowId))
                             QueryPanelEvents::editDateTimeValue(*row, valueIndex, owner);
                     });
    // The recursion happens when the signal comes, not during set-up. Connections to lambdas are
    // not merged, so connecting one panel twice would run its handlers twice.
    QObject::connect(&qp, &QueryPanel::QueryPanelWidget::OnNestedPanel, &qp,
                     [](QueryPanel::QueryPanelWidget* nested) {
                         connectPanelEvents(*nested, nested->window());
                     });
}

} // namespace QueryPanelSetup
