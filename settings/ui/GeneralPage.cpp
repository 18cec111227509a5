/*
 * Shows the general settings, checks them and stores those that changed. load() fills the boxes
 * and notes both what they show and what is stored. save() compares the boxes with that note and
 * writes the differences, leaving the settings cache alone. saved() then brings the cache and the
 * note up to date, while rolledBack() reloads the page if the failure was a setting changed
 * elsewhere. The photo box is read by one rule throughout, on leaving it as well as when checking
 * and saving.
 */
#include "settings/ui/GeneralPage.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/TypedNumbers.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/TypedBoxes.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "settings/ui/StylesBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <limits>

namespace {
// These are the names the settings are stored under, so changing one would lose the stored value.
// The first also serves as the title of the warning about an empty name.
const QString kOrganisation = QStringLiteral("Organisation");
const QString kInstructor = QStringLiteral("Instructor");

const QString kPhotoCaption = QStringLiteral("Photos Expire after");

QString boolText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The days the box holds: the number its text begins with ("30 days" is 30), within what the
// setting keeps; a blank box is 0, photos that never expire.
TypedNumbers::NumberRule photoRule()
{
    return TypedNumbers::NumberRule::leadingCount(0, std::numeric_limits<qint16>::max(), false);
}
} // namespace

GeneralPage::GeneralPage(QWidget* parent) : OptionsPage(parent)
{
    setObjectName(QStringLiteral("pgeneral"));
    txtOrgName = new QLineEdit(this);
    txtOrgName->setObjectName(QStringLiteral("txtOrgName"));
    cmbInstructor = new QComboBox(this);
    cmbInstructor->setObjectName(QStringLiteral("cmbInstructor"));
    chkCalls = new QCheckBox(QStringLiteral("Auto Schedule Calls 1, 2, and 3"), this);
    chkCalls->setObjectName(QStringLiteral("chkCalls"));
    chkUpdates = new QCheckBox(QStringLiteral("Automatically check for Updates"), this);
    chkUpdates->setObjectName(QStringLiteral("chkUpdates"));
    txtphoto = new QLineEdit(this);
    txtphoto->setObjectName(QStringLiteral("txtphoto"));
    txtphoto->setMaximumWidth(80);
    // The filter lets the page see the box lose focus without a line edit class of its own; see
    // eventFilter().
    txtphoto->installEventFilter(this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Organisation:"), txtOrgName);
    form->addRow(QStringLiteral("Default Instructor:"), cmbInstructor);
    auto* photo = new QHBoxLayout;
    photo->addWidget(new QLabel(QStringLiteral("Photos Expire after"), this));
    photo->addWidget(txtphoto);
    photo->addWidget(new QLabel(QStringLiteral("days"), this));
    photo->addStretch();

    arts = new StylesBox(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(chkCalls);
    layout->addWidget(chkUpdates);
    layout->addLayout(photo);
    layout->addWidget(arts, 1);

    // clicked() comes from the user only, so the setChecked() in load() does not report a change.
    connect(chkCalls, &QCheckBox::clicked, this, &OptionsPage::changed);
    connect(cmbInstructor, &QComboBox::activated, this, [this] {
        // Remembers that the user picked from the list, even if it was the entry already shown;
        // see save().
        m_instructorChosen = true;
        emit changed();
    });
    connect(txtphoto, &QLineEdit::textChanged, this, &OptionsPage::changed);
    connect(txtOrgName, &QLineEdit::textChanged, this, &OptionsPage::changed);
    TypedBoxes::watch(txtphoto, photoRule());
}

// Builds captions such as "Ann Lee (123)", with the brackets left out when there is no membership
// number. Sorting by key last keeps people of the same name in a fixed order.
void GeneralPage::loadpeople()
{
    const auto people = DBCalls::gConn().openRecordset(
        QStringLiteral("SELECT Members.k, [Given Names] & ' ' & [Surname] & "
                       "IIf(IsNull([Membership Number]) Or [Membership Number] = '', '', "
                       "' (' & [Membership Number] & ')') From Members ORDER BY "
                       "Members.[Given Names], Members.Surname, Members.k"));
    DataLinks::fillcombo(cmbInstructor, *people, false);
}

void GeneralPage::load()
{
    // Filling the photo box would otherwise emit textChanged() and report a change the user did
    // not make.
    const QSignalBlocker photoQuiet(txtphoto);
    const DBCalls::SettingsCache& cache = DBCalls::settings();
    loadpeople();
    chkUpdates->setChecked(cache.gCheckUpdates);
    // 0 days is shown as a blank box, which photoRule() reads as 0 again.
    txtphoto->setText(cache.gPhotoExpires > 0 ? QString::number(cache.gPhotoExpires) : QString());
    txtOrgName->setText(DBCalls::getsysvar(kOrganisation, QString()));
    chkCalls->setChecked(cache.gAutoCalls);
    arts->loadarts();
    // The selection is cleared first, so that a stored key missing from the list leaves nothing
    // selected and the test below can fall back to the first person.
    cmbInstructor->setCurrentIndex(-1);
    ComboItems::selectKey(cmbInstructor, DBCalls::getsysvar(kInstructor, QString()));
    if (ComboItems::currentKey(cmbInstructor).isEmpty() && cmbInstructor->count() > 0)
        cmbInstructor->setCurrentIndex(0);
    // Comes last, when the boxes have their final contents. A first person selected as fallback is
    // therefore noted as shown and is not stored until the user picks someone.
    rememberShown();
    m_instructorChosen = false;
}

// What the page shows, and the settings as stored then: what the next save starts from.
void GeneralPage::rememberShown()
{
    m_shownSettings = shownSettings();
    m_readSettings.clear();
    // Kept in the order of m_shownSettings, as save() looks up both lists with one index.
    for (const auto& setting : std::as_const(m_shownSettings))
        m_readSettings << DBCalls::storedsysvar(setting.first);
}

// Lists each setting's stored name with the text it would be saved as. save() compares two such
// lists by position, so the order must not depend on the page's state.
QList<std::pair<QString, QString>> GeneralPage::shownSettings() const
{
    return {{kInstructor, ComboItems::currentKey(cmbInstructor)},
            {kOrganisation, txtOrgName->text()},
            {QStringLiteral("Auto Calls"), boolText(chkCalls->isChecked())},
            {QStringLiteral("Check for Updates"), boolText(chkUpdates->isChecked())},
            {QStringLiteral("Photo Expires"), QString::number(photoDays())}};
}

qint16 GeneralPage::photoDays() const
{
    const TypedNumbers::TypedNumber days = TypedNumbers::read(txtphoto->text(), photoRule());
    // An unreadable text counts as the value in force, so it never replaces the setting with a
    // made-up number.
    if (!days.readable)
        return DBCalls::settings().gPhotoExpires;
    // The narrowing loses nothing, as the rule ends at the largest qint16.
    return qint16(days.value.toInt());
}

// Takes part only in the Entries step and passes any other. A false result comes after the user
// has been told why.
bool GeneralPage::check(CheckStep step)
{
    if (step != CheckStep::Entries)
        return true;
    if (!TypedBoxes::readableOrSay({{txtphoto, kPhotoCaption, photoRule()}}))
        return false;
    // The school's name heads the splash window and every report: the first-run wizard will not
    // go on without one, and a save must not take it away.
    if (txtOrgName->text().trimmed().isEmpty()) {
        // Qt keeps the pages of a QTabWidget in an inner stacked widget, so the tab widget is the
        // page's grandparent. Climbing on to the top brings the right tab forward at each level of
        // nested tabs, so the box is visible before it gets the focus.
        for (QWidget* page = this; page; page = page->parentWidget()) {
            QWidget* stack = page->parentWidget();
            if (auto* tabs = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr))
                tabs->setCurrentWidget(page);
        }
        txtOrgName->setFocus();
        Dialogs::inform(kOrganisation,
                        QStringLiteral("\"Organisation\" on the General tab is empty. Type the "
                                       "school's name there: it is shown when the program starts "
                                       "and printed on reports."),
                        Dialogs::Icon::Warning);
        return false;
    }
    return true;
}

// Writes setting by setting and lets a failure pass to the caller. The cache and the notes of
// load() stay untouched here, so they still match the store if the save is undone.
void GeneralPage::save()
{
    const QList<std::pair<QString, QString>> now = shownSettings();
    for (qsizetype i = 0; i < now.size(); ++i) {
        const auto& [variable, value] = now.at(i);
        const bool chosen = variable == kInstructor && m_instructorChosen;
        // A person picked by the user is written even if the text is the same as shown. This is
        // how the first person, selected only as a fallback, can become the stored default.
        if (chosen || value != m_shownSettings.value(i).second) {
            try {
                // The value read by rememberShown() goes along as the one expected in the store.
                DBCalls::setsysvar(variable, value, m_readSettings.value(i), variable);
            } catch (const Db::RecordElsewhereError&) {
                // Only noted here and acted on in rolledBack(); the exception goes on so that the
                // whole save fails.
                m_showStored = true;
                throw;
            }
        }
    }
    arts->saveDisplay();
}

// Saving again would meet the same setting: the page shows the settings as stored.
void GeneralPage::rolledBack()
{
    // After any other failure the boxes keep what the user typed.
    if (m_showStored)
        load();
    m_showStored = false;
}

// Belongs after a save that has succeeded: the cache takes the new values and the page becomes the
// starting point of the next comparison, so saving again at once finds no setting changed.
void GeneralPage::saved()
{
    DBCalls::SettingsCache& cache = DBCalls::settings();
    cache.gAutoCalls = chkCalls->isChecked();
    cache.gCheckUpdates = chkUpdates->isChecked();
    cache.gPhotoExpires = photoDays();
    rememberShown();
    m_instructorChosen = false;
    arts->displaySaved();
}

bool GeneralPage::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed and still passed on, so the box handles its loss of focus as
    // usual.
    if (watched == txtphoto && event->type() == QEvent::FocusOut)
        txtphoto_LostFocus();
    return OptionsPage::eventFilter(watched, event);
}

// The box shows the number it will be read as ("30 days" becomes 30, an empty box 0); a number
// the setting cannot keep stays as typed, for the save to name.
void GeneralPage::txtphoto_LostFocus()
{
    const TypedNumbers::TypedNumber days = TypedNumbers::read(txtphoto->text(), photoRule());
    if (days.readable)
        txtphoto->setText(days.blank ? QStringLiteral("0") : days.shown);
}
