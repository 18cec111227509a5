// Controls the money editors build alike: named boxes and labels, a row of boxes each followed
// by its unit ("Years", "Months", "Days"), and amounts shown as the user's currency.
#pragma once

#include "platform/db/Currency.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace EditorControls {

QLineEdit* addBox(QWidget* parent, const char* name, const QString& text = {},
                  const QString& tip = {});
QLabel* addLabel(QWidget* parent, const char* name, const QString& text = {});
// The caption, then each box with its unit after it.
QHBoxLayout* unitRow(QWidget* parent, const QString& caption,
                     std::initializer_list<std::pair<QLineEdit*, const char*>> boxes);
QString currencyText(Db::Currency amount);
// A value in one of the database's named or custom formats.
QString formatted(const QVariant& value, const char* format);

} // namespace EditorControls
