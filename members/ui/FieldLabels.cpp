/*
 * Makes the captions of a member window show and change the state of their fields: bold means
 * mandatory, red means owed or requested. installlabels must run first, as it names the labels
 * that findcontrol looks for and catches their presses. markfields then sets the marks from the
 * mandatory list and the stored requests. A left press toggles a request for this member, a right
 * press the mandatory state for all, and the other open member windows follow. The toggles and
 * gotomissing read the state back from the label's font and colour, so a label that is out of date
 * leads to the wrong action.
 */
#include "members/ui/FieldLabels.h"

#include "core/DBCalls.h"
#include "core/ui/AfterSave.h"
#include "core/ui/EventGuard.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "members/MemberFields.h"
#include "members/fieldhandler.h"
#include "members/ui/CustomFieldWindows.h"
#include "members/ui/frmStudent.h"
#include "members/ui/mfixRequested.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <QFormLayout>
#include <QLabel>
#include <QMouseEvent>

namespace fieldhandler {
namespace {

// Used both to paint and to test: isRed compares with exactly this colour, so a label painted in
// another red would not count.
const QColor kOwed(Qt::red);
const QColor kClear(Qt::black);

// One filter serves all the captions of a window and is the window's child, so it is destroyed
// with it and the reference stays valid as long as it is needed.
class LabelPresses : public QObject
{
public:
    LabelPresses(frmStudent& window) : QObject(&window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            // Unchecked cast: install this filter on QLabels alone.
            auto* label = static_cast<QLabel*>(watched);
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            EventGuard::run([&] { labelclick(m_window, *label, button); });
            // Ends the press here, so the label itself doesn't get it; other events pass through.
            return true;
        }
        return false;
    }

private:
    frmStudent& m_window;
};

// The caption of a control: a buddy label, or the label of its form row.
QLabel* captionOf(QWidget& window, QWidget* control)
{
    // An explicit buddy takes precedence over the form row.
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->buddy() == control)
            return label;
    }
    // Climbs from the control towards the window, because the form may belong to an outer widget.
    // Each form layout met on the way is searched.
    for (QWidget* up = control->parentWidget(); up; up = up->parentWidget()) {
        auto* form = qobject_cast<QFormLayout*>(up->layout());
        if (!form)
            continue;
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem* item = form->itemAt(row, QFormLayout::FieldRole);
            if (!item)
                continue;
            // The field cell may hold the control itself or a layout with the control directly in
            // it, such as a box and a button side by side. indexOf gives -1 when the control isn't
            // there.
            const bool holds = item->widget() == control ||
                               (item->layout() && item->layout()->indexOf(control) >= 0);
            QLayoutItem* caption = form->itemAt(row, QFormLayout::LabelRole);
            if (holds && caption)
                return qobject_cast<QLabel*>(caption->widget());
        }
    }
    return nullptr;
}

void setBold(QLabel& label, bool bold)
{
    QFont font = label.font();
    font.setBold(bold);
    label.setFont(font);
}

void setRed(QLabel& label, bool red)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, red ? kOwed : kClear);
    label.setPalette(palette);
}

bool empty(frmStudent& window, const MemberFields::Field& field)
{
    // A field without a control in this window gives no answer and is taken as not empty, so it
    // isn't painted as owed.
    return window.fieldempty(field).value_or(false);
}

// One window's look of a field whose mandatory state changed.
void showmandatory(frmStudent& window, const MemberFields::Field& field, bool mandatory)
{
    QLabel* label = findcontrol(window, QLatin1String(field.name));
    if (!label)
        return;
    setBold(*label, mandatory);
    if (mandatory) {
        // A filled field keeps its colour, so a red left by a request isn't wiped out.
        if (empty(window, field))
            setRed(*label, true);
    } else {
        // No longer mandatory, the field stays red only if this member was asked for it.
        setRed(*label, isrequested(window.kreq(), QLatin1String(field.name), {}));
    }
}

} // namespace

void installlabels(frmStudent& window)
{
    auto* presses = new LabelPresses(window);
    for (const MemberFields::Field& field : MemberFields::all()) {
        QWidget* control = window.findChild<QWidget*>(QLatin1String(field.control));
        QLabel* label = control ? captionOf(window, control) : nullptr;
        // A field without a control or caption here is skipped; findcontrol later gives null for
        // it, which its callers test for.
        if (!label)
            continue;
        label->setObjectName(QLatin1String(field.label));
        label->setProperty("field", QLatin1String(field.name));
        label->installEventFilter(presses);
    }
}

// Takes a field name or, failing that, a label name: showfirstmissing passes names such as
// "lbl_txtnotes", markfields passes field names.
QLabel* findcontrol(QWidget& window, const QString& field)
{
    const MemberFields::Field* known = MemberFields::byName(field);
    if (!known)
        known = MemberFields::byLabel(field);
    return known ? window.findChild<QLabel*>(QLatin1String(known->label)) : nullptr;
}

// The opposite direction to findcontrol: from a caption's name to the control it belongs to.
QWidget* findlabel(QWidget& window, const QString& label)
{
    const MemberFields::Field* known = MemberFields::byLabel(label);
    return known ? window.findChild<QWidget*>(QLatin1String(known->control)) : nullptr;
}

bool isBold(const QLabel& label)
{
    return label.font().bold();
}

bool isRed(const QLabel& label)
{
    return label.palette().color(QPalette::WindowText) == kOwed;
}

void markfields(frmStudent& window)
{
    // Clears the marks of the member shown before. An empty palette drops the label's own colour,
    // so it follows the window again.
    for (const MemberFields::Field& field : MemberFields::all()) {
        if (QLabel* label = findcontrol(window, QLatin1String(field.name))) {
            setBold(*label, false);
            label->setPalette(QPalette());
        }
    }
    for (const MandatoryField& row : gMandatory()) {
        const MemberFields::Field* field = MemberFields::byName(row.field);
        // The list also holds custom fields, which markcustomfields handles at the end, and
        // possibly names without an entry in the field table.
        if (row.fieldk.isEmpty() && field)
            showmandatory(window, *field, true);
    }
    // Requests come after the mandatory marks and only add red: a field that is mandatory, filled
    // and requested ends up bold and red.
    const auto rs = DBCalls::gConn().openNative(
        QStringLiteral("select field from datareq where student = ? and src = 1 "
                       "and fieldk is null"),
        {window.kreq()});
    for (; !rs->eof(); rs->moveNext()) {
        if (QLabel* label = findcontrol(window, rs->value(0).toString()))
            setRed(*label, true);
    }
    markcustomfields(window);
}

bool gotomissing(frmStudent& window, QLabel& label, int page)
{
    // Goes by the colour alone, so a requested field is a target even when it has a value.
    QWidget* control = isRed(label) ? findlabel(window, label.objectName()) : nullptr;
    if (!control)
        return false;
    // The page is brought up first, so that the control is visible when it takes the focus.
    window.selecttab(page);
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

bool showfirstmissing(frmStudent& window)
{
    // The order in which fields are visited, each with the page it is on. If the street is filled
    // but the postcode and the notes are red, the focus goes to the postcode on the Contact page.
    static const struct
    {
        const char* label;
        int page;
    } kOrder[] = {
        {"lbl_txtstreet", frmStudent::Contact},    {"lbl_cmbsuburb", frmStudent::Contact},
        {"lbl_cmbstates", frmStudent::Contact},    {"lbl_cmbcountry", frmStudent::Contact},
        {"lbl_txtpostcode", frmStudent::Contact},  {"lbl_txthomephone", frmStudent::Contact},
        {"lbl_txtbusphone", frmStudent::Contact},  {"lbl_txtmobphone", frmStudent::Contact},
        {"lbl_txtemail", frmStudent::Contact},     {"lbl_txtMedical", frmStudent::Other},
        {"lbl_txtpreviousexp", frmStudent::Other}, {"lbl_txtnotes", frmStudent::Other},
    };
    for (const auto& step : kOrder) {
        QLabel* label = findcontrol(window, QLatin1String(step.label));
        if (label && gotomissing(window, *label, step.page))
            return true;
    }
    // Custom fields come last, once no built-in caption in the list is red.
    return gotomissingcustom(window);
}

void labelclick(frmStudent& window, QLabel& label, Qt::MouseButton button)
{
    // Any press, the middle button's too, brings the open lists' alerts up to date; after a
    // change is stored, a failure there is not the change's.
    if (button != Qt::LeftButton && button != Qt::RightButton) {
        mfixRequested::markrequested();
        return;
    }
    if (button == Qt::LeftButton)
        togglerequestedfield(window, label);
    else
        togglemandatoryfield(window, label);
    AfterSave::refresh(lcMembers(),
                       {.title = QStringLiteral("Member Fields"),
                        .saved = QStringLiteral("The change to the field was saved"),
                        .unread = QStringLiteral("the alerts of the open member lists")},
                       [] { mfixRequested::markrequested(); });
}

void togglerequestedfield(frmStudent& window, QLabel& label)
{
    const MemberFields::Field* field = MemberFields::byLabel(label.objectName());
    if (!field)
        return;
    const QString name = QLatin1String(field->name);
    // A bold, empty field is owed whatever the requests say, so the press is refused before
    // anything is written. Once it is filled, it can be requested like any other.
    if (isBold(label) && empty(window, *field)) {
        refusewithdrawal();
        return;
    }
    Db::Connection& conn = DBCalls::gConn();
    // Red decides the direction: a red label loses its src 1 row, any other gains one. The colour
    // changes after the statement, so one that throws leaves the label as it was.
    if (isRed(label)) {
        conn.execNative(QStringLiteral("delete from datareq where student = ? and field = ? "
                                       "and fieldk is null and src = 1"),
                        {window.kreq(), name});
        setRed(label, false);
    } else {
        conn.execNative(QStringLiteral("insert or ignore into datareq (student, field, src) "
                                       "values (?, ?, 1)"),
                        {window.kreq(), name});
        setRed(label, true);
    }
}

void togglemandatoryfield(frmStudent& window, QLabel& label)
{
    const MemberFields::Field* field = MemberFields::byLabel(label.objectName());
    if (!field)
        return;
    const QString name = QLatin1String(field->name);
    // The new state is the opposite of what this label shows, and the same value is used for the
    // table and all windows.
    const bool make = !isBold(label);
    try {
        // Holds the owed rows and the mandatory list together, so neither is stored without the
        // other. Being local to the try block, it is gone before the handler runs, and the reload
        // there reads the table after the rollback.
        Db::Transaction tx(DBCalls::gConn());
        rebuildmissing(name, make);
        if (make)
            addMandatory(name);
        else
            deleteMandatory(name);
        // The session's copy has already changed by now, which is why a failed commit also needs
        // the reload.
        tx.commit();
    } catch (...) {
        // Rolled back: the copy follows the table again, and no label has changed.
        loadmandatory();
        throw;
    }
    // Stored: every member window shows the field's new weight at once; whether each member
    // still owes it is read again after, and a failure there is told, not taken for the change's.
    QList<frmStudent*> members;
    // Includes the window that was clicked; its label gets its weight here too.
    for (QWidget* other : WindowFactory::loadedOfKind(StudentKind)) {
        if (auto* member = qobject_cast<frmStudent*>(other)) {
            if (QLabel* shown = findcontrol(*member, name))
                setBold(*shown, make);
            members << member;
        }
    }
    AfterSave::refresh(lcMembers(),
                       {.title = QStringLiteral("Field Mandatory"),
                        .saved = make ? QStringLiteral("The field was made mandatory")
                                      : QStringLiteral("The field is no longer mandatory"),
                        .unread = QStringLiteral("what each open member still owes"),
                        .then = QStringLiteral("Open the members again to see it.")},
                       [&] {
                           // Uses each window's own request key and values, so the same field can
                           // turn red for one member and stay black for another.
                           for (frmStudent* member : members)
                               showmandatory(*member, *field, make);
                       });
}

} // namespace fieldhandler
