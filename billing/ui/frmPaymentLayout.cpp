// The transaction window's layout: the bill list fills the window, the payer line runs along its
// top with the amount owing at its right end, and the amount panel keeps to the right edge with
// OK and Cancel at its foot. Widening the window widens the list and the payer line and moves
// the panel; making it taller lengthens the list and moves only OK and Cancel down.
#include "billing/ui/frmPayment.h"
#include "platform/base/Twips.h"
#include "platform/grid/ui/GridView.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Twips of the design: the panel from its left edge to the window's right edge, and the two
// figures of the amount owing.
constexpr int kPanelTwips = 2955;
constexpr int kOwingCaptionTwips = 900;
constexpr int kOwingTwips = 1080;

QLabel* label(QWidget* window, const char* name)
{
    return window->findChild<QLabel*>(QLatin1String(name));
}

QPushButton* button(QWidget* window, const char* name)
{
    return window->findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

void frmPayment::layOut()
{
    auto* payerLine = new QHBoxLayout;
    payerLine->addWidget(m_chkfor);
    payerLine->addWidget(m_lblPayer, 1);
    QLabel* owingCaption = label(this, "Label6");
    owingCaption->setFixedWidth(Twips::toPixels(kOwingCaptionTwips));
    m_lblowing->setFixedWidth(Twips::toPixels(kOwingTwips));
    payerLine->addWidget(owingCaption);
    payerLine->addWidget(m_lblowing);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panel"));
    auto* money = new QGridLayout;
    const std::pair<const char*, QWidget*> lines[] = {
        {"Label1", m_txtpay},    {"Label2", m_lblinitial},  {"Label7", m_lblalloc},
        {"Label3", m_txtcredit}, {"lblchange", m_lbltotal},
    };
    int line = 0;
    for (const auto& [caption, value] : lines) {
        money->addWidget(label(this, caption), line, 0);
        money->addWidget(value, line++, 1);
    }
    money->addWidget(m_cmdCredit, line, 0);
    money->addWidget(button(this, "cmdCHANGE"), line, 1);
    auto* closing = new QHBoxLayout;
    closing->addWidget(m_cmdOK);
    closing->addWidget(m_cmdCancel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_vwhen);
    column->addWidget(m_sa);
    column->addWidget(m_cmdshowitems);
    column->addLayout(money);
    column->addWidget(button(this, "cmddrawer"));
    column->addStretch(1);
    column->addLayout(closing);
    panel->setFixedWidth(std::max(Twips::toPixels(kPanelTwips), column->minimumSize().width()));

    auto* all = new QGridLayout(this);
    all->addLayout(payerLine, 0, 0);
    all->addWidget(m_tlstBills, 1, 0);
    all->addWidget(panel, 0, 1, 2, 1);
    all->setColumnStretch(0, 1);
    all->setRowStretch(1, 1);
}
