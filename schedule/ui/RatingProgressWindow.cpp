/*
 * Shows a rating run's progress in a window that lives from open to close. Its bar and label hold
 * the whole state, so the other methods do nothing outside that span.
 */
#include "schedule/ui/RatingProgressWindow.h"

#include "core/ui/frmProgress.h"

#include <QLabel>
#include <QProgressBar>

namespace Attendance {

RatingProgressWindow::RatingProgressWindow() = default;
RatingProgressWindow::~RatingProgressWindow() = default;

void RatingProgressWindow::open(const QString& title)
{
    // Opening again without a close replaces the earlier window and destroys it.
    m_window = std::make_unique<frmProgress>();
    m_window->setWindowTitle(title);
    m_window->setWindowModality(Qt::ApplicationModal);
    m_window->show();
    m_window->nextstep(0, QString());
}

void RatingProgressWindow::setRange(int maximum)
{
    if (!m_window)
        return;
    // A negative maximum counts as 0.
    m_window->pb()->setRange(0, qMax(0, maximum));
    m_window->nextstep(0, m_window->lblmsg()->text());
}

void RatingProgressWindow::message(const QString& text)
{
    if (m_window)
        m_window->nextstep(m_window->pb()->value(), text);
}

void RatingProgressWindow::advance()
{
    if (!m_window)
        return;
    // Stops at the maximum: with a range of 0 to 3, a fourth call changes nothing.
    const QProgressBar* bar = m_window->pb();
    if (bar->value() < bar->maximum())
        m_window->nextstep(bar->value() + 1, m_window->lblmsg()->text());
}

void RatingProgressWindow::close()
{
    m_window.reset();
}

} // namespace Attendance
