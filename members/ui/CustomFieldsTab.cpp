/*
 * Shows a member's custom fields in a grid and handles edits, renames and the context menu. load
 * fills the grid; after that, an edit in the value column is reported to the member window, while
 * an edit in the name column goes to renamed, which stores it at once. A right press sets up the
 * menu from the selected rows, shows it and hands the choice to doFieldMenu. The grid keeps a name
 * twice: under kNameKey as edited, and under "field" as last known to be stored, which is how
 * renamed detects a change and undoes it.
 */
#include "members/ui/CustomFieldsTab.h"

#include "core/Dialogs.h"
#include "core/ui/EventGuard.h"
#include "lists/ui/ListCode.h"
#include "members/customfieldmarks.h"
#include "members/customfields.h"
#include "members/ui/frmStudent.h"
#include "menus/ui/menusRecord.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/OneRecord.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"

#include <QCursor>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <algorithm>

CustomFieldsTab::CustomFieldsTab(frmStudent& window, QWidget* page)
    : QWidget(page), m_window(window)
{
    setObjectName(QStringLiteral("customfields"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tlstcustom = new GridView(this);
    tlstcustom->setObjectName(QStringLiteral("tlstcustom"));
    layout->addWidget(tlstcustom);
    // Uses the page's layout if it has one, since a widget can't be given a second.
    auto* pageLayout = page->layout() ? page->layout() : new QVBoxLayout(page);
    pageLayout->addWidget(this);
    menus::setupFieldMenu(fieldmenu, &window);

    connect(tlstcustom, &GridView::mouseDown, this, [this](Qt::MouseButtons button) {
        EventGuard::run([&] { tlstcustom_MouseDown(button); });
    });
    connect(&grid(), &Grid::cellEdited, this, [this](int row, int column) {
        EventGuard::run([&] { tlstcustom_AfterEdit(row, column); });
    });
}

Grid& CustomFieldsTab::grid() const
{
    return tlstcustom->grid();
}

void CustomFieldsTab::load(const QString& memberKey)
{
    Grid& fields = grid();
    fields.setRedraw(false);
    // Turns drawing back on however load ends, even when filling the list throws.
    const auto redraw = qScopeGuard([&] { fields.setRedraw(true); });
    ListCode::listStyle(fields, true, true);
    // The columns have to exist before their heads are coloured and the rows are filled in.
    customfields::setupcolumns(fields);
    for (int column : {customfields::kFieldColumn, customfields::kValueColumn})
        ListCode::setHeadColours(fields.topLevel(), column);
    customfields::filllist(fields, memberKey);
}

void CustomFieldsTab::preparemenu()
{
    const Grid& fields = grid();
    const int selected = fields.selectedCount();
    // Starts false with nothing selected, so an empty selection ticks nothing. With three rows
    // selected and two of them bold, "mandatory" stays unticked.
    bool allMandatory = selected > 0;
    bool allRequested = selected > 0;
    for (int i = 0; i < selected; ++i) {
        const int row = fields.selectedRow(i);
        allMandatory = allMandatory && fieldhandler::isBold(fields, row);
        allRequested = allRequested && fieldhandler::isRed(fields, row);
    }
    for (const char* key : {"clearfield", "mandatory", "requested", "delfield"})
        fieldmenu.setEnabled(fieldmenu.indexOfKey(QLatin1String(key)), selected > 0);
    fieldmenu.setChecked(fieldmenu.indexOfKey(QStringLiteral("mandatory")), allMandatory);
    fieldmenu.setChecked(fieldmenu.indexOfKey(QStringLiteral("requested")), allRequested);
}

void CustomFieldsTab::dropfields(const std::vector<customfields::GoneField>& gone)
{
    Grid& fields = grid();
    // Runs from the last row up because a removal shifts the rows below it: taking out row 3 moves
    // row 4 to 3, and row 4 has been checked by then.
    for (int row = fields.rowCount() - 1; row >= 0; --row) {
        const QString key = fields.text(row, QStringLiteral("k"));
        if (std::any_of(gone.cbegin(), gone.cend(),
                        [&](const customfields::GoneField& field) { return field.key == key; }))
            fields.removeRow(row);
    }
}

void CustomFieldsTab::tlstcustom_MouseDown(Qt::MouseButtons button)
{
    if (button != Qt::RightButton)
        return;
    preparemenu();
    // A result of 0 means that nothing was chosen.
    const int chosen = PopupMenuView::show(fieldmenu, nullptr, QCursor::pos());
    if (chosen != 0)
        menus::doFieldMenu(chosen, fieldmenu, grid());
}

void CustomFieldsTab::tlstcustom_AfterEdit(int row, int column)
{
    if (column == customfields::kFieldColumn) {
        renamed(row);
    } else if (column == customfields::kValueColumn) {
        // A value edit isn't stored here; the window is told which row changed and that its Custom
        // page has a change.
        m_window.customchanged(row);
        m_window.change(frmStudent::Custom);
    }
}

void CustomFieldsTab::renamed(int row)
{
    Grid& fields = grid();
    // The list keeps itself sorted by name: the row is followed by its id.
    const int id = fields.rowId(row);
    // Finds the row anew on each call, because writing the name may re-sort the list. In the
    // changed-elsewhere case below, the first call can move the row and the second still reaches
    // it.
    const auto setName = [&](const QString& key, const QString& name) {
        fields.setValue(fields.rowOfId(id), key, name);
    };
    const QString name = fields.text(row, customfields::kNameKey);
    const QString before = fields.text(row, QStringLiteral("field"));
    if (name == before)
        return;
    // Spaces alone count as blank. Only the edited name needs putting back, as "field" still holds
    // the old one.
    if (name.trimmed().isEmpty()) {
        setName(customfields::kNameKey, before);
        Dialogs::inform(QStringLiteral("Custom Fields"),
                        QStringLiteral("A field needs a name; \"%1\" keeps its name.").arg(before),
                        Dialogs::Icon::Warning);
        return;
    }
    const QString key = fields.text(row, QStringLiteral("k"));
    try {
        // The old name goes along with the new one, and a field that was changed or deleted in the
        // meantime comes back as one of the two exceptions handled below.
        customfields::renamefield(key, before, name);
    } catch (const Db::RecordChangedError& e) {
        // Renamed elsewhere: the list shows the name it has now.
        const QString stored = customfields::storedname(key);
        // Both copies take the stored name, so the next edit is compared with what the database
        // holds now.
        setName(customfields::kNameKey, stored);
        setName(QStringLiteral("field"), stored);
        Dialogs::inform(QStringLiteral("Changed Elsewhere"), e.message(), Dialogs::Icon::Warning);
        return;
    } catch (const Db::RecordGoneError& e) {
        // Deleted elsewhere: the list no longer shows it.
        fields.removeRow(fields.rowOfId(id));
        Dialogs::inform(QStringLiteral("Custom Fields"), e.message(), Dialogs::Icon::Warning);
        return;
    } catch (...) {
        // Not renamed: the list shows the name the field still has.
        setName(customfields::kNameKey, before);
        // Passed on after the grid is put right, so the failure still reaches the caller.
        throw;
    }
    // Done only after the rename succeeded; otherwise a later edit would be compared with a name
    // that was not stored.
    setName(QStringLiteral("field"), name);
}
