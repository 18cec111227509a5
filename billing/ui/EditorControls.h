// Controls the price book's editors build alike: named boxes, and a row of boxes each followed
// by its unit ("Years", "Months", "Days").
#pragma once

#include <QString>
#include <initializer_list>
#include <utility>

class QHBoxLayout;
class QLineEdit;
class QWidget;

namespace EditorControls {

QLineEdit* addBox(QWidget* parent, const char* name, const QString& text = {},
                  const QString& tip = {});
// The caption, then each box with its unit after it.
QHBoxLayout* unitRow(QWidget* parent, const QString& caption,
                     std::initializer_list<std::pair<QLineEdit*, const char*>> boxes);

} // namespace EditorControls
