/*
 * Turns text set in the barcode font into black rectangles. paint asks symbols for the values of
 * the text, joins their width patterns into one run of digits, and draws that run alternately as
 * bar and space, scaled to fill the given rectangle. Characters that stand for no symbol drop out
 * on the way, so they leave no gap. Nothing here adds a start, check or stop symbol: the text must
 * already carry them.
 */
#include "platform/report/Code128Bars.h"

#include <QPainter>

namespace Report::Code128Bars {

namespace {

// The bar and space widths of the 107 symbols of Code 128 (ISO/IEC 15417), by value.
constexpr const char* kPatterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

} // namespace

int symbolOf(QChar character)
{
    // Symbol 0 comes from 192 alone, since a plain space (32) lies below the range tested later
    // and gives -1. Symbols 7 and 64 have two characters each: 193 or 39, and 194 or 96.
    const int c = character.unicode();
    switch (c) {
    case 192:
        return 0;
    case 193:
        return 7;
    case 194:
        return 64;
    case 134:
        return 102;
    case 135:
        return 103;
    case 202:
        return 104;
    case 137:
        return 105;
    case 138:
        return kStop;
    default:
        break;
    }
    if (c >= 33 && c <= 126)
        return c - 32;
    if (c >= 195 && c <= 201)
        return c - 100;
    return -1;
}

QString pattern(int symbol)
{
    return symbol >= 0 && symbol <= kStop ? QString::fromLatin1(kPatterns[symbol]) : QString();
}

QList<int> symbols(const QString& text)
{
    QList<int> values;
    for (const QChar c : text)
        if (const int symbol = symbolOf(c); symbol >= 0)
            values << symbol;
    return values;
}

void paint(QPainter& painter, const QRectF& rect, const QString& text)
{
    QString widths;
    for (const int symbol : symbols(text))
        widths += pattern(symbol);
    if (widths.isEmpty())
        return;
    // Three symbols of 11 modules, a stop of 13 and the quiet zones make 66 modules, so a rect 132
    // wide gets modules of 2.
    int modules = 2 * kQuietModules;
    for (const QChar w : widths)
        modules += w.digitValue();
    const double module = rect.width() / modules;
    double x = rect.x() + kQuietModules * module;
    // An outline would widen each bar and eat into the spaces.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // Six widths per symbol bring the next one back to a bar; the stop's seventh is its closing
    // bar.
    bool bar = true;
    for (const QChar w : widths) {
        const double width = w.digitValue() * module;
        if (bar)
            painter.drawRect(QRectF(x, rect.y(), width, rect.height()));
        x += width;
        bar = !bar;
    }
}

} // namespace Report::Code128Bars
