#include "core/ui/PlainTextGuard.h"

#include "platform/base/ShownText.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QToolTip>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace PlainTextGuard {
namespace {

void makeLabelPlain(QLabel* label)
{
    // Left to guess, a label takes any text that starts like markup for markup.
    if (label->textFormat() == Qt::AutoText)
        label->setTextFormat(Qt::PlainText);
}

const char* const kNarrowed = "talvoraNarrowedLabel";

// A line of text asks for its whole width as its window's least: one long name would hold a
// window wider than the screen. A line longer than a menu's may be narrower than it asks, and
// gets its width where there is room; a caption keeps its least.
void fitLabel(QLabel* label)
{
    if (label->textFormat() != Qt::PlainText || label->wordWrap() || !label->pixmap().isNull())
        return;
    // A message or input box sizes itself to its text, which the dialog layer has cut already;
    // narrowed, its text would be squeezed to a few letters.
    if (qobject_cast<QMessageBox*>(label->window()) || qobject_cast<QInputDialog*>(label->window()))
        return;
    const bool narrowed = label->property(kNarrowed).toBool();
    const bool longLine = label->text().size() > ShownText::kMenuCharacters;
    if (longLine && !narrowed && label->minimumWidth() == 0) {
        label->setMinimumWidth(1);
        label->setProperty(kNarrowed, true);
    } else if (!longLine && narrowed) {
        label->setMinimumWidth(0);
        label->setProperty(kNarrowed, false);
    }
}

bool holds(const QLayout* layout, const QWidget* widget)
{
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget || holds(item->layout(), widget))
            return true;
    }
    return false;
}

const char* const kComboNarrowed = "talvoraNarrowedCombo";

// Only a combo a layout sizes takes the width its items ask for; one the window places keeps
// the width it is given. The width of its longest item is also its least, which the cap does not
// lower: past the cap, its least is the cap.
void capCombo(QComboBox* combo)
{
    const QWidget* parent = combo->parentWidget();
    if (!parent || !holds(parent->layout(), combo))
        return;
    if (combo->maximumWidth() == QWIDGETSIZE_MAX)
        combo->setMaximumWidth(mostComboWidth(combo));
    const bool narrowed = combo->property(kComboNarrowed).toBool();
    const bool wide = combo->minimumSizeHint().width() > combo->maximumWidth();
    if (wide && !narrowed && combo->minimumWidth() == 0) {
        combo->setMinimumWidth(combo->maximumWidth());
        combo->setProperty(kComboNarrowed, true);
    } else if (!wide && narrowed) {
        combo->setMinimumWidth(0);
        combo->setProperty(kComboNarrowed, false);
    }
}

// A window's layout may be made as it shows, before the combos in it are polished and capped:
// one that came out wider than the screen for them is laid out again at the width it now asks.
void narrowWindow(QWidget* window)
{
    const QScreen* screen = window->screen();
    QLayout* layout = window->layout();
    if (!screen || !layout || window->width() <= screen->availableGeometry().width())
        return;
    const QList<QComboBox*> combos = window->findChildren<QComboBox*>();
    if (std::none_of(combos.cbegin(), combos.cend(), [](const QComboBox* combo) {
            return combo->property(kComboNarrowed).toBool();
        }))
        return;
    layout->activate();
    const int width = std::max(window->sizeHint().width(), window->minimumWidth());
    if (width < window->width())
        window->resize(width, window->height());
}

// A label's new text or a combo's new items ask their parent for a new layout, which is looked
// at before it is made.
void fitLabelsOf(QWidget* parent)
{
    for (QObject* child : parent->children()) {
        if (auto* label = qobject_cast<QLabel*>(child))
            fitLabel(label);
        else if (auto* combo = qobject_cast<QComboBox*>(child))
            capCombo(combo);
    }
}

// A tip is shown by a label of its own, made plain like any other; one too long or too wide for
// the screen is cut and broken into lines here, and only what it shows is measured.
bool showFittedTip(QWidget* widget, QHelpEvent* help)
{
    const QString whole = widget->toolTip();
    if (whole.isEmpty())
        return false;
    const QString shown = ShownText::tipAt(whole, QToolTip::font(), help->globalPos());
    if (shown == whole)
        return false;
    QToolTip::showText(help->globalPos(), shown, widget, {}, widget->toolTipDuration());
    return true;
}

// The title bar shows the title as typed, "[*]" included (Qt would read it as the place of the
// modified mark), on one line and cut to what a title bar can show.
void showLiteralTitle(QWidget* widget)
{
    if (!widget->isWindow())
        return;
    if (QWindow* handle = widget->windowHandle())
        handle->setTitle(ShownText::oneLine(widget->windowTitle(), ShownText::kTitleCharacters));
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
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Polish:
            if (auto* label = qobject_cast<QLabel*>(watched)) {
                makeLabelPlain(label);
                fitLabel(label);
            } else if (auto* combo = qobject_cast<QComboBox*>(watched)) {
                capCombo(combo);
            } else if (widget->isWindow()) {
                // A window's layout is made as it shows, before the combos in it are polished.
                for (QComboBox* inside : widget->findChildren<QComboBox*>())
                    capCombo(inside);
            }
            break;
        case QEvent::LayoutRequest:
            fitLabelsOf(widget);
            break;
        case QEvent::ToolTip:
            return showFittedTip(widget, static_cast<QHelpEvent*>(event));
        case QEvent::Show:
            if (widget->isWindow())
                narrowWindow(widget);
            showLiteralTitle(widget);
            break;
        case QEvent::WindowTitleChange:
        case QEvent::ModifiedChange:
            showLiteralTitle(widget);
            break;
        default:
            break;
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

int mostComboWidth(const QWidget* combo)
{
    const QScreen* screen = combo->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() / 4 : 320;
}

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
