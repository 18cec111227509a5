// What the member window's pages share while they are built and filled: named controls, and a
// fill that goes on past a field it cannot show.
#pragma once

#include "platform/base/LogCategories.h"

#include <QLoggingCategory>
#include <QWidget>
#include <functional>

namespace PageFill {

template <class Widget> Widget* named(QWidget* parent, const char* name)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Runs one step of a load; a failure is logged with the step's name and passed over.
void skipping(const char* step, const std::function<void()>& work);

} // namespace PageFill
