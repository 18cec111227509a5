// The payment window, standing in for billing's: it records how each one was set up.
#pragma once

#include "core/ui/RecordWindows.h"
#include "core/ui/RoutinesOpeners.h"

#include <QList>
#include <QWidget>

// Records each setup() call in a list shared by all instances, and keeps the payer and fixed payer
// of the latest call, from which the reuse key is built. Until setup() has run, both are empty.
class PaymentWindowStandIn : public QWidget, public PaymentWindow
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow PaymentWindow)
public:
    struct Setup
    {
        QString payer;
        QObject* source = nullptr;
        int row = 0;
        QString fixedPayer;
    };
    // Static, so the records outlive the windows; a test has to clear the list before it counts.
    static inline QList<Setup> setups;

    QString reuseKey() const override { return Routines::paymentReuseKey(m_payer, m_fixed); }
    void setup(const QString& payer, QObject* source, int row, const QString& fixed) override
    {
        m_payer = payer;
        m_fixed = fixed;
        setups << Setup{payer, source, row, fixed};
    }
    void MY_tlstBills_DragDrop(QObject*) override {}

private:
    QString m_payer;
    QString m_fixed;
};
