#include "billing/ui/EditorControls.h"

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

QHBoxLayout* unitRow(QWidget* parent, const QString& caption,
                     std::initializer_list<std::pair<QLineEdit*, const char*>> boxes)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, parent));
    for (const auto& [box, unit] : boxes) {
        row->addWidget(box);
        row->addWidget(new QLabel(QString::fromLatin1(unit), parent));
    }
    return row;
}

} // namespace EditorControls
