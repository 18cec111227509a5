// The transaction window, standing in for the real one: it records each set-up and drop.
#pragma once

#include "core/ui/RecordWindows.h"
#include "core/ui/RoutinesOpeners.h"

#include <QList>
#include <QWidget>

class PaymentStandIn : public QWidget, public PaymentWindow
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow PaymentWindow)
public:
    static inline QStringList payers;
    static inline int drops = 0;

    QString reuseKey() const override { return Routines::paymentReuseKey(m_payer, {}); }
    void setup(const QString& payer, QObject*, int, const QString&) override
    {
        m_payer = payer;
        payers << payer;
    }
    void MY_tlstBills_DragDrop(QObject*) override { ++drops; }

private:
    QString m_payer;
};
