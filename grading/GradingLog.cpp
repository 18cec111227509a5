/*
 * Defines the log category that the grading code writes to.
 */
#include "grading/GradingLog.h"

Q_LOGGING_CATEGORY(lcGrading, "talvora.grading")
