// What the shared menus need of higher subsystems (reports, options and updates), installed by
// those subsystems' window libraries at start-up, and which commands this program can run: a
// command whose window or service nobody installed is shown disabled.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>

class Grid;
class QWidget;
class ReportParameterSource;

namespace menus {

struct Services
{
    // Runs a report for the calling window, which answers its parameters; directPrint skips the
    // preview.
    std::function<void(const QString& reportKey, QWidget* form, ReportParameterSource& parameters,
                       bool directPrint)>
        runreport;
    // Prints the calling window's list.
    std::function<void(Grid* grid)> printlist;
    // The index in gIcons() of the icon of a report's destination kind, -1 for none.
    std::function<int(const QString& file, const QVariant& email)> desticonindex;
    // Report packages into and out of the report library.
    std::function<void(Grid* grid)> importreports;
    std::function<void(Grid* grid)> exportreports;
    // Puts the delivered query model back over one a package brought.
    std::function<void()> restorequerymodel;
    // Stops the daily update check (the start-up road's hook starts it).
    std::function<void()> disableupdatecheck;
};

Services& services();
void resetServices(); // tests

// Whether the command a key of the shared menus (Windows, Settings, Help, Print, &Supplier,
// &Item, &Reports) names can run here: its window kind has a factory, or its service is
// installed. Keys of commands that need neither answer true.
bool commandAvailable(const QString& key);

} // namespace menus
