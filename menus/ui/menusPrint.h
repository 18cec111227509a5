// The reports of the Print menu: those that apply to the calling window's kind (or to every
// window), in their folders, without the folders that hold no report.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class PopupMenu;
class QWidget;

namespace menus {

// A row of [report menu items].
struct ReportMenuRow
{
    QString type; // "Folder" for a folder
    QString name;
    QString k;
    QString parentk; // "" at the top
    QString file;
    QVariant email;
};

// The report group of a window kind ("student", "venue", ...); "" for other windows.
QString appliesTo(const QWidget* form);

// Rebuilds the report items below "&List..." (or in place of the placeholder).
void fillPrintMenu(PopupMenu& menubar, QWidget* form);

// One folder level: adds the reports and non-empty folders whose parent is parentFolderKey
// under parent; count := the reports added here and below. True when there was one.
bool addReportItems(PopupMenu& menubar, int parent, const QString& parentFolderKey,
                    const QList<ReportMenuRow>& rows, int& count);

} // namespace menus
