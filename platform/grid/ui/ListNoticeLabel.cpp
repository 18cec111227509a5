/*
 * Shows a grid's notice text in a label made only when first needed. follow() listens for changes,
 * and the first non-empty text has placeLabel() choose a spot; later texts reuse that label, and
 * an empty one hides it.
 */
#include "platform/grid/ui/ListNoticeLabel.h"

#include "platform/grid/ListNotice.h"
#include "platform/grid/ui/GridView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <memory>

namespace ListNoticeLabel {
namespace {

// The status bar of the view's own window, not one of a window shown inside it.
QStatusBar* statusBarOf(GridView& view)
{
    QWidget* window = view.window();
    // The search is recursive and also reaches dialogs parented to this window; their bars report
    // the dialog as window() and are skipped.
    for (QStatusBar* bar : window->findChildren<QStatusBar*>())
        if (bar->window() == window)
            return bar;
    return nullptr;
}

QLabel* placeLabel(GridView& view)
{
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("listNotice"));
    QPalette warning = label->palette();
    warning.setColor(QPalette::WindowText, QColor(192, 0, 0));
    label->setPalette(warning);
    if (QStatusBar* bar = statusBarOf(view)) {
        bar->addPermanentWidget(label);
        return label;
    }
    QWidget* holder = view.parentWidget();
    auto* box = holder ? qobject_cast<QBoxLayout*>(holder->layout()) : nullptr;
    // indexOf() is -1 when the view sits in a nested layout; at index 2, the label goes in at 3.
    if (box && box->indexOf(&view) >= 0) {
        box->insertWidget(box->indexOf(&view) + 1, label);
        return label;
    }
    // A list placed by hand: the notice sits over its foot.
    label->setParent(&view);
    label->setAutoFillBackground(true);
    label->adjustSize();
    // View height 200 and label height 20 give y = 178; a shorter view stops at 0.
    label->move(2, qMax(0, view.height() - label->height() - 2));
    return label;
}

} // namespace

void follow(GridView& view)
{
    // The QPointer turns null if the label's parent deletes it, so the next non-empty text places
    // a new one.
    auto label = std::make_shared<QPointer<QLabel>>();
    // With the view as context, its destruction ends the connection, so the captured reference
    // cannot dangle.
    QObject::connect(&ListNotice::of(view.grid()), &ListNotice::changed, &view,
                     [&view, label](const QString& text) {
                         if (!*label) {
                             if (text.isEmpty())
                                 return;
                             *label = placeLabel(view);
                         }
                         (*label)->setText(text);
                         (*label)->setToolTip(text);
                         (*label)->setVisible(!text.isEmpty());
                     });
}

} // namespace ListNoticeLabel
