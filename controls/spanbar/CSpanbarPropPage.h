// The "General" page of the bar's properties: automatic merging and several intervals.
#pragma once

#include "controls/spanbar/SpanbarExport.h"

#include <QWidget>

class QCheckBox;
class Spanbar;

class SPANBAR_EXPORT CSpanbarPropPage : public QWidget
{
    Q_OBJECT

public:
    explicit CSpanbarPropPage(QWidget* parent = nullptr);

    // Shows the bar's settings; apply() writes the page's back.
    void load(const Spanbar& bar);
    void apply(Spanbar& bar) const;

private:
    QCheckBox* m_merging = nullptr;
    QCheckBox* m_multiple = nullptr;
};
