/*
 * Carries two settings between a bar and a pair of check boxes: load() fills the boxes, and a tick
 * reaches the bar only when apply() writes both back.
 */
#include "controls/spanbar/CSpanbarPropPage.h"

#include "controls/spanbar/Spanbar.h"

#include <QCheckBox>
#include <QVBoxLayout>

CSpanbarPropPage::CSpanbarPropPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_merging = new QCheckBox(QStringLiteral("Allow Automatic &Merging"), this);
    m_merging->setObjectName(QStringLiteral("MergingIsAllowed"));
    m_multiple = new QCheckBox(QStringLiteral("Allow Multiply &Intervals Selection"), this);
    m_multiple->setObjectName(QStringLiteral("MultiplySelection"));
    layout->addWidget(m_merging);
    layout->addWidget(m_multiple);
    layout->addStretch();
}

void CSpanbarPropPage::load(const Spanbar& bar)
{
    m_merging->setChecked(bar.MergingIsAllowed());
    m_multiple->setChecked(bar.MultiplySelection());
}

void CSpanbarPropPage::apply(Spanbar& bar) const
{
    bar.setMergingIsAllowed(m_merging->isChecked());
    // Clearing this box can cost the bar its intervals: setMultiplySelection(false) replaces them
    // with the default one unless exactly one is there.
    bar.setMultiplySelection(m_multiple->isChecked());
}
