// The log category of grading events and arts: talvora.grading.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcGrading)
