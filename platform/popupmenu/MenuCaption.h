// The caption syntax of menu items: "&" marks the access key, "&&" shows an ampersand, text
// after a tab is the shortcut shown at the right, "-" is a separator and "-" followed by text
// a separator that carries the text as a heading. A name from data is read as none of these.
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
    // A name from data as an item that shows it as it stands, on one line and cut to the
    // length of a menu: no separator, heading, access key or shortcut.
    static MenuCaption literal(const QString& name);
};
