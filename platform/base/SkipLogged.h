// A step that may fail without stopping the work around it: its error goes to the log as one
// line of the given category, and the work goes on.
#pragma once

#include "platform/base/Error.h"

#include <QLoggingCategory>

// category: a category function of LogCategories.h (lcLayout, ...).
template <typename Step>
void skipLogged(const QLoggingCategory& (*category)(), const char* what, Step&& step)
{
    try {
        step();
    } catch (const talvora::Error& e) {
        qCDebug(category).noquote() << what << "skipped:" << e.message();
    }
}
