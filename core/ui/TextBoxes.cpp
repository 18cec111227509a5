#include "core/ui/TextBoxes.h"

#include <QLineEdit>
#include <QLocale>

namespace TextBoxes {

QString tooLongTip(qsizetype length, qsizetype room)
{
    return QStringLiteral("This text is %1 characters long, more than this box can hold (%2): "
                          "only its start is shown, and it is kept as stored. It cannot be "
                          "changed here.")
        .arg(QLocale().toString(length), QLocale().toString(room));
}

void showWhole(QLineEdit* box, const QString& text)
{
    const bool cut = text.size() > box->maxLength();
    const QString tip = tooLongTip(text.size(), box->maxLength());
    box->setText(text);
    box->setReadOnly(cut);
    if (cut)
        box->setToolTip(tip);
    else if (box->property("cutTip").toBool())
        box->setToolTip({});
    box->setProperty("cutTip", cut);
}

} // namespace TextBoxes
