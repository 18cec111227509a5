// Colours of the time bar's properties: 0x00BBGGRR values, or with the high bit set the index of
// a system colour, read from the widget's palette.
#pragma once

#include "controls/spanbar/SpanbarExport.h"

#include <QColor>
#include <QPalette>

namespace SpanbarColor {

constexpr quint32 SystemBit = 0x80000000u;
constexpr quint32 ButtonFace = SystemBit | 15;
constexpr quint32 ButtonText = SystemBit | 18;

SPANBAR_EXPORT QColor translate(quint32 colour, const QPalette& palette);
// The stored form of a plain colour (never a system colour).
SPANBAR_EXPORT quint32 fromColor(const QColor& colour);

} // namespace SpanbarColor
