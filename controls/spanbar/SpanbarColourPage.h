// The colours page of the bar's properties: pick one of the four colour properties, then its
// colour.
#pragma once

#include "controls/spanbar/SpanbarExport.h"

#include <QHash>
#include <QWidget>

class QColorDialog;
class QComboBox;
class Spanbar;

class SPANBAR_EXPORT SpanbarColourPage : public QWidget
{
    Q_OBJECT

public:
    explicit SpanbarColourPage(QWidget* parent = nullptr);

    void load(const Spanbar& bar);
    // Writes the colours the user picked; the others stay as they are (system colours too).
    void apply(Spanbar& bar) const;

private:
    void cboProperty_Change();

    QComboBox* m_property = nullptr;
    QColorDialog* m_picker = nullptr;
    QHash<QString, uint> m_values;
    QHash<QString, uint> m_picked;
    QPalette m_barPalette;
    bool m_loading = false;
};
