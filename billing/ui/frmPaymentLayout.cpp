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

// The control of the window with the name, or the one with the caption that has no name yet,
// which then takes the name; made afresh when the window has neither.
template <class Control> Control* named(QWidget* window, const char* name, const QString& caption)
{
    const QString objectName = QLatin1String(name);
    if (auto* control = window->findChild<Control*>(objectName))
        return control;
    const auto all = window->findChildren<Control*>(QString(), Qt::FindDirectChildrenOnly);
    const auto found = std::find_if(all.begin(), all.end(), [&](Control* control) {
        return control->objectName().isEmpty() && control->text() == caption;
    });
    Control* control = found != all.end() ? *found : new Control(caption, window);
    control->setObjectName(objectName);
    return control;
}

QLabel* label(QWidget* window, const char* name)
{
    return window->findChild<QLabel*>(QLatin1String(name));
}

QPushButton* button(QWidget* window, const char* name)
{
    return window->findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

void frmPayment::nameControls()
{
    m_lblPayer->setObjectName(QStringLiteral("lblPayer"));
    m_chkfor->setObjectName(QStringLiteral("chkfor"));
    m_vwhen->setObjectName(QStringLiteral("vwhen"));
    m_lblinitial->setObjectName(QStringLiteral("lblinitial"));
    m_lblalloc->setObjectName(QStringLiteral("lblalloc"));
    m_lblowing->setObjectName(QStringLiteral("lblowing"));
    m_lbltotal->setObjectName(QStringLiteral("lbltotal"));
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    named<QLabel>(this, "Label1", tr("Amount Received:"));
    named<QLabel>(this, "Label2", tr("Amount in Credit:"));
    named<QLabel>(this, "Label3", tr("Retained Credit:"));
    named<QLabel>(this, "Label6", tr("Owing:"));
    named<QLabel>(this, "Label7", tr("Allocated:"));
    named<QLabel>(this, "lblchange", tr("Change:"));
    m_cmdCredit = named<QPushButton>(this, "cmdCredit", tr("Retained Credit:"));
    named<QPushButton>(this, "cmdCHANGE", tr("Change:"));
    named<QPushButton>(this, "cmddrawer", tr("$ CashDrawer"));
    m_cmdshowitems = named<QPushButton>(this, "cmdshowitems", tr("Show Items Window"));
    named<QPushButton>(this, "cmdimport", tr("Import an order"));
    m_cmdCancel = named<QPushButton>(this, "cmdCancel", tr("Cancel"));
}

void frmPayment::layOut()
{
    // The controls stay where they are; only the way they are arranged is replaced.
    delete layout();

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
