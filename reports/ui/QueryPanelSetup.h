// The report definition window's query panel: its settings, the model from the reports folder,
// and the window's answers to the panel's errors and to values entered with the date-time
// dialog.
#pragma once

class QWidget;
namespace QueryPanel {
class QueryPanelWidget;
}

namespace QueryPanelSetup {

inline constexpr int OperatorColour = 32768; // green
inline constexpr int BoolOpColour = 8421504; // grey
inline constexpr int ValueColour = 192;      // dark red

// The settings in their order; the model is the reports folder's dbstruct.dbs.
void setupQueryPanel(QueryPanel::QueryPanelWidget& qp);

// OnError shown (code 1 ignored) and OnCustomValueEx answered with the "Date/Time" dialog over
// `owner`; a subquery's panel gets the same answers over its own dialog.
void connectPanelEvents(QueryPanel::QueryPanelWidget& qp, QWidget* owner);

} // namespace QueryPanelSetup
