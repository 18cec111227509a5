/*
 * Gives the category declared in stock/StockLog.h its one definition.
 */
#include "stock/StockLog.h"

Q_LOGGING_CATEGORY(lcStock, "talvora.stock")
