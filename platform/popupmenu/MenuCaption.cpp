/*
 * Splits a caption into what is shown, its access key and its shortcut, or wraps a name so that Qt
 * shows it unchanged.
 */
#include "platform/popupmenu/MenuCaption.h"

#include "platform/base/ShownText.h"

MenuCaption MenuCaption::parse(const QString& caption)
{
    MenuCaption result;
    // Tested before the heading, which a lone "-" would also match.
    if (caption == QLatin1String("-")) {
        result.kind = Separator;
        return result;
    }
    if (caption.startsWith(QLatin1Char('-'))) {
        result.kind = Heading;
        result.text = caption.mid(1);
        return result;
    }
    const qsizetype tab = caption.indexOf(QLatin1Char('\t'));
    result.label = tab < 0 ? caption : caption.left(tab);
    if (tab >= 0)
        result.shortcut = caption.mid(tab + 1);
    const QString& label = result.label;
    for (qsizetype i = 0; i < label.size(); ++i) {
        const QChar c = label.at(i);
        if (c != QLatin1Char('&')) {
            result.text += c;
            continue;
        }
        if (i + 1 >= label.size())
            break; // a lone "&" at the end marks nothing
        const QChar next = label.at(++i);
        // The first single "&" sets the key: "Save && &Close" gives the text "Save & Close" and
        // the key C. Later ones only drop their mark.
        if (next != QLatin1Char('&') && result.accessKey.isNull())
            result.accessKey = next;
        result.text += next;
    }
    return result;
}

MenuCaption MenuCaption::literal(const QString& name)
{
    MenuCaption result;
    result.text = ShownText::oneLine(name, ShownText::kMenuCharacters);
    result.label = result.text;
    // Qt reads the label's marks, so "A&B" has to become "A&&B" to show one ampersand.
    result.label.replace(QLatin1Char('&'), QLatin1String("&&"));
    return result;
}
