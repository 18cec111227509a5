// The caption syntax of menu items: "&" marks the access key, "&&" shows an ampersand, text
// after a tab is the shortcut shown at the right, "-" is a separator and "-" followed by text
// a separator that carries the text as a heading.
#pragma once

#include <QChar>
#include <QString>

struct MenuCaption
{
    enum Kind
    {
        Item,
        Separator,
        Heading
    };

    Kind kind = Item;
    QString text;     // as shown: "Save & Close" for "Save && &Close"; a heading's text
    QChar accessKey;  // the letter after a single "&", null when none
    QString shortcut; // the text after the tab
    QString label;    // the caption before the tab, with its "&" marks, as Qt reads them

    static MenuCaption parse(const QString& caption);
};
