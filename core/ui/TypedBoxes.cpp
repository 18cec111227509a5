/*
 * Judges the text of number boxes by their rules and shows the verdict in colour and weight.
 * Nothing parsed is kept: the look, the check before a save and the value taken each read the
 * box's text afresh. Watching ties the look to textChanged, so text put back by take or keepNumber
 * is judged again like typed text.
 */
#include "core/ui/TypedBoxes.h"

#include "core/Dialogs.h"

#include <QApplication>
#include <QLineEdit>

namespace TypedBoxes {

void showReadable(QLineEdit* box, bool readable)
{
    QPalette palette = box->palette();
    // The normal colour comes from the application's palette, since the box's own may still hold
    // the refused colour from an earlier call.
    const QColor text = readable ? QApplication::palette(box).color(QPalette::Text)
                                 : QColor::fromRgb(TypedNumbers::kRefusedRgb);
    if (palette.color(QPalette::Text) != text) {
        palette.setColor(QPalette::Text, text);
        box->setPalette(palette);
    }
    QFont font = box->font();
    // Bold is wanted exactly when the text is refused; comparing first spares the box a font
    // change at each key typed.
    if (font.bold() != !readable) {
        font.setBold(!readable);
        box->setFont(font);
    }
}

TypedNumbers::TypedNumber read(const Box& box)
{
    return TypedNumbers::read(box.box->text(), box.rule);
}

bool readableOrSay(std::initializer_list<Box> boxes, bool say)
{
    for (const Box& named : boxes) {
        if (named.box->isHidden() || read(named).readable)
            continue;
        // Box holds a const pointer because reading needs no more; the look and the focus do
        // change the box.
        auto* box = const_cast<QLineEdit*>(named.box);
        showReadable(box, false);
        if (say) {
            Dialogs::inform(named.caption,
                            TypedNumbers::refusalAt(TypedNumbers::boxPlace(named.caption),
                                                    named.box->text(), named.rule),
                            Dialogs::Icon::Warning);
            // Focus comes after the message, so that the user ends up in the box to be corrected.
            box->setFocus();
        }
        return false;
    }
    return true;
}

QString refusal(std::initializer_list<Box> boxes)
{
    for (const Box& named : boxes) {
        if (!named.box->isHidden() && !read(named).readable)
            return TypedNumbers::refusalAt(TypedNumbers::boxPlace(named.caption), named.box->text(),
                                           named.rule);
    }
    return {};
}

void watch(QLineEdit* box, const TypedNumbers::NumberRule& rule)
{
    watch(box, RuleOf([rule] { return rule; }));
}

void watch(QLineEdit* box, const RuleOf& rule)
{
    // The box is also the connection's context, so the captured pointer is not used once the box
    // is gone.
    QObject::connect(box, &QLineEdit::textChanged, box,
                     [box, rule](const QString&) { showReadable(box, rule()); });
    // Text already in the box raised no textChanged here, so it is judged once now.
    showReadable(box, rule());
}

void showReadable(QLineEdit* box, const TypedNumbers::NumberRule& rule)
{
    showReadable(box, TypedNumbers::read(box->text(), rule).readable);
}

std::optional<TypedNumbers::TypedNumber> take(QLineEdit* box, const QString& caption,
                                              const TypedNumbers::NumberRule& rule)
{
    if (!readableOrSay({{box, caption, rule}}))
        return std::nullopt;
    const TypedNumbers::TypedNumber number = TypedNumbers::read(box->text(), rule);
    if (number.trimmed)
        box->setText(number.shown);
    return number;
}

qint32 count(const QLineEdit* box, const TypedNumbers::NumberRule& rule)
{
    return TypedNumbers::countOf(box->text(), rule);
}

void keepNumber(QLineEdit* box, const TypedNumbers::NumberRule& rule)
{
    keepNumber(box, RuleOf([rule] { return rule; }));
}

void keepNumber(QLineEdit* box, const RuleOf& rule)
{
    watch(box, rule);
    QObject::connect(box, &QLineEdit::editingFinished, box, [box, rule] {
        const TypedNumbers::TypedNumber number = TypedNumbers::read(box->text(), rule());
        // A blank box stays blank rather than gaining a number, and text already in its stored
        // form is not set again.
        if (number.readable && !number.blank && number.shown != box->text())
            box->setText(number.shown);
    });
}

} // namespace TypedBoxes
