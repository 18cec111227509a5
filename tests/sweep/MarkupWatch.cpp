#include "tests/sweep/MarkupWatch.h"

#include "core/ui/QtDialogs.h"
#include "platform/base/ShownText.h"
#include "tests/sweep/WindowSweep.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <utility>

namespace sweeptest {
namespace {

QString whereShown(const QWidget* widget)
{
    const QWidget* window = widget->window();
    const QString name = window->objectName().isEmpty()
                             ? QLatin1String(window->metaObject()->className())
                             : window->objectName();
    return QStringLiteral("%1 \"%2\"").arg(name, ShownText::cut(window->windowTitle(), 60, 1));
}

} // namespace

bool holdsSchoolMarkup(const QString& text)
{
    for (const char* tag : {"<img", "<b>", "<a href", "<table", "<i>", "<u>"}) {
        if (text.contains(QLatin1String(tag), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

MarkupWatch::MarkupWatch(DecliningDialogs& dialogs, const QString& picture) : m_dialogs(dialogs)
{
    if (!picture.isEmpty())
        m_picture = std::make_unique<FileOpenWatch>(picture);
    qApp->installEventFilter(this);
    m_dialogs.shown = [this](const Dialogs::Message& message) { lookAtBox(message); };
}

MarkupWatch::~MarkupWatch()
{
    m_dialogs.shown = nullptr;
    qApp->removeEventFilter(this);
}

void MarkupWatch::lookAtBox(const Dialogs::Message& message)
{
    const std::unique_ptr<QMessageBox> box = Dialogs::QtDialogs::messageBox(message, nullptr);
    box->setProperty(kLookedAtBox, true);
    box->setWindowModality(Qt::NonModal);
    // The window the sweep is in keeps the focus, as it does while the question is answered.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->show(); // its size is looked at as it shows
    for (const QLabel* label : box->findChildren<QLabel*>())
        lookAtLabel(*label);
}

void MarkupWatch::lookAtLabel(const QLabel& label)
{
    if (!ShownAsText::readsAsMarkup(label) || !holdsSchoolMarkup(label.text()))
        return;
    const QString what = QStringLiteral("%1 shows \"%2\" as markup")
                             .arg(whereShown(&label), ShownText::cut(label.text(), 80, 1));
    if (!m_seen.contains(what)) {
        m_seen.insert(what);
        m_findings << m_dialogs.doing + QStringLiteral(": ") + what;
    }
}

void MarkupWatch::lookAtShown()
{

    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(window))
            lookAtLabel(*label);
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (label->isVisible())
                lookAtLabel(*label);
        }
    }
}

QStringList MarkupWatch::takeFindings()
{
    if (m_picture && m_picture->opens() > m_pictureOpens) {
        m_pictureOpens = m_picture->opens();
        m_findings << QStringLiteral("the picture a text names was opened");
    }
    return std::exchange(m_findings, {});
}

bool MarkupWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    if (event->type() == QEvent::Show) {
        const auto* box = qobject_cast<const QMessageBox*>(watched);
        const QScreen* screen = box ? box->screen() : nullptr;
        if (screen) {
            const QSize size = box->frameGeometry().size();
            const QSize room = screen->availableGeometry().size();
            if (size.width() > room.width() || size.height() > room.height())
                m_findings << QStringLiteral("%1: %2 is larger than the screen (%3x%4)")
                                  .arg(m_dialogs.doing, whereShown(box))
                                  .arg(size.width())
                                  .arg(size.height());
        }
    }
    return false;
}

} // namespace sweeptest
