/*
 * Supplies texts full of markup and works out what a label makes of them. shownBy() follows
 * readsAsMarkup(), so a test can compare its result with the raw sample: "<b>Bold</b> Murphy"
 * comes back unchanged from a plain label and as "Bold Murphy" from one that reads markup.
 */
#include "tests/support/ShownAsText.h"

#include <QApplication>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QWidget>

namespace ShownAsText {

QList<Sample> markedUp(const QString& picture)
{
    return {
        {"a picture of a file", QStringLiteral("<img src=\"%1\"> Andrew").arg(picture)},
        {"a picture larger than the screen", QStringLiteral("<img width=30000 height=30000> Wide")},
        {"bold", QStringLiteral("<b>Bold</b> Murphy")},
        {"a link", QStringLiteral("<a href=\"http://example.invalid/\">Link</a> Kelly")},
        {"a table", QStringLiteral("<table><tr><td>Cell</td><td>Two</td></tr></table>")},
        {"a right-to-left override", QStringLiteral("Mur\u202Ephy <i>x</i>")},
        {"zero-width joiners", QStringLiteral("Zo\u200D\u200Dë <u>u</u>")},
    };
}

QString megabyte()
{
    // 1 << 20 is 1,048,576 characters, with no space where a line could be wrapped.
    return QString(1 << 20, QLatin1Char('W'));
}

bool readsAsMarkup(const QLabel& label)
{
    switch (label.textFormat()) {
    case Qt::RichText:
        return true;
    // With AutoText the label decides by content, so Qt's own guess is asked about the same text.
    case Qt::AutoText:
        return Qt::mightBeRichText(label.text());
    default:
        return false;
    }
}

QString shownBy(const QLabel& label)
{
    if (!readsAsMarkup(label))
        return label.text();
    return QTextDocumentFragment::fromHtml(label.text()).toPlainText();
}

QLabel* shownTip()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Qt's tip class is private, so it is found by name and handled as the QLabel it derives
        // from.
        if (w->inherits("QTipLabel") && w->isVisible())
            return qobject_cast<QLabel*>(w);
    }
    return nullptr;
}

void closeTips()
{
    QList<QWidget*> tips;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Hidden tips are deleted too, unlike in shownTip(), which passes over them.
        if (w->inherits("QTipLabel"))
            tips << w;
    }
    qDeleteAll(tips);
}

} // namespace ShownAsText
