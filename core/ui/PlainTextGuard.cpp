#include "core/ui/PlainTextGuard.h"

#include "platform/base/ShownText.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QWidget>

namespace PlainTextGuard {
namespace {

void makeLabelPlain(QLabel* label)
{
    // Left to guess, a label takes any text that starts like markup for markup.
    if (label->textFormat() == Qt::AutoText)
        label->setTextFormat(Qt::PlainText);
}

// A tip is shown by a label of its own, made plain like any other; one too long for the
// screen is cut here.
bool showCutTip(QWidget* widget, QHelpEvent* help)
{
    const QString whole = widget->toolTip();
    if (!ShownText::isCut(whole, ShownText::kTipCharacters, ShownText::kTipLines))
        return false;
    QToolTip::showText(help->globalPos(), ShownText::tip(whole), widget, {},
                       widget->toolTipDuration());
    return true;
}

class PlainFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        if (event->type() == QEvent::Polish) {
            if (auto* label = qobject_cast<QLabel*>(watched))
                makeLabelPlain(label);
        } else if (event->type() == QEvent::ToolTip) {
            return showCutTip(static_cast<QWidget*>(watched), static_cast<QHelpEvent*>(event));
        }
        return false;
    }
};

PlainFilter*& installed()
{
    static PlainFilter* filter = nullptr;
    return filter;
}

} // namespace

void makePlain(QWidget* root)
{
    if (!root)
        return;
    if (auto* label = qobject_cast<QLabel*>(root))
        makeLabelPlain(label);
    for (QLabel* label : root->findChildren<QLabel*>())
        makeLabelPlain(label);
}

void installForApplication()
{
    if (installed() || !qApp)
        return;
    installed() = new PlainFilter(qApp);
    qApp->installEventFilter(installed());
}

void uninstallForApplication()
{
    delete installed();
    installed() = nullptr;
}

bool isInstalled()
{
    return installed() != nullptr;
}

} // namespace PlainTextGuard
