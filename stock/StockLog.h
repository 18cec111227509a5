// The log category of the stock items: talvora.stock.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcStock)
