/*
 * Fills the Print menu with the reports that apply to the calling window. Earlier report items are
 * removed, the rows for the window's report group are read once, and a recursive walk turns their
 * parent keys into nested folders. The walk counts the reports it adds; that count decides whether
 * a folder stays and whether the "No Reports Available" entry is shown.
 */
#include "menus/ui/menusPrint.h"

#include "core/DBCalls.h"
#include "core/ui/ReportParameters.h"
#include "core/ui/WindowKind.h"
#include "menus/menusIcons.h"
#include "menus/ui/menusItems.h"
#include "menus/ui/menusServices.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QHash>
#include <QSet>
#include <QWidget>

namespace menus {
namespace {

// The report list is the reports subsystem's view; a database without it offers no reports.
bool reportListExists()
{
    // The catalogue is asked first because selecting from a view that does not exist would fail.
    return DBCalls::gConn()
               .scalarNative(QStringLiteral("select count(*) from sqlite_master where type in "
                                            "('view','table') and name = ? collate nocase"),
                             {QStringLiteral("report menu items")})
               .toInt() > 0;
}

QList<ReportMenuRow> reportRows(const QString& group)
{
    QList<ReportMenuRow> rows;
    if (!reportListExists())
        return rows;
    // For the group "student" this gives the rows marked "student" and those with no appliesto,
    // but not those marked "venue".
    auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from [report menu items] where appliesto=? or appliesto is null"),
        {group});
    for (; !rs->eof(); rs->moveNext()) {
        // The empty fallback gives a row without parentk the key "", which is what the top-level
        // call looks for.
        rows.append({rs->textOr(QStringLiteral("type"), QString()),
                     rs->textOr(QStringLiteral("name"), QString()),
                     rs->textOr(QStringLiteral("k"), QString()),
                     rs->textOr(QStringLiteral("parentk"), QString()),
                     rs->textOr(QStringLiteral("file"), QString()),
                     rs->value(QStringLiteral("email"))});
    }
    return rows;
}

int reportIcon(const ReportMenuRow& row)
{
    const auto& desticonindex = services().desticonindex;
    return desticonindex ? desticonindex(row.file, row.email) : -1;
}

// `path` holds the folders above this level, so that folders that hold each other end.
bool addReportLevel(PopupMenu& menubar, int parent, const QString& parentFolderKey,
                    const QList<ReportMenuRow>& rows, int& count, QSet<QString>& path)
{
    // Reset at each level; the recursive call counts into its own variable, which is added only if
    // the folder is kept.
    count = 0;
    for (const ReportMenuRow& row : rows) {
        if (row.parentk != parentFolderKey)
            continue;
        if (row.type == QLatin1String("Folder")) {
            const QString key = QStringLiteral("reportdir.") + row.k;
            // The folder is added before its contents because its index is their parent. If
            // nothing turns up below, it is removed again: a folder A holding only an empty folder
            // B loses B first, then goes itself.
            const int folder =
                menubar.addLiteralItem(row.name, QString(), 0, parent,
                                       iconIndex(QStringLiteral("folder")), false, true, key);
            int below = 0;
            bool holdsReports = false;
            // A folder already on the path is not entered again, so A inside B inside A stops at
            // the second A.
            if (!path.contains(row.k)) {
                path.insert(row.k);
                holdsReports = addReportLevel(menubar, folder, row.k, rows, below, path);
                // Taken off on the way back, so the path holds only the folders above the current
                // row.
                path.remove(row.k);
            }
            if (holdsReports)
                count += below;
            else
                menubar.removeItem(key);
        } else {
            menubar.addLiteralItem(row.name, QString(), 0, parent, reportIcon(row), false, true,
                                   QStringLiteral("report.") + row.k);
            ++count;
        }
    }
    return count > 0;
}

} // namespace

QString appliesTo(const QWidget* form)
{
    return WindowKinds::traitsOf(form).reportGroup;
}

void fillPrintMenu(PopupMenu& menubar, QWidget* form)
{
    // The placeholder's key "report." matches too, so it disappears when the menu is rebuilt.
    removeItems(menubar, [](const QString& key) {
        return key.startsWith(QLatin1String("reportdir.")) ||
               key.startsWith(QLatin1String("report."));
    });

    // Looked up after the removals, since those can shift indexes.
    const int print = menubar.indexOfKey(QStringLiteral("mnuPrintTOP"));
    // Reports are run for a window that answers their parameters; others are offered none.
    const QList<ReportMenuRow> rows = qobject_cast<ReportParameterSource*>(form)
                                          ? reportRows(appliesTo(form))
                                          : QList<ReportMenuRow>();
    int count = 0;
    if (!rows.isEmpty())
        addReportItems(menubar, print, QString(), rows, count);
    // Also covers rows that consist only of folders without reports.
    if (count < 1)
        menubar.addItem(QStringLiteral("No Reports Available"), QString(), 0, print, -1, false,
                        false, QStringLiteral("report."));
}

bool addReportItems(PopupMenu& menubar, int parent, const QString& parentFolderKey,
                    const QList<ReportMenuRow>& rows, int& count)
{
    QSet<QString> path;
    return addReportLevel(menubar, parent, parentFolderKey, rows, count, path);
}

} // namespace menus
