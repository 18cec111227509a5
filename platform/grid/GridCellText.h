// A cell's text as the grid draws it: one line, cut with "…" when it does not fit, and set apart
// from what is drawn around it. A value may be a megabyte long and hold direction marks or line
// breaks; only as much of it is read as the cell can show, and nothing in it can reverse or move
// text outside its own.
#pragma once

#include <QFontMetrics>
#include <QString>

namespace GridCellText {

struct Shown
{
    QString text;     // what is drawn
    bool cut = false; // the value does not fit whole: "…" stands for the rest
};

// What a cell `width` pixels wide draws of `value` in `metrics`: line breaks, tabs and control
// characters as spaces, the value in a bidi isolate of its own (first strong direction), and,
// when it is cut, "…" after the isolate.
Shown shown(const QString& value, const QFontMetrics& metrics, int width);

// The width of what a cell `limit` pixels wide draws of `value`: its width on one line, or the
// limit when it does not fit.
int advance(const QString& value, const QFontMetrics& metrics, int limit);

} // namespace GridCellText
