// The kind of window a control sits on: the class name, without namespaces, of its top-level
// window ("frmStudents", "frmAccount", ...), which is how the lists' shared rules tell the
// windows apart.
#pragma once

#include <QString>

class QObject;

namespace WindowKind {

// Empty for null, and for an object that is not a widget.
QString of(const QObject* control);

} // namespace WindowKind
