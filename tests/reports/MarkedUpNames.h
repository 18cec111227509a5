// Members' names that look like markup, RTF or escapes, for the outputs that place data into a
// template: each must come out as typed. One names a picture file the test watches, so that a
// name read as markup would open it.
#pragma once

#include <QString>
#include <QStringList>

inline QStringList markedUpNames(const QString& watchedFile)
{
    return {QStringLiteral("<b>Ann</b>"),
            QStringLiteral("<img src=\"%1\"> Andrew").arg(watchedFile),
            QStringLiteral("{\\b Bold}\\par Brace \\'e9"),
            QStringLiteral("Tom & \"Jo\" <a href=\"file://%1\">link</a>").arg(watchedFile),
            QStringLiteral("<table><tr><td>Cell</td></tr></table>"),
            QStringLiteral("&lt;i&gt; Amp &amp;")};
}
