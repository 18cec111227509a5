/*
 * Builds a two-tab dialog over a live bar: the pages are filled from the bar at construction and
 * write back to it on OK or Apply. Cancel just closes, so changes applied earlier stay. The bar is
 * held by reference and must outlive the dialog.
 */
#include "controls/spanbar/SpanbarPropertyDialog.h"

#include "controls/spanbar/CSpanbarPropPage.h"
#include "controls/spanbar/Spanbar.h"
#include "controls/spanbar/SpanbarColourPage.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

SpanbarPropertyDialog::SpanbarPropertyDialog(Spanbar& bar, QWidget* parent)
    : QDialog(parent), m_bar(bar)
{
    setWindowTitle(QStringLiteral("Spanbar Control Properties"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    // The pages are owned through Qt's parent chain, so the member pointers need no delete.
    m_general = new CSpanbarPropPage(tabs);
    m_colours = new SpanbarColourPage(tabs);
    tabs->addTab(m_general, QStringLiteral("General"));
    tabs->addTab(m_colours, QStringLiteral("Colors"));
    layout->addWidget(tabs);
    m_general->load(bar);
    m_colours->load(bar);

    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    buttons->button(QDialogButtonBox::Apply)->setObjectName(QStringLiteral("cmdApply"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Has to run before accept(), which ends the dialog.
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &SpanbarPropertyDialog::apply);
    layout->addWidget(buttons);
}

void SpanbarPropertyDialog::apply()
{
    m_general->apply(m_bar);
    m_colours->apply(m_bar);
    // Read back after both pages have written, so that the colours shown are those the bar now
    // holds.
    m_colours->load(m_bar);
}
