/*
 * Builds the small labelled controls of the money editors and turns stored values into display
 * text. Boxes, labels and unit captions are created as children of the caller's parent widget,
 * which then owns them. currencyText goes through formatted, so money and other values take their
 * text from the same Db::jetFormat call.
 */
#include "billing/ui/EditorControls.h"

#include "platform/db/JetFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace EditorControls {

QLineEdit* addBox(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(tip);
    return box;
}

QLabel* addLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QString currencyText(Db::Currency amount)
{
    return formatted(QVariant::fromValue(amount), "Currency");
}

QString formatted(const QVariant& value, const char* format)
{
    return Db::jetFormat(value, QString::fromLatin1(format)).toString();
}

QHBoxLayout* unitRow(QWidget* parent, const QString& caption,
                     std::initializer_list<std::pair<QLineEdit*, const char*>> boxes)
{
    // The layout is made without a parent, so the caller must add it to another layout or widget.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, parent));
    for (const auto& [box, unit] : boxes) {
        row->addWidget(box);
        row->addWidget(new QLabel(QString::fromLatin1(unit), parent));
    }
    return row;
}

} // namespace EditorControls
