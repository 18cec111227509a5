// Windows the month grid opens or tells, standing in for the member window, the transaction
// window and the member lists: each records what it was asked.
#pragma once

#include "core/ui/RecordWindows.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/RoutinesOpeners.h"
#include "members/ui/StudentUpdater.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"

#include <QStringList>
#include <QWidget>

class MemberOpened : public QWidget, public StudentWindow
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow StudentWindow)
public:
    static inline QStringList opened; // "member/art"
    QString reuseKey() const override { return {}; }
    void set_student(const QString& memberKey, const QString&, int&, const QString& artKey) override
    {
        opened << memberKey + QLatin1Char('/') + artKey;
    }
    void copystudentdetails(const QString&) override {}
};

class TransactionOpened : public QWidget, public PaymentWindow
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow PaymentWindow)
public:
    struct Setup
    {
        QString payer;
        QObject* source = nullptr;
        int row = 0;
    };
    static inline QList<Setup> setups;
    // The stock rows each hand-over of dropped rows brings, as bill lines.
    static inline QList<int> billLines;

    QString reuseKey() const override { return Routines::paymentReuseKey(m_payer, QString()); }
    void setup(const QString& payer, QObject* source, int row, const QString&) override
    {
        m_payer = payer;
        setups << Setup{payer, source, row};
    }
    void MY_tlstBills_DragDrop(QObject* dropped) override
    {
        int lines = 0;
        if (Grid* grid = GridView::gridOf(dropped)) {
            for (int i = 0; i < grid->selectedCount(); ++i)
                lines += grid->text(grid->selectedRow(i), QStringLiteral("is")) ==
                         QLatin1String("StockItem");
        }
        billLines << lines;
    }

private:
    QString m_payer;
};

class MemberListHearing : public QWidget, public MemberListener
{
    Q_OBJECT
    Q_INTERFACES(MemberListener)
public:
    void updateMembers() override { heard << Members::studentUpdater().keylist(); }
    QStringList heard;
};
