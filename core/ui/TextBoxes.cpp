/*
 * Fills a one-line box and records on the box itself whether its text was cut, so that the next
 * call knows whether there is a cut look to undo.
 */
#include "core/ui/TextBoxes.h"

#include <QLineEdit>
#include <QLocale>
#include <QPalette>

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
    // Measured on the text given, before setText drops what lies past maxLength: with room for 50,
    // a text of 50 stays editable and one of 51 is cut.
    const bool cut = text.size() > box->maxLength();
    const QString tip = tooLongTip(text.size(), box->maxLength());
    box->setText(text);
    box->setReadOnly(cut);
    const bool wasCut = box->property("cutTip").toBool();
    if (cut) {
        box->setCursorPosition(0); // its start in sight
        box->setToolTip(tip);
        // Greyed as a box that takes no typing.
        QPalette greyed = box->palette();
        greyed.setColor(QPalette::Base, greyed.color(QPalette::Window));
        box->setPalette(greyed);
    } else if (wasCut) {
        // A box not cut by the last call never gets here, so a tip or palette of its own stays.
        box->setToolTip({});
        box->setPalette(QPalette());
    }
    box->setProperty("cutTip", cut);
}

} // namespace TextBoxes
