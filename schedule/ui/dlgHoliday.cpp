/*
 * Edits one holiday: its day, its description and the grouping it belongs to, with that grouping's
 * colour. setholiday has to be called after construction, since it creates the row editor that
 * loading and saving work on; until then a save does nothing. Changes to the controls lead to
 * updateOK, which marks the holiday as changed and decides whether OK is available. OK and the Yes
 * of the closing question both end in saveHoliday, which stores grouping and holiday in one
 * transaction and then refreshes the open calendars. A failed save leaves by exception, so the
 * window stays open.
 */
#include "schedule/ui/dlgHoliday.h"

#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/Dialogs.h"
#include "core/cComboData.h"
#include "core/ui/AfterSave.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/ListWindows.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/mLocaleControls.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/calendar/ui/DateCalendar.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/RowEditor.h"
#include "platform/db/Transaction.h"
#include "platform/pickers/ui/ColourPicker.h"
#include "schedule/HolidayTypes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalBlocker>

dlgHoliday::dlgHoliday(QWidget* parent)
    : QWidget(parent, Qt::Window), RecordFrame(this, lcSchedule()),
      m_vmonth(new DateCalendar(this)), m_txtname(new QLineEdit(this)),
      m_cmbtypes(new QComboBox(this)), m_clrtype(new ColourPicker(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    WindowKinds::mark(this, HolidayKind);
    // Closing destroys the editor, so a pointer to it must not be used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Holiday Editor"));
    m_vmonth->setObjectName(QStringLiteral("vmonth"));
    m_txtname->setObjectName(QStringLiteral("txtname"));
    m_cmbtypes->setObjectName(QStringLiteral("cmbtypes"));
    // The user may type a grouping that is not listed yet. NoInsert keeps Enter from adding the
    // text to the list, so saveHoliday can still tell a new grouping from a listed one.
    m_cmbtypes->setEditable(true);
    m_cmbtypes->setInsertPolicy(QComboBox::NoInsert);
    m_clrtype->setObjectName(QStringLiteral("clrtype"));
    m_ok->setObjectName(QStringLiteral("OKButton"));
    // Stays off until there is both a description and a grouping.
    m_ok->setEnabled(false);
    m_ok->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_vmonth, 0, 0, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("Description:"), this), 1, 0);
    layout->addWidget(m_txtname, 1, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Holiday Grouping:"), this), 2, 0);
    layout->addWidget(m_cmbtypes, 2, 1);
    layout->addWidget(m_clrtype, 2, 2);
    layout->addWidget(m_ok, 3, 1);
    layout->addWidget(m_cancel, 3, 2);

    // Runs before the signals are connected, so filling the list does not reach the handlers.
    Form_Load();
    connect(m_txtname, &QLineEdit::textChanged, this,
            EventGuard::guarded(this, &dlgHoliday::updateOK));
    // A grouping chosen by code shows its colour as well.
    connect(m_cmbtypes, &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &dlgHoliday::cmbtypes_Click));
    // A typed grouping decides OK as much as a chosen one.
    connect(m_cmbtypes, &QComboBox::editTextChanged, this,
            EventGuard::guarded(this, &dlgHoliday::updateOK));
    connect(m_vmonth, &DateCalendar::datePicked, this,
            EventGuard::guarded(this, &dlgHoliday::updateOK));
    connect(m_clrtype, &ColourPicker::colourChanged, this,
            EventGuard::guarded(this, &dlgHoliday::updateOK));
    connect(m_ok, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgHoliday::OKButton_Click));
    connect(m_cancel, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgHoliday::CancelButton_Click));
}

dlgHoliday::~dlgHoliday() = default;

void dlgHoliday::Form_Load()
{
    mLocale::applyDateLocaleTo(this);
    filltypes();
}

// Reads the groupings afresh and leaves none selected, so a caller that wants one shown has to
// select it again. Signals are held back because clearing and filling would otherwise run
// cmbtypes_Click and mark the holiday as changed.
void dlgHoliday::filltypes()
{
    cComboData& types = DataLinks::gTagTypes();
    types.Requery();
    const QSignalBlocker quiet(m_cmbtypes);
    m_cmbtypes->clear();
    DataLinks::fillcombo(m_cmbtypes, types.Recordset(), false);
    m_cmbtypes->setCurrentIndex(-1);
}

// Loads the holiday with this key, or starts a new one on the given day when the key is empty; for
// an existing holiday the day is ignored. saveHoliday also calls it to show the stored values
// after a conflict.
void dlgHoliday::setholiday(const QString& key, const QDate& day)
{
    m_key = key;
    // A fresh row editor replaces the previous one, and with it any values still pending there.
    m_row = std::make_unique<Db::RowEditor>(DBCalls::gConn(), QStringLiteral("tagdays"), key);
    m_row->setRecordName(QStringLiteral("holiday"), {QStringLiteral("name")});
    m_row->setFieldLabels({{QStringLiteral("name"), QStringLiteral("Description")},
                           {QStringLiteral("type"), QStringLiteral("Holiday Grouping")},
                           {QStringLiteral("when"), QStringLiteral("Date")}});
    if (!key.isEmpty() && !m_row->found()) {
        Dialogs::inform(QCoreApplication::applicationName(),
                        QStringLiteral("Unexpected error, holiday not found"), Dialogs::Icon::None);
        // Cleared before closing so that the user is not asked to save a holiday that was not
        // found.
        m_changed = false;
        close();
        return;
    }
    if (key.isEmpty()) {
        m_row->addNew();
        m_row->setValue(QStringLiteral("db"), DBCalls::gDB());
        m_row->setValue(QStringLiteral("when"), day);
    }
    m_txtname->setText(m_row->value(QStringLiteral("name")).toString());
    // A holiday without a grouping leaves the list as it is.
    if (!m_row->isNull(QStringLiteral("type")))
        ComboItems::selectKey(m_cmbtypes, m_row->value(QStringLiteral("type")).toString());
    m_vmonth->setDate(m_row->dateValue(QStringLiteral("when")).date());
    updateOK();
    // Has to come last: filling the controls and updateOK itself both set the flag.
    m_changed = false;
}

// Handles every edit, so it sets the changed flag as well as the state of OK. Code that calls it
// without a user's edit must clear the flag afterwards, as setholiday does.
void dlgHoliday::updateOK()
{
    m_changed = true;
    // Once the holiday is known to be gone, OK is given the reason and the fields no longer
    // matter.
    if (m_row && !m_row->goneRefusal().isEmpty()) {
        Routines::allowCommand(*m_ok, Db::nothingToSaveTo(QStringLiteral("holiday")));
        return;
    }
    Routines::allowCommand(*m_ok, {});
    // Text of spaces alone counts as empty, for the description and the grouping alike.
    m_ok->setEnabled(!m_cmbtypes->currentText().trimmed().isEmpty() &&
                     !m_txtname->text().trimmed().isEmpty());
}

// Shows the colour of the chosen grouping. Typed text that matches no item has no key, so the loop
// is skipped and the colour stays as the user left it. The search moves the position of the shared
// groupings recordset.
void dlgHoliday::cmbtypes_Click()
{
    const QString key = ComboItems::currentKey(m_cmbtypes);
    Db::Recordset& types = DataLinks::gTagTypes().Recordset();
    for (types.moveFirst(); !key.isEmpty() && !types.eof(); types.moveNext()) {
        if (types.text(QStringLiteral("k")) == key) {
            m_clrtype->setColour(qint32(types.value(QStringLiteral("color")).toLongLong()));
            break;
        }
    }
    updateOK();
}

// Stores the grouping first and then the holiday, both or neither, and refreshes the other windows
// only after the commit. A failure is thrown on to the caller.
void dlgHoliday::saveHoliday()
{
    if (!m_row)
        return;
    // The editor holds no row to read once the holiday is gone: every try is told alike.
    if (!m_row->goneRefusal().isEmpty())
        throw Db::RecordGoneError(m_row->goneRefusal());
    const qint32 colour = m_clrtype->colour();
    const QString typed = m_cmbtypes->currentText();
    // Only an exact match, case included, counts as listed: with "Bank" in the list, typing "bank"
    // passes an empty key along with the typed text.
    const int listed = m_cmbtypes->findText(typed, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Taken before any setValue, so that a failed save can put the pending row back as it was.
    const Db::RowEditor::Snapshot before = m_row->snapshot();
    Db::Connection& conn = DBCalls::gConn();
    QString type;
    try {
        // Declared inside the try block, so it has already ended when either handler below runs.
        Db::Transaction transaction(conn);
        // Comes first because the holiday row stores the key returned here.
        type = HolidayTypes::store(listed >= 0 ? ComboItems::key(m_cmbtypes, listed) : QString(),
                                   typed, colour);
        const QDate day = m_vmonth->date();
        m_row->setValue(QStringLiteral("when"), QDate(day.year(), day.month(), day.day()));
        m_row->setValue(QStringLiteral("name"), m_txtname->text());
        m_row->setValue(QStringLiteral("type"), type);
        m_key = m_row->save();
        transaction.commit();
    } catch (const Db::RecordChangedError&) {
        // Another OK would fail the same way: the holiday as stored now.
        setholiday(m_key, {});
        // The error goes on after the reload, so OKButton_Click does not reach close and the user
        // sees the stored values.
        throw;
    } catch (const talvora::Error&) {
        // Nothing of it stands: the holiday is pending as it was.
        m_row->restore(before);
        updateOK();
        throw;
    }
    // The holiday is already committed here, and the texts say so: trouble while refreshing is
    // reported as lists not read again, not as a failed save.
    AfterSave::refresh(
        lcSchedule(),
        {.title = QStringLiteral("Holiday Saved"),
         .saved = QStringLiteral("The holiday was saved"),
         .unread = QStringLiteral("the holiday groupings and the calendars"),
         .then = QStringLiteral("Open the month again to see it.")},
        [&] {
            {
                // Selecting the saved grouping with signals blocked keeps cmbtypes_Click from
                // running in the middle of the refresh. The list is read again because the save
                // may have added or changed a grouping.
                const QSignalBlocker quiet(m_cmbtypes);
                filltypes();
                ComboItems::selectKey(m_cmbtypes, type);
            }
            Routines::reloadmonths();
            for (QWidget* schedule : WindowFactory::loadedOfKind(ScheduleKind)) {
                // Hidden schedule windows are passed over.
                if (schedule->isVisible())
                    WindowFactory::offerOf(ScheduleKind, schedule)->reloadsched(true);
            }
        });
    // With the flag cleared, the close that follows asks no question.
    m_changed = false;
}

// close is reached only when the save did not throw; otherwise the editor stays open with its
// contents.
void dlgHoliday::OKButton_Click()
{
    saveHoliday();
    close();
}

// The flag is cleared first, so Cancel closes without a question and drops what was pending in the
// row.
void dlgHoliday::CancelButton_Click()
{
    m_changed = false;
    if (m_row)
        m_row->cancel();
    close();
}

// Asks only when there is something that could be saved: with the description emptied OK is off,
// and closing raises no question.
bool dlgHoliday::unsavedChanges() const
{
    return m_changed && m_ok->isEnabled();
}

RecordFrame::CloseQuestion dlgHoliday::closeQuestion() const
{
    return {.title = QStringLiteral("Save Changes?"),
            .text = QStringLiteral("Do you wish to save changes to this Holiday?"),
            .icon = Dialogs::Icon::Question};
}

// Returning true lets the close go on; a failed save does not return but throws.
bool dlgHoliday::saveRecord()
{
    saveHoliday();
    return true;
}
