// Saving a member: the checks without which a member may not be stored, the login rules of the
// Privileges page, and the save itself, which writes the row, its pages and any one-off fees in
// one transaction, so that a failure anywhere leaves the database and the window as they were.
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/LedgerBlock.h"
#include "core/MemberNumbers.h"
#include "core/RatingHook.h"
#include "core/RoutinesUtil.h"
#include "core/Sha256.h"
#include "core/ui/AfterSave.h"
#include "core/ui/ComboItems.h"
#include "core/ui/EventGuard.h"
#include "core/ui/ScanCodeList.h"
#include "members/MemberFields.h"
#include "members/MemberSaveError.h"
#include "members/OneOffFees.h"
#include "members/SaveStep.h"
#include "members/customfields.h"
#include "members/fieldhandler.h"
#include "members/ui/CustomFieldWindows.h"
#include "members/ui/CustomFieldsTab.h"
#include "members/ui/GradesPage.h"
#include "members/ui/IntroSlot.h"
#include "members/ui/PageFill.h"
#include "members/ui/StudentUpdater.h"
#include "members/ui/frmStudent.h"
#include "platform/datepicker/ui/DatePicker.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/RowEditor.h"
#include "platform/db/Transaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <vector>

namespace {

constexpr int kShortestPassword = 6;

// Exactly empty text is stored as Null; anything else as typed, blanks included.
QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant keyOrNull(const QComboBox* combo)
{
    return textOrNull(ComboItems::currentKey(combo));
}

} // namespace

// --- Checks ----------------------------------------------------------------------------------

bool frmStudent::checkfilled(QWidget* control, const QString& message, bool messages)
{
    bool filled = true;
    if (auto* box = qobject_cast<QLineEdit*>(control))
        filled = !box->text().isEmpty();
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        filled = !combo->currentText().isEmpty();
    else if (auto* picker = qobject_cast<DatePicker*>(control))
        filled = !picker->isNull();
    if (!filled && messages) {
        Dialogs::inform(QStringLiteral("Mandatory field"), message, Dialogs::Icon::Critical);
        control->setFocus(Qt::OtherFocusReason);
    }
    return filled;
}

bool frmStudent::cansave(bool messages)
{
    if (gone()) {
        if (messages)
            Dialogs::inform(QStringLiteral("Changed Elsewhere"), m_goneRefusal,
                            Dialogs::Icon::Warning);
        return false;
    }
    if (!checkfilled(txtgiven, QStringLiteral("A given name is required"), messages) ||
        !checkfilled(txtsurname, QStringLiteral("A surname is required"), messages) ||
        !checkfilled(cmbfamily, QStringLiteral("A Family is required"), messages))
        return false;
    if (messages ? !datesOrSay() : !typedNonDay().isEmpty())
        return false;
    if (!logincheck(messages))
        return false;
    // A typed family that names no entry: the user is asked about it on leaving the combo.
    return !familyKey().isEmpty();
}

bool frmStudent::keepsStoredPassword() const
{
    return m_passwordStored && !m_passwordEdited;
}

bool frmStudent::logincheck(bool messages)
{
    lblpasserror->hide();
    if (!chkcanlogin->isChecked())
        return true;
    if (!checkfilled(txtuser, QStringLiteral("A username is required"), messages))
        return false;
    // Untouched boxes over a stored password stand for it: filled, long enough and matching.
    if (keepsStoredPassword())
        return true;
    if (!checkfilled(txtpass, QStringLiteral("A password is required"), messages) ||
        !checkfilled(txtconfirm, QStringLiteral("Please enter password a second time"), messages))
        return false;
    if (txtpass->text().length() < kShortestPassword) {
        showpasserror(QStringLiteral("ERROR: Password too short"));
        return false;
    }
    if (txtpass->text() != txtconfirm->text()) {
        showpasserror(QStringLiteral("ERROR: Passwords do not match"));
        return false;
    }
    return true;
}

void frmStudent::showpasserror(const QString& text)
{
    lblpasserror->setText(text);
    lblpasserror->show();
}

void frmStudent::password_Change()
{
    // Edited before the buttons are worked out, so that the boxes no longer stand for a stored
    // password there.
    if (m_tabinfo.inited(Login))
        m_passwordEdited = true;
    change(Login);
    passwordrules();
}

void frmStudent::passwordrules()
{
    lblpasserror->hide();
    if (!chkcanlogin->isChecked())
        return;
    const QString password = txtpass->text();
    if (password.isEmpty())
        showpasserror(QStringLiteral("Blank password not allowed"));
    else if (password.length() < kShortestPassword)
        showpasserror(QStringLiteral("Password too short"));
    else if (password != txtconfirm->text())
        showpasserror(QStringLiteral("Passwords do not match"));
}

// --- Writing the row -------------------------------------------------------------------------

void frmStudent::writeheader(Db::RowEditor& row)
{
    row.setValue(QStringLiteral("Membership Number"), textOrNull(txtmember->text()));
    row.setValue(QStringLiteral("Given Names"), textOrNull(txtgiven->text()));
    row.setValue(QStringLiteral("Surname"), textOrNull(txtsurname->text()));
    row.setValue(QStringLiteral("Other Names"), textOrNull(txtothernames->text()));
    row.setValue(QStringLiteral("DOB"), ddob->value());
    row.setValue(QStringLiteral("Family"), textOrNull(familyKey()));
    row.setValue(QStringLiteral("active"), chkactive->isChecked());
    row.setValue(QStringLiteral("Sex"),
                 optMale->isChecked() ? QStringLiteral("M") : QStringLiteral("F"));
}

void frmStudent::writepersonal(Db::RowEditor& row)
{
    row.setValue(QStringLiteral("studenttype"), textOrNull(ComboItems::text(cmbtype)));
    row.setValue(QStringLiteral("found out thru"), textOrNull(ComboItems::text(cmbfoundout)));
    row.setValue(QStringLiteral("Salutation"), textOrNull(ComboItems::text(cmbsalutation)));
    row.setValue(QStringLiteral("Marital Status"), keyOrNull(cmbMarital));
    row.setValue(QStringLiteral("Occupation"), textOrNull(ComboItems::text(cmboccupation)));
    row.setValue(QStringLiteral("Nationality"), textOrNull(ComboItems::text(cmbnationality)));
    row.setValue(QStringLiteral("enrolment date"), denroll->value());
    row.setValue(QStringLiteral("enrolment dojang"), keyOrNull(cmbdojang));
    row.setValue(QStringLiteral("dojang"), keyOrNull(cmbcurdojang));
    row.setValue(QStringLiteral("Passport Issued"), dissued->value());
    // No package is stored as an empty text, never Null.
    row.setValue(QStringLiteral("fees"), ComboItems::currentKey(cmbfee));
    const auto intro = [&](const IntroSlot* slot, const char* classColumn, const char* dateColumn) {
        const bool booked = !slot->classTimeKey().isEmpty();
        row.setValue(QLatin1String(classColumn),
                     booked ? QVariant(slot->classTimeKey()) : QVariant());
        row.setValue(QLatin1String(dateColumn),
                     booked && slot->day().isValid() ? QVariant(slot->day()) : QVariant());
    };
    intro(txtintro1desc, "introclass1", "introdate1");
    intro(txtintro2desc, "introclass2", "introdate2");
}

void frmStudent::writecontact(Db::RowEditor& row)
{
    // Each column is guarded so that the user learns which one failed; the whole save is then
    // taken back.
    const auto guarded = [&](const char* column, const QVariant& value) {
        try {
            row.setValue(QLatin1String(column), value);
        } catch (const talvora::Error& error) {
            throw MemberSaveError(QStringLiteral("Error: ") + QString::number(error.code()),
                                  error.message(), error.code());
        }
    };
    guarded("Street Address", textOrNull(txtstreet->text()));
    guarded("Suburb", textOrNull(ComboItems::text(cmbsuburb)));
    guarded("State", textOrNull(ComboItems::text(cmbstates)));
    guarded("Country", textOrNull(ComboItems::text(cmbcountry)));
    guarded("Postcode", textOrNull(txtpostcode->text()));
    guarded("Home Phone", textOrNull(txthomephone->text()));
    guarded("Business Phone", textOrNull(txtbusphone->text()));
    guarded("Mobile Phone", textOrNull(txtmobphone->text()));
    guarded("Email", textOrNull(txtemail->text()));
    guarded("Callmade2", callMade[0]->value());
    guarded("Callmade4", callMade[1]->value());
    guarded("Callmade6", callMade[2]->value());
}

void frmStudent::writeother(Db::RowEditor& row)
{
    row.setValue(QStringLiteral("Medical Conditions"), textOrNull(txtMedical->text()));
    row.setValue(QStringLiteral("Previous Martial Arts"), textOrNull(txtpreviousexp->text()));
    row.setValue(QStringLiteral("Notes"), textOrNull(txtNotes->toPlainText()));
}

void frmStudent::writelogin(Db::RowEditor& row)
{
    // The username is the page's own: a new name alone is stored too.
    row.setValue(QStringLiteral("username"), textOrNull(txtuser->text()));
    if (m_passwordEdited) {
        // Only the digest is kept; a cleared box clears the password.
        const QString password = txtpass->text();
        row.setValue(QStringLiteral("password"),
                     password.isEmpty() ? QString(QLatin1String("")) : Sha256::digest(password));
    }
    row.setValue(QStringLiteral("canlogin"), chkcanlogin->isChecked());
}

std::optional<bool> frmStudent::savedfilled(const MemberFields::Field& field)
{
    if (!findChild<QWidget*>(QLatin1String(field.control)))
        return std::nullopt;
    if (gone())
        return false;
    const QVariant value = dbmember().value(QLatin1String(field.column));
    if (value.isNull())
        return false;
    return value.typeId() != QMetaType::QString || !value.toString().trimmed().isEmpty();
}

std::optional<bool> frmStudent::fieldempty(const MemberFields::Field& field)
{
    auto* control = findChild<QWidget*>(QLatin1String(field.control));
    if (!control)
        return std::nullopt;
    for (QWidget* up = control; up; up = up->parentWidget()) {
        const int page = panels->indexOf(up);
        if (page >= 0 && !m_tabinfo.inited(page + 1))
            return !*savedfilled(field);
    }
    if (field.kind == MemberFields::Kind::Picture)
        return gone() || dbmember().isNull(QStringLiteral("Picture")) || dbpic.picture().isNull();
    if (auto* picker = qobject_cast<DatePicker*>(control))
        return picker->isNull();
    if (auto* box = qobject_cast<QLineEdit*>(control))
        return box->text().trimmed().isEmpty();
    if (auto* notes = qobject_cast<QPlainTextEdit*>(control))
        return notes->toPlainText().trimmed().isEmpty();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText().trimmed().isEmpty();
    return std::nullopt;
}

// --- The save --------------------------------------------------------------------------------

bool frmStudent::dosave()
{
    if (!cansave(true))
        return false;
    Db::RowEditor& row = dbmember();
    const bool adding = m_k.isEmpty();
    const QString package = ComboItems::currentKey(cmbfee);
    const bool packageChanged =
        !package.isEmpty() && (row.isNull(QStringLiteral("fees")) ||
                               row.value(QStringLiteral("fees")).toString() != package);

    // Every question comes before the transaction, and so does what it asks about.
    QList<OneOffFees::Fee> fees;
    std::unique_ptr<LedgerBlock> ledger;
    try {
        if (adding || packageChanged)
            SaveStep::read(QStringLiteral("the package's one-off fees"),
                           [&] { fees = OneOffFees::ofPackage(package); });
    } catch (const MemberSaveError& error) {
        Dialogs::inform(error.title(), error.message(), Dialogs::Icon::Critical);
        return false;
    }
    if (!fees.isEmpty() && !adding &&
        Dialogs::ask({QStringLiteral("Charge One-Off Fees"),
                      QStringLiteral("You have assigned a new package to this student that "
                                     "includes one-off fees. Do you want to charge the one-off "
                                     "fees?"),
                      Dialogs::Icon::Question, Dialogs::Yes | Dialogs::No}) != Dialogs::Yes)
        fees.clear();
    if (!fees.isEmpty()) {
        try {
            ledger = LedgerBlock::create();
        } catch (const talvora::Error& error) {
            Dialogs::inform(QStringLiteral("Charge One-Off Fees"),
                            error.message() +
                                QStringLiteral("\nThe package has one-off fees, so the member "
                                               "was not saved; your changes are still in the "
                                               "window."),
                            Dialogs::Icon::Critical);
            return false;
        }
    }

    // Fingerprints are claimed on a connection of their own, before the save's transaction
    // holds the file.
    const bool scanCodes = scanlist && m_tabinfo.changed(Other);
    if (scanCodes) {
        try {
            // A finger not claimed stops the save, the window keeping its edits; the list has
            // said why.
            if (!scanlist->claimFingers(m_k))
                return false;
        } catch (const talvora::Error& error) {
            Dialogs::inform(QStringLiteral("Save Student"),
                            error.message() +
                                QStringLiteral("\nThe member was not saved; your changes are "
                                               "still in the window."),
                            Dialogs::Icon::Critical);
            return false;
        }
    }

    const Db::RowEditor::Snapshot before = row.snapshot();
    const QString keyBefore = m_k;
    std::function<void()> recordsSaved;
    const auto gradingsBefore = gradesPage->keep();
    std::vector<customfields::GoneField> goneFields;
    const bool customSaved = m_tabinfo.changed(Custom);
    bool memberChanged = false;
    QString numberNotMovedOn;
    try {
        Db::Connection& conn = DBCalls::gConn();
        Db::Transaction tx(conn);
        Routines::savepostcode(conn, ComboItems::text(cmbsuburb), ComboItems::text(cmbstates),
                               ComboItems::text(cmbcountry), txtpostcode->text());
        writeheader(row);
        storefollowups();
        if (m_tabinfo.changed(Personal))
            writepersonal(row);
        if (m_tabinfo.changed(Contact))
            writecontact(row);
        if (m_tabinfo.changed(Other))
            writeother(row);
        if (m_tabinfo.changed(Login))
            writelogin(row);
        try {
            m_k = row.save();
        } catch (const Db::RecordChangedError&) {
            memberChanged = true;
            throw;
        }
        if (m_tabinfo.changed(Grades))
            gradesPage->savegradings(m_k);
        recordsSaved = saverecordpages();
        if (scanCodes)
            scanlist->saveStudent(m_k);
        if (!fees.isEmpty())
            OneOffFees::charge(m_k, fees, *ledger);
        if (customSaved)
            goneFields = customfields::savevalues(customtab->grid(), m_k);
        if (m_kreq != m_k)
            fieldhandler::movekey(m_kreq, m_k);
        fieldhandler::savemissing(
            m_k, [this](const MemberFields::Field& field) { return savedfilled(field); });
        numberNotMovedOn = Routines::commitmembernumber(txtmember->text(), conn);
        // A new member's ratings are stored with the member: one wait for the disk.
        if (adding)
            RatingHook::updateMemberRatings(QStringLiteral("all"), m_k, false);
        tx.commit();
    } catch (const customfields::ValueChangedError& error) {
        // Rolled back: another try would fail the same way, so the custom fields show what is
        // stored; the other pages keep their edits.
        row.restore(before);
        m_k = keyBefore;
        gradesPage->restore(gradingsBefore);
        EventGuard::runLogged(lcMembers(), QStringLiteral("reading the custom fields again"), [&] {
            customtab->load(m_k);
            fieldhandler::markcustomfields(*this);
        });
        // Named as stored, now that the member's own edits are rolled back.
        Dialogs::inform(QStringLiteral("Changed Elsewhere"),
                        customfields::changedMessage(keyBefore, error.field()),
                        Dialogs::Icon::Warning);
        return false;
    } catch (const talvora::Error& error) {
        // Rolled back by now: the window keeps its edits and forgets the key it was given.
        row.restore(before);
        m_k = keyBefore;
        gradesPage->restore(gradingsBefore);
        // The member itself gone, not a record the save writes beside it: no fault of the
        // program, and no later save can succeed.
        if (dynamic_cast<const Db::RecordGoneError*>(&error) && !keyBefore.isEmpty() &&
            !row.goneRefusal().isEmpty()) {
            m_goneRefusal = error.message();
            updatebuttons();
            cansave(true); // told as every later save is
            return false;
        }
        // A field of the member itself changed elsewhere: the window shows the member as stored.
        if (memberChanged) {
            EventGuard::runLogged(lcMembers(), QStringLiteral("reading the member again"),
                                  [&] { showstoredmember(); });
            Dialogs::inform(QStringLiteral("Changed Elsewhere"), error.message(),
                            Dialogs::Icon::Warning);
            return false;
        }
        // A record beside the member changed or gone: no fault of the program, and the member
        // keeps its own edits.
        if (dynamic_cast<const Db::RecordElsewhereError*>(&error)) {
            EventGuard::runLogged(lcMembers(), QStringLiteral("reading the saved records again"),
                                  [&] { showstoredrecords(); });
            Dialogs::inform(QStringLiteral("Changed Elsewhere"), error.message(),
                            Dialogs::Icon::Warning);
            return false;
        }
        const auto* known = dynamic_cast<const MemberSaveError*>(&error);
        Dialogs::inform(known ? known->title() : QStringLiteral("Save Student"),
                        known ? error.message()
                              : error.message() +
                                    QStringLiteral("\nThe member was not saved and nothing was "
                                                   "changed; your changes are still in the "
                                                   "window."),
                        Dialogs::Icon::Critical);
        return false;
    }

    recordsSaved();
    if (scanCodes)
        scanlist->studentSaved();
    // Saved is saved: a read that fails from here on is told as such, never as a failed save.
    if (ledger)
        AfterSave::refresh(lcMembers(),
                           {.title = QStringLiteral("Member Saved"),
                            .saved = QStringLiteral("The member was saved"),
                            .unread = QStringLiteral("the accounts the fees were charged to"),
                            .then = QStringLiteral("Open the accounts again to see them.")},
                           [&] { ledger->reloadaccounts(); });
    m_kreq = m_k;
    saved();
    if (!numberNotMovedOn.isEmpty()) {
        Dialogs::inform(QStringLiteral("Member Saved"),
                        AfterSave::text({.title = QStringLiteral("Member Saved"),
                                         .saved = QStringLiteral("The member was saved"),
                                         .unread = QStringLiteral("the next membership number"),
                                         .then = QStringLiteral("A number in use is never "
                                                                "proposed again."),
                                         .again = QStringLiteral("worked out")},
                                        numberNotMovedOn),
                        Dialogs::Icon::Warning);
    }
    // The values as stored now are what a next save must find.
    if (customSaved)
        AfterSave::refresh(lcMembers(),
                           {.title = QStringLiteral("Member Saved"),
                            .saved = QStringLiteral("The member was saved"),
                            .unread = QStringLiteral("the custom fields as stored"),
                            .then = QStringLiteral("Open the member again to see them.")},
                           [&] {
                               customtab->load(m_k);
                               fieldhandler::markcustomfields(*this);
                           });
    // The field is gone for every member: refusing the save would keep it from no one, and
    // would only hold back the member's other changes.
    if (!goneFields.empty()) {
        customtab->dropfields(goneFields);
        Dialogs::inform(QStringLiteral("Custom Field Deleted"),
                        customfields::goneMessage(goneFields), Dialogs::Icon::Warning);
    }
    // The member is stored whatever the broadcast does.
    EventGuard::runLogged(lcMembers(), QStringLiteral("announcing a saved member"),
                          [&] { Members::studentUpdater().add(m_k, false, true, QString()); });
    return true;
}
