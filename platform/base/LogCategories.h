// The program's logging categories, one per subsystem, declared here and defined once, so that
// two files never make two categories of one name. core/Log.h writes their lines to the log.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDb)           // talvora.db
Q_DECLARE_LOGGING_CATEGORY(lcGrid)         // talvora.grid
Q_DECLARE_LOGGING_CATEGORY(lcImageBox)     // talvora.imagebox
Q_DECLARE_LOGGING_CATEGORY(lcAcquire)      // talvora.acquire: scanners
Q_DECLARE_LOGGING_CATEGORY(lcStartup)      // talvora.startup
Q_DECLARE_LOGGING_CATEGORY(lcStartupShown) // talvora.startup.shown: off by default
Q_DECLARE_LOGGING_CATEGORY(lcErrors)       // talvora.errors: errors shown at an event boundary
Q_DECLARE_LOGGING_CATEGORY(lcSession)      // talvora.session
Q_DECLARE_LOGGING_CATEGORY(lcDialogs)      // talvora.dialogs
Q_DECLARE_LOGGING_CATEGORY(lcRegistry)     // talvora.registry: the stored settings
Q_DECLARE_LOGGING_CATEGORY(lcFileTypes)    // talvora.filetypes
Q_DECLARE_LOGGING_CATEGORY(lcUi)           // talvora.ui
Q_DECLARE_LOGGING_CATEGORY(lcMonthReads)   // talvora.ui.month.reads: off by default
Q_DECLARE_LOGGING_CATEGORY(lcHelp)         // talvora.help
Q_DECLARE_LOGGING_CATEGORY(lcLists)        // talvora.lists
Q_DECLARE_LOGGING_CATEGORY(lcLayout)       // talvora.layout
Q_DECLARE_LOGGING_CATEGORY(lcSavedWindows) // talvora.layout.windows
Q_DECLARE_LOGGING_CATEGORY(lcMenus)        // talvora.menus
Q_DECLARE_LOGGING_CATEGORY(lcMembers)      // talvora.members
Q_DECLARE_LOGGING_CATEGORY(lcBilling)      // talvora.billing
Q_DECLARE_LOGGING_CATEGORY(lcAccounts)     // talvora.billing.accounts
Q_DECLARE_LOGGING_CATEGORY(lcPayment)      // talvora.billing.payment
Q_DECLARE_LOGGING_CATEGORY(lcContracts)    // talvora.contracts
Q_DECLARE_LOGGING_CATEGORY(lcFees)         // talvora.fees
Q_DECLARE_LOGGING_CATEGORY(lcSchedule)     // talvora.schedule
Q_DECLARE_LOGGING_CATEGORY(lcDevices)      // talvora.devices: scan links, check-in, background jobs
Q_DECLARE_LOGGING_CATEGORY(lcReports)      // talvora.reports
