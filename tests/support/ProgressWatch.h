// Every message a progress window shows while the watch lives, in order, and the bar as each of
// its drawings showed it ("value/maximum").
#pragma once

#include "core/ui/frmProgress.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>

class ProgressWatch : public QObject
{
public:
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }
    QStringList shown;
    QStringList barsDrawn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* label = qobject_cast<QLabel*>(watched);
        if (label && qobject_cast<frmProgress*>(label->window()) && label->isVisible() &&
            !label->text().isEmpty() && (shown.isEmpty() || shown.last() != label->text()))
            shown << label->text();
        auto* bar = qobject_cast<QProgressBar*>(watched);
        if (bar && event->type() == QEvent::Paint && qobject_cast<frmProgress*>(bar->window()))
            barsDrawn << QStringLiteral("%1/%2").arg(bar->value()).arg(bar->maximum());
        return false;
    }
};
