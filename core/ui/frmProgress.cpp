/*
 * Builds a progress window with a bar over a wrapped message line and redraws it through
 * DrawnInPlace, so that it keeps up while the caller's work holds the event loop.
 */
#include "core/ui/frmProgress.h"

#include "core/ui/DrawnInPlace.h"
#include "core/ui/WindowKinds.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

frmProgress::frmProgress(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      m_pb(new QProgressBar(this)), m_lblmsg(new QLabel(this))
{
    WindowKinds::mark(this, ProgressKind);
    m_pb->setObjectName(QStringLiteral("pb"));
    m_lblmsg->setObjectName(QStringLiteral("lblmsg"));
    m_pb->setRange(0, 100);
    m_pb->setValue(0);
    m_lblmsg->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pb);
    layout->addWidget(m_lblmsg);
    setMinimumWidth(360);
}

void frmProgress::nextstep(int value, const QString& message)
{
    // QProgressBar ignores a value outside its range, so it is clamped first: 120 fills the bar to
    // 100, and -5 empties it to 0.
    m_pb->setValue(qBound(m_pb->minimum(), value, m_pb->maximum()));
    m_lblmsg->setText(message);
    DrawnInPlace::draw(this);
}

void frmProgress::drawShown()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* progress = qobject_cast<frmProgress*>(window))
            DrawnInPlace::draw(progress);
    }
}
