// The pointers the bar shows while an edge is dragged or an interval is about to be removed,
// drawn by the library itself.
#pragma once

#include <QCursor>

namespace SpanbarCursors {

QCursor startEdge();
QCursor endEdge();
QCursor removal();

} // namespace SpanbarCursors
