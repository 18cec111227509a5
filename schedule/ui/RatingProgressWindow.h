// The progress window of a rating run: the shared progress window, made when the run opens it
// and gone when the run closes it.
#pragma once

#include "schedule/RatingProgress.h"

#include <memory>

class frmProgress;

namespace Attendance {

class RatingProgressWindow : public RatingProgress
{
public:
    RatingProgressWindow();
    ~RatingProgressWindow() override;
    RatingProgressWindow(const RatingProgressWindow&) = delete;
    RatingProgressWindow& operator=(const RatingProgressWindow&) = delete;

    void open(const QString& title) override;
    void setRange(int maximum) override;
    void message(const QString& text) override;
    void advance() override;
    void close() override;

    // The window while it is open; nullptr otherwise.
    frmProgress* window() const { return m_window.get(); }

private:
    std::unique_ptr<frmProgress> m_window;
};

} // namespace Attendance
