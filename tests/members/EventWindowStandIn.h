// Stands in for the grading events window: logs what the opener asks of it, with the year its
// combo was set to when the event is chosen.
#pragma once

#include "core/ui/ListWindows.h"
#include "core/ui/RecordWindows.h"

#include <QComboBox>
#include <QStringList>
#include <QWidget>

class EventWindowStandIn : public QWidget, public EventWindow
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow PresetList DeferredList MainList)

public:
    static inline QStringList calls;

    EventWindowStandIn() : years(new QComboBox(this))
    {
        for (const char* year : {"2025", "2026"})
            years->addItem(QLatin1String(year), QLatin1String(year));
        years->setCurrentIndex(-1);
    }
    void setart(const QString&) override {}
    void setdojang(const QString&) override {}
    GridView* listView() const override { return nullptr; }
    void setyear(int year) override
    {
        years->setCurrentIndex(years->findData(QString::number(year)));
    }
    QString reuseKey() const override { return m_event; }
    void setevent(const QString& eventKey) override
    {
        m_event = eventKey;
        calls << QStringLiteral("setevent(%1) in %2").arg(eventKey, years->currentText());
    }
    void inited() override { calls << QStringLiteral("inited"); }
    void highlightstudent(const QString& memberKey) override
    {
        calls << QStringLiteral("highlightstudent(%1)").arg(memberKey);
    }

private:
    QComboBox* years;
    QString m_event;
};
