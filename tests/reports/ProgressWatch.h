// Every message a progress window shows while the watch lives, in order.
#pragma once

#include "core/ui/frmProgress.h"

#include <QApplication>
#include <QLabel>

class ProgressWatch : public QObject
{
public:
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject* watched, QEvent*) override
    {
        auto* label = qobject_cast<QLabel*>(watched);
        // A label gets many events while one text stands, so a text equal to the last one recorded
        // is skipped; one that returns after another is listed again.
        if (label && qobject_cast<frmProgress*>(label->window()) && label->isVisible() &&
            !label->text().isEmpty() && (shown.isEmpty() || shown.last() != label->text()))
            shown << label->text();
        // False lets the event go on to its receiver.
        return false;
    }
};
