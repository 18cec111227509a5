#include "lists/ui/cLimitWindowSize.h"

#include "core/Dialogs.h"
#include "platform/base/Twips.h"

#include <QHash>
#include <QWidget>
#include <cmath>

cLimitWindowSize::~cLimitWindowSize()
{
    if (!m_holding)
        return;
    Dialogs::inform(
        QStringLiteral("lsize.unset error"),
        QStringLiteral("lsize.unset not called on one of your windows, please notify Corvessa."),
        Dialogs::Icon::Critical);
    unSet();
}

void cLimitWindowSize::setup(QWidget* window, int minWidth, int minHeight)
{
    if (m_holding && m_window != window)
        release();
    if (window && (!m_holding || m_window != window))
        m_previousMinimum = window->minimumSize();
    m_window = window;
    m_holding = window != nullptr;
    m_minimum = QSize(minWidth, minHeight);
    if (window)
        window->setMinimumSize(m_minimum);
    ++m_usage;
}

void cLimitWindowSize::setupTwips(QWidget* window, int minWidthTwips, int minHeightTwips)
{
    const double perPixel = Twips::twipsPerPixel();
    setup(window, twipsToPixels(minWidthTwips, perPixel), twipsToPixels(minHeightTwips, perPixel));
}

void cLimitWindowSize::unSet()
{
    release();
    --m_usage;
    if (m_usage < 0) {
        Dialogs::inform(
            QStringLiteral("lsize.unset overload"),
            QStringLiteral("lsize.unset called too many times, please notify Corvessa."),
            Dialogs::Icon::Critical);
    }
    m_window = nullptr;
    m_holding = false;
}

void cLimitWindowSize::release()
{
    if (m_holding && m_window)
        m_window->setMinimumSize(m_previousMinimum);
}

int cLimitWindowSize::twipsToPixels(double twips, double twipsPerPixel)
{
    return int(std::lround(twips / twipsPerPixel));
}

QSize cLimitWindowSize::minimumTwips(const QString& formName)
{
    // Width × height. The member browser's and the schedule's are their own windows' figures.
    static const QHash<QString, QSize> sizes{
        {QStringLiteral("frmStudents"), {3000, 5000}},
        {QStringLiteral("frmPayment"), {9000, 6000}},
        {QStringLiteral("frmAccount"), {2000, 2000}},
        {QStringLiteral("frmFees"), {3000, 2000}},
        {QStringLiteral("frmContracts"), {5000, 3000}},
        {QStringLiteral("dlgfeemodify"), {10000, 6000}},
        {QStringLiteral("frmSched"), {7455, 6420}},
        {QStringLiteral("frmMonth"), {9200, 3000}},
        {QStringLiteral("frmEvent"), {6000, 2000}},
        {QStringLiteral("frmStockLibrary"), {6000, 2000}},
        {QStringLiteral("frmSupplier"), {8000, 5800}},
        {QStringLiteral("frmSuppliers"), {5000, 4000}},
        {QStringLiteral("frmPurchaseOrder"), {7590, 5000}},
        {QStringLiteral("frmReports"), {2000, 2000}},
        {QStringLiteral("frmReport"), {9500, 4300}},
        {QStringLiteral("frmReportPreview"), {6750, 4400}},
        {QStringLiteral("frmDojangs"), {2000, 2000}},
        {QStringLiteral("frmtodo"), {2000, 2000}},
    };
    return sizes.value(formName);
}
