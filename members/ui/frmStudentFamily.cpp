// The member window's family: the family combo with its list of the family's members, naming a
// family by typing or through the family dialog, and copying a relative's family, address and
// telephone numbers into the window.
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/Dialogs.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RoutinesOpeners.h"
#include "members/Families.h"
#include "members/ui/ComboWidth.h"
#include "members/ui/FillOnFirstUse.h"
#include "members/ui/PageFill.h"
#include "members/ui/dlgFamily.h"
#include "members/ui/frmStudent.h"
#include "platform/base/Twips.h"
#include "platform/datepicker/ui/DatePicker.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

QString frmStudent::familyKey() const
{
    const ComboItems::Shown shown = ComboItems::shown(cmbfamily);
    return shown.chosen ? shown.key : QString();
}

void frmStudent::cmbfamily_Change()
{
    // Typed text chooses the entry of exactly that name, or none; the text stays as typed.
    const QString typed = cmbfamily->currentText();
    const int index = cmbfamily->currentIndex();
    if (index < 0 || cmbfamily->itemText(index) != typed) {
        const int cursor = cmbfamily->lineEdit()->cursorPosition();
        if (!typed.isEmpty())
            m_familyItems->ensure(); // the name typed may be any family's
        const int match = typed.isEmpty() ? -1 : cmbfamily->findText(typed, Qt::MatchExactly);
        const QSignalBlocker quiet(cmbfamily);
        cmbfamily->setCurrentIndex(match);
        if (match < 0) {
            cmbfamily->setEditText(typed);
            cmbfamily->lineEdit()->setCursorPosition(cursor);
        }
    }
    const QString key = familyKey();
    if (m_familyShown && key == m_familyShown->key && typed == m_familyShown->text)
        return;
    m_familyShown = ShownFamily{key, typed};
    changefamily();
    const bool blank = typed.trimmed().isEmpty();
    cmdeditfamilyname->setEnabled(!key.isEmpty() || blank);
    cmdeditfamilyname->setText(blank ? QStringLiteral("New") : QStringLiteral("Edit"));
}

void frmStudent::changefamily()
{
    Grid& grid = tlstfamily->grid();
    grid.setRedraw(false);
    PageFill::skipping("listing the family", [&] {
        grid.clear();
        const QString key = familyKey();
        if (key.isEmpty())
            return;
        const auto rs = DBCalls::gConn().openRecordset(
            QStringLiteral("select * from members where family=?"), {key});
        for (; !rs->eof(); rs->moveNext()) {
            const int row = grid.addRow(rs->text(QStringLiteral("Given Names")));
            grid.setValue(row, QStringLiteral("k"), rs->text(QStringLiteral("k")));
        }
    });
    // As wide as the list, or as the longest name when that is wider.
    grid.topLevel().setColumnWidth(0, Twips::fromPixels(std::max(tlstfamily->viewport()->width(),
                                                                 tlstfamily->contentWidth(0))));
    grid.setRedraw(true);
    change(0);
}

void frmStudent::fillfamilies()
{
    {
        const QSignalBlocker quiet(cmbfamily);
        DataLinks::fillcombodata(cmbfamily, DataLinks::gFamilies(), QStringLiteral("k"),
                                 QStringLiteral("fName"), false);
    }
    ComboWidth::fitLongest(cmbfamily, FamilyNameChars);
}

void frmStudent::refillfamily()
{
    m_familyItems->fillNow();
    cmbfamily_Change();
}

void frmStudent::resetfamilies()
{
    m_familyItems->reset();
    int longest = 0;
    PageFill::skipping("the longest family name", [&] {
        longest = DBCalls::gConn()
                      .scalarNative(QStringLiteral("SELECT max(length(fname)) FROM family"))
                      .toInt();
    });
    // As wide as the whole list will make it, so that the window keeps its size at the fill.
    ComboWidth::fitChars(cmbfamily, longest, FamilyNameChars);
    cmbfamily_Change();
}

void frmStudent::showfamily(const QString& familyKey)
{
    if (!m_familyItems->filled() && ComboItems::indexOfKey(cmbfamily, familyKey) < 0) {
        const QVariant name = DBCalls::gConn().scalarNative(
            QStringLiteral("SELECT fname FROM family WHERE k=?"), {familyKey});
        if (!name.isNull()) {
            const QSignalBlocker quiet(cmbfamily);
            const ComboItems::Shown before = ComboItems::shown(cmbfamily);
            ComboItems::addItem(cmbfamily, name.toString(), familyKey);
            ComboItems::restore(cmbfamily, before);
        }
    }
    ComboItems::selectKey(cmbfamily, familyKey);
}

void frmStudent::cmbfamily_LostFocus()
{
    const QString typed = cmbfamily->currentText();
    if (m_askingFamily || typed.isEmpty() || !familyKey().isEmpty())
        return;
    if (typed.size() > FamilyBoxRoom) {
        m_askingFamily = true;
        Dialogs::inform(
            QStringLiteral("Family name too long"),
            QStringLiteral("The Family name typed is %1 characters long; the Family "
                           "box holds at most %2. Type a shorter name.")
                .arg(QLocale().toString(typed.size()), QLocale().toString(FamilyBoxRoom)),
            Dialogs::Icon::Warning);
        m_askingFamily = false;
        cmbfamily->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_familyItems->ensure();
    // The lists compare names without regard to case, and so does the choice here.
    const int match = cmbfamily->findText(typed, Qt::MatchFixedString);
    if (match >= 0) {
        cmbfamily->setCurrentIndex(match);
        return;
    }
    m_askingFamily = true;
    const Dialogs::Button answer =
        Dialogs::ask({QStringLiteral("Confirm new family"),
                      QStringLiteral("Create new family '") + typed + QStringLiteral("' ?"),
                      Dialogs::Icon::None, Dialogs::Yes | Dialogs::No});
    m_askingFamily = false;
    if (answer != Dialogs::Yes) {
        cmbfamily->setFocus(Qt::OtherFocusReason);
        // After the combo has taken the leaving in, which clears any selection.
        QTimer::singleShot(0, cmbfamily->lineEdit(), &QLineEdit::selectAll);
        return;
    }
    const QString key = Families::create(typed, true);
    if (key.isEmpty())
        return;
    refillfamily();
    ComboItems::selectKey(cmbfamily, key);
}

void frmStudent::cmdeditfamilyname_Click()
{
    auto* dialog = new dlgFamily(this);
    if (cmbfamily->currentText().trimmed().isEmpty()) {
        dialog->new_family();
    } else if (const QString key = familyKey(); !key.isEmpty()) {
        dialog->set_family(key);
    } else {
        delete dialog;
        return;
    }
    dialog->exec();
}

void frmStudent::updatefamily(const QString& familyKey, const QString& name, bool choose)
{
    const int index = ComboItems::indexOfKey(cmbfamily, familyKey);
    if (index >= 0) {
        // A new name is no edit of the member: the entry and its text change, nothing else.
        const bool shown = index == cmbfamily->currentIndex();
        {
            const QSignalBlocker quiet(cmbfamily);
            cmbfamily->setItemText(index, name);
            if (shown)
                cmbfamily->setEditText(name);
        }
        if (shown && m_familyShown)
            m_familyShown->text = name;
        return;
    }
    {
        const QSignalBlocker quiet(cmbfamily);
        const ComboItems::Shown before = ComboItems::shown(cmbfamily);
        ComboItems::addItem(cmbfamily, name, familyKey);
        ComboItems::restore(cmbfamily, before);
    }
    if (choose)
        ComboItems::selectKey(cmbfamily, familyKey);
}

void frmStudent::tlstfamily_Activate(int row)
{
    if (row < 0)
        return;
    Routines::openstudent(tlstfamily->grid().text(row, QStringLiteral("k")),
                          ComboItems::currentKey(cmbArt));
}

// --- Copying a relative's details ------------------------------------------------------------

void frmStudent::fillform(QWidget* control, const QString& value)
{
    if (value.isEmpty())
        return;
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        if (box->text().isEmpty())
            box->setText(value);
        return;
    }
    auto* combo = qobject_cast<QComboBox*>(control);
    if (combo && combo->isEditable() && combo->currentText().isEmpty())
        ComboItems::setText(combo, value);
}

void frmStudent::copystudentdetails(const QString& memberKey)
{
    // What was copied before a failure stays; the rest is left as it was.
    EventGuard::runLogged(lcMembers(), QStringLiteral("copying a member's details"), [&] {
        const auto rs = DBCalls::gConn().openRecordset(
            QStringLiteral("select * from members where [k]=?"), {memberKey});
        if (rs->eof())
            return;
        // The page is about to count as edited, so it must hold the stored values first, or
        // a save would blank what the copy does not bring.
        if (!m_tabinfo.inited(Contact)) {
            fillpage(Contact);
            m_tabinfo.setInited(Contact, true);
        }
        if (!rs->isNull(QStringLiteral("Family")))
            showfamily(rs->text(QStringLiteral("Family")));
        m_tabinfo.setInited(Contact, true);
        m_tabinfo.setChanged(Contact, true);
        const std::pair<QWidget*, const char*> copied[] = {
            {txtsurname, "Surname"},       {txtstreet, "Street Address"},
            {cmbsuburb, "Suburb"},         {cmbstates, "State"},
            {cmbcountry, "Country"},       {txtpostcode, "Postcode"},
            {txthomephone, "Home Phone"},  {txtbusphone, "Business Phone"},
            {txtmobphone, "Mobile Phone"},
        };
        for (const auto& [control, column] : copied) {
            const QString name = QLatin1String(column);
            if (!rs->isNull(name))
                fillform(control, rs->text(name));
        }
        m_tabinfo.setInited(Sizes, false);
        for (int call = 0; call < 3; ++call)
            setcall(call, QDate());
    });
}

void frmStudent::dodrop(const Grid& source)
{
    EventGuard::runLogged(lcMembers(), QStringLiteral("copying dropped members' details"), [&] {
        for (int i = 0; i < source.selectedCount(); ++i) {
            const int row = source.selectedRow(i);
            const QString kind = source.text(row, QStringLiteral("is"));
            if (kind == QLatin1String("Student"))
                copystudentdetails(source.text(row, QStringLiteral("k")));
            else if (kind == QLatin1String("Order") && source.parentRow(row) >= 0)
                copystudentdetails(source.text(source.parentRow(row), QStringLiteral("k")));
        }
    });
}

// --- Events ----------------------------------------------------------------------------------

void frmStudent::familyFocusLeft(QEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // A completion list opening or another window coming forward is no leaving of the combo.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;
    // Cancel leaves without saving: a family is not asked for on the way, and its click goes
    // through to close the window.
    if (QApplication::focusWidget() == Command2)
        return;
    EventGuard::run([&] { cmbfamily_LostFocus(); });
}
