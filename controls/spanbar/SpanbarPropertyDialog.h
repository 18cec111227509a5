// The bar's properties as a dialog: the "General" page and the colours page.
#pragma once

#include "controls/spanbar/SpanbarExport.h"

#include <QDialog>

class CSpanbarPropPage;
class Spanbar;
class SpanbarColourPage;

class SPANBAR_EXPORT SpanbarPropertyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SpanbarPropertyDialog(Spanbar& bar, QWidget* parent = nullptr);

private:
    void apply();

    Spanbar& m_bar;
    CSpanbarPropPage* m_general = nullptr;
    SpanbarColourPage* m_colours = nullptr;
};
