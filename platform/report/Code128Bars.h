// Text set in the Code 128 barcode font drawn as bars, so that no font file is needed: each
// character is mapped back to its symbol value and drawn with that symbol's bar pattern, with
// quiet zones of ten modules either side.
#pragma once

#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace Report::Code128Bars {

// The family name templates use for the barcode font.
inline const QString kFontFamily = QStringLiteral("Code128");
constexpr int kStop = 106;
constexpr int kQuietModules = 10;

// The symbol value of a font character (0..105, kStop for the stop character); -1 for a
// character of no symbol.
int symbolOf(QChar character);
// The widths of a symbol's bars and spaces in modules, bar first ("212222"); 7 for the stop.
QString pattern(int symbol);
// The symbols of a text, characters of no symbol left out.
QList<int> symbols(const QString& text);
// Bars across the rect's width, quiet zones included, from top to bottom.
void paint(QPainter& painter, const QRectF& rect, const QString& text);

} // namespace Report::Code128Bars
