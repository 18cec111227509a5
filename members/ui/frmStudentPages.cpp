// The member window's pages: their controls, the fill each runs on its first showing, the
// combo lists, the address lookup and the introductory-class slots.
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/ValuesInUse.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/HTMLHelp.h"
#include "core/ui/ListWindows.h"
#include "core/ui/ScanCodeList.h"
#include "core/ui/SharedComboList.h"
#include "core/ui/TextBoxes.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "core/ui/help.h"
#include "lists/ui/ListCodeLists.h"
#include "members/ClassLine.h"
#include "members/ui/ComboWidth.h"
#include "members/ui/FillOnFirstUse.h"
#include "members/ui/GradesPage.h"
#include "members/ui/IntroSlot.h"
#include "members/ui/PageFill.h"
#include "members/ui/frmStudent.h"
#include "platform/datepicker/ui/DatePicker.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/RowEditor.h"
#include "platform/grid/ui/GridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <optional>

using PageFill::named;
using PageFill::skipping;

namespace {

// Reuses the panel's form layout or gives it a new one. The cast is also null when the panel has a
// layout of another kind, and Qt does not replace a layout a widget already has, so call this only
// for a panel with a form or with no layout. buildOther, whose panel has a box layout, nests its
// form instead.
QFormLayout* formOf(QWidget* panel)
{
    if (auto* form = qobject_cast<QFormLayout*>(panel->layout()))
        return form;
    return new QFormLayout(panel);
}

// A combo that offers earlier answers and takes a new one: completion without regard to case.
QComboBox* answerCombo(QWidget* panel, const char* name)
{
    auto* combo = named<QComboBox>(panel, name);
    // Must come before the completer() calls: a combo that is not editable has no completer, and
    // they would go through a null pointer.
    combo->setEditable(true);
    // Without this, Enter in the box would add the typed text to the list as a new entry.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
    return combo;
}

// The five load rules: a Null shows as an empty control, also where the page is filled again
// with what is stored.
void loadText(Db::RowEditor& row, QLineEdit* box, const char* column)
{
    skipping(column, [&] {
        const QVariant value = row.value(QLatin1String(column));
        TextBoxes::showWhole(box, value.isNull() ? QString() : value.toString());
    });
}

void loadComboText(Db::RowEditor& row, QComboBox* combo, const char* column)
{
    skipping(column, [&] {
        const QVariant value = row.value(QLatin1String(column));
        // On an editable combo this also empties the text, so nothing of an earlier fill is left
        // before the stored text goes in.
        combo->setCurrentIndex(-1);
        ComboItems::setText(combo, value.isNull() ? QString() : value.toString());
    });
}

// A key no entry has, or Null, leaves no entry chosen; an editable list whose keys are its texts
// keeps a stored text it does not list, so that a save cannot lose it.
void loadComboKey(Db::RowEditor& row, QComboBox* combo, const char* column)
{
    skipping(column, [&] {
        const QVariant value = row.value(QLatin1String(column));
        combo->setCurrentIndex(-1);
        // Null ends here with the combo blank, before any key is looked for; a key that is found
        // ends here with its entry chosen. Only a stored value the list lacks goes on to the next
        // step.
        if (value.isNull() || ComboItems::selectKey(combo, value.toString()))
            return;
        if (combo->isEditable())
            combo->setEditText(value.toString());
    });
}

void loadDate(Db::RowEditor& row, DatePicker* picker, const char* column)
{
    skipping(column, [&] {
        const QDateTime value = row.dateValue(QLatin1String(column));
        // An invalid date clears the picker, so that a day from an earlier fill cannot stay on
        // show.
        if (value.isValid())
            picker->setDate(value.date());
        else
            picker->clear();
    });
}

void loadTick(Db::RowEditor& row, QCheckBox* box, const char* column)
{
    // setChecked does not raise clicked, the signal buildLogin listens to, so loading the tick
    // does not mark the Login page as changed.
    skipping(column, [&] { box->setChecked(row.boolValue(QLatin1String(column))); });
}

// The values members already have in a column, grouped without regard to case.
void fillInUse(QComboBox* combo, const QString& column)
{
    const auto rs = DBCalls::gConn().openNative(DataLinks::valuesInUseSql(column));
    // No blank entry is asked for: the boxes filled here are editable, so an empty answer is given
    // by clearing the text.
    DataLinks::fillcombo(combo, *rs, false);
}

} // namespace

// --- Building -------------------------------------------------------------------------------

void frmStudent::buildPersonal()
{
    // Tabs count from 1 and the widgets in panels from 0, hence the minus one here and in the
    // other build methods. Tab 0 has no widget in panels.
    QWidget* panel = panels->widget(Personal - 1);
    QFormLayout* form = formOf(panel);
    cmbtype = answerCombo(panel, "cmbtype");
    cmbfoundout = answerCombo(panel, "cmbfoundout");
    cmbsalutation = answerCombo(panel, "cmbsalutation");
    cmbMarital = named<QComboBox>(panel, "cmbMarital");
    cmboccupation = answerCombo(panel, "cmboccupation");
    cmbnationality = answerCombo(panel, "cmbnationality");
    cmbfee = named<QComboBox>(panel, "cmbfee");
    form->addRow(QStringLiteral("Type:"), cmbtype);
    form->addRow(QStringLiteral("Found out Thru:"), cmbfoundout);
    form->addRow(QStringLiteral("Salutation:"), cmbsalutation);
    form->addRow(QStringLiteral("Marital Status:"), cmbMarital);
    form->addRow(QStringLiteral("Occupation:"), cmboccupation);
    form->addRow(QStringLiteral("Nationality:"), cmbnationality);
    form->addRow(QStringLiteral("Package:"), cmbfee);
    // Lets eventFilter see Backspace and Delete on this combo. It is not made editable here, so
    // there is no text to erase, and those keys are turned into clearing the choice.
    cmbfee->installEventFilter(this);

    // Builds one introductory-class row. The first two parameters are references to the window's
    // own pointers, so the call sets those members. They must be set before the connects: the
    // dropped handler copies the pointer that box holds at that moment, not the reference.
    const auto slot = [&](IntroSlot*& box, QPushButton*& button, const char* name,
                          const char* buttonName, const QString& caption) {
        box = named<IntroSlot>(panel, name);
        button = named<QPushButton>(panel, buttonName);
        button->setText(QStringLiteral("..."));
        button->setToolTip(
            QStringLiteral("Click this to bring up the planner to select an introductory class."));
        auto* row = new QHBoxLayout;
        row->addWidget(box, 1);
        row->addWidget(button);
        form->addRow(caption, row);
        connect(box, &IntroSlot::dropped, this, [this, box](const QString& key, const QDate& day) {
            EventGuard::run([&] { bookintro(box, key, day); });
        });
        // textChanged also reports text set by code, where textEdited reports typing alone. A slot
        // takes its class through book, so listening for typing would not be enough.
        connect(box, &QLineEdit::textChanged, this,
                [this] { EventGuard::run([&] { change(1); }); });
        connect(button, &QPushButton::clicked, this,
                EventGuard::guarded(this, &frmStudent::openschedule));
    };
    slot(txtintro1desc, cmdIntro1, "txtintro1desc", "cmdIntro1", QStringLiteral("Intro 1:"));
    slot(txtintro2desc, cmdIntro2, "txtintro2desc", "cmdIntro2", QStringLiteral("Intro 2:"));

    const auto personal = [this] { EventGuard::run([&] { change(1); }); };
    // cmbdojang and cmbcurdojang are not created in this method, so they must exist before it
    // runs. They are listed here because fillpersonal loads them and their changes count towards
    // this page.
    for (QComboBox* combo : {cmbtype, cmbfoundout, cmbsalutation, cmbMarital, cmboccupation,
                             cmbnationality, cmbdojang, cmbcurdojang, cmbfee})
        connect(combo, &QComboBox::currentTextChanged, this, personal);
}

void frmStudent::buildContact()
{
    QWidget* panel = panels->widget(Contact - 1);
    QFormLayout* form = formOf(panel);
    // Adds one captioned text box whose typing marks the page as changed. textEdited stays silent
    // when code sets the text, so loadText does not mark the page, and code that sets a box as an
    // edit has to call change itself, as addresschanged does.
    const auto text = [&](QLineEdit*& box, const char* name, const QString& caption) {
        box = named<QLineEdit>(panel, name);
        form->addRow(caption, box);
        connect(box, &QLineEdit::textEdited, this, [this] { EventGuard::run([&] { change(2); }); });
    };
    text(txtstreet, "txtstreet", QStringLiteral("Street:"));
    cmbsuburb = answerCombo(panel, "cmbsuburb");
    cmbstates = answerCombo(panel, "cmbstates");
    cmbcountry = answerCombo(panel, "cmbcountry");
    form->addRow(QStringLiteral("Suburb:"), cmbsuburb);
    form->addRow(QStringLiteral("State:"), cmbstates);
    form->addRow(QStringLiteral("Country:"), cmbcountry);
    text(txtpostcode, "txtpostcode", QStringLiteral("Postal Code:"));
    text(txthomephone, "txthomephone", QStringLiteral("Home Phone:"));
    text(txtbusphone, "txtbusphone", QStringLiteral("Business Phone:"));
    text(txtmobphone, "txtmobphone", QStringLiteral("Mobile Phone:"));
    text(txtemail, "txtemail", QStringLiteral("Email:"));
    // Suburb and state look up only on a shown window; a country change always does.
    connect(cmbsuburb, &QComboBox::currentTextChanged, this,
            [this] { EventGuard::run([&] { addresschanged(false); }); });
    connect(cmbstates, &QComboBox::currentTextChanged, this,
            [this] { EventGuard::run([&] { addresschanged(false); }); });
    connect(cmbcountry, &QComboBox::currentTextChanged, this,
            [this] { EventGuard::run([&] { addresschanged(true); }); });
}

void frmStudent::buildOther()
{
    QWidget* panel = panels->widget(Other - 1);
    // Made without a parent because the panel already has a layout. insertLayout below puts the
    // form above what the panel holds and takes ownership of it. The cast there is unchecked, so
    // the panel's layout must be a box layout.
    auto* form = new QFormLayout;
    txtMedical = named<QLineEdit>(panel, "txtMedical");
    txtpreviousexp = named<QLineEdit>(panel, "txtpreviousexp");
    txtNotes = named<QPlainTextEdit>(panel, "txtNotes");
    form->addRow(QStringLiteral("Medical Conditions:"), txtMedical);
    form->addRow(QStringLiteral("Previous Experience:"), txtpreviousexp);
    form->addRow(QStringLiteral("Notes:"), txtNotes);
    static_cast<QBoxLayout*>(panel->layout())->insertLayout(0, form);
    const auto other = [this] { EventGuard::run([&] { change(Other); }); };
    connect(txtMedical, &QLineEdit::textEdited, this, other);
    connect(txtpreviousexp, &QLineEdit::textEdited, this, other);
    // QPlainTextEdit has no textEdited signal, so this handler also runs when fillother puts
    // different notes in the box, not just on typing.
    connect(txtNotes, &QPlainTextEdit::textChanged, this, other);
}

void frmStudent::buildLogin()
{
    QWidget* panel = panels->widget(Login - 1);
    QFormLayout* form = formOf(panel);
    chkcanlogin = named<QCheckBox>(panel, "chkcanlogin");
    chkcanlogin->setText(QStringLiteral("Can Login"));
    txtuser = named<QLineEdit>(panel, "txtuser");
    txtpass = named<QLineEdit>(panel, "txtpass");
    txtconfirm = named<QLineEdit>(panel, "txtconfirm");
    lblpasserror = named<QLabel>(panel, "lblpasserror");
    lblpasserror->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); font-weight: bold;"));
    lblpasserror->hide();
    // Both boxes report to the same handler, and only for typing, so the clearing in filllogin
    // does not count as entering a password.
    for (QLineEdit* box : {txtpass, txtconfirm}) {
        box->setEchoMode(QLineEdit::Password);
        connect(box, &QLineEdit::textEdited, this,
                [this] { EventGuard::run([&] { password_Change(); }); });
    }
    form->addRow(chkcanlogin);
    form->addRow(QStringLiteral("Username:"), txtuser);
    form->addRow(QStringLiteral("Password:"), txtpass);
    form->addRow(QStringLiteral("Confirm Password:"), txtconfirm);
    form->addRow(lblpasserror);
    connect(chkcanlogin, &QCheckBox::clicked, this,
            [this] { EventGuard::run([&] { change(Login); }); });
    connect(txtuser, &QLineEdit::textEdited, this,
            [this] { EventGuard::run([&] { change(Login); }); });
}

// Gives the panel its first layout, so the panel must come without one. The grid has no columns or
// rows from here; filllessons sets those up on each fill.
void frmStudent::buildLessons()
{
    QWidget* panel = panels->widget(Lessons - 1);
    auto* layout = new QVBoxLayout(panel);
    tlstlessons = named<GridView>(panel, "tlstlessons");
    layout->addWidget(tlstlessons);
}

// --- Filling ---------------------------------------------------------------------------------

void frmStudent::fillpage(int tab)
{
    // Loads one page from the member's row and then records what its controls show. Marking the
    // page as filled is left to the caller, as copystudentdetails does after its call.
    switch (tab) {
    case Personal:
        fillpersonal();
        break;
    case Contact:
        fillcontact();
        break;
    case Grades:
        skipping("the grades", [&] { gradesPage->loadgradings(); });
        break;
    case Other:
        fillother();
        break;
    case Login:
        filllogin();
        break;
    case Lessons:
        filllessons();
        break;
    case Results:
    case Orders:
    case Sizes:
        fillrecordpage(tab);
        break;
    default:
        // The Custom Fields page is filled as the member loads.
        break;
    }
    // Has to follow the fill: noteshown reads the controls, and would otherwise record the blanks
    // or old values they held before.
    noteshown(tab);
}

// What a page shows of the stored member, as its save would write it unedited: a field left as
// shown is never written, whatever the page could not show as stored.
void frmStudent::noteshown(int tab)
{
    Db::RowEditor& row = dbmember();
    row.noteShown([&] {
        switch (tab) {
        // Tab 0 also covers the enrolment date and the three planned calls, because storefollowups
        // writes them. Their boxes stand on the Personal and Contact pages, so a planned call is
        // recorded here and not under Contact.
        case 0:
            writeheader(row);
            storefollowups();
            break;
        case Personal:
            writepersonal(row);
            break;
        case Contact:
            writecontact(row);
            break;
        case Other:
            writeother(row);
            break;
        case Login:
            writelogin(row);
            break;
        // The other pages have no fields recorded this way, so for them the step does nothing.
        default:
            break;
        }
    });
}

// Columns that hold plain text go through loadComboText, those that hold a key through
// loadComboKey. The key combos need their lists first: in an empty list no key is found, and a
// combo that is not editable then shows no choice.
void frmStudent::fillpersonal()
{
    Db::RowEditor& row = dbmember();
    loadComboText(row, cmbtype, "studenttype");
    loadComboText(row, cmbfoundout, "found out thru");
    loadComboText(row, cmbsalutation, "Salutation");
    loadComboKey(row, cmbMarital, "Marital Status");
    loadComboText(row, cmboccupation, "Occupation");
    loadComboText(row, cmbnationality, "Nationality");
    // The names are easy to swap: cmbdojang shows the location of enrolment, cmbcurdojang the
    // member's present one.
    loadComboKey(row, cmbdojang, "enrolment dojang");
    loadComboKey(row, cmbcurdojang, "dojang");
    loadDate(row, dissued, "Passport Issued");
    loadComboKey(row, cmbfee, "fees");
    fillintro(txtintro1desc, "introclass1", "introdate1");
    fillintro(txtintro2desc, "introclass2", "introdate2");
}

// Shows a stored class through the same bookintro that a dropped class uses, so both read alike. A
// Null class empties the slot whatever its day column holds.
void frmStudent::fillintro(IntroSlot* slot, const char* classColumn, const char* dateColumn)
{
    skipping(classColumn, [&] {
        Db::RowEditor& row = dbmember();
        if (row.isNull(QLatin1String(classColumn))) {
            slot->empty();
            return;
        }
        // A slot stored without its day still shows its class; the day reads as blank.
        bookintro(slot, row.value(QLatin1String(classColumn)).toString(),
                  row.dateValue(QLatin1String(dateColumn)).date());
    });
}

void frmStudent::fillcontact()
{
    Db::RowEditor& row = dbmember();
    loadText(row, txtstreet, "Street Address");
    // The suburb list may not be filled yet at this point. loadComboKey then finds no such key and
    // puts the stored suburb in as text, which is enough because key and text are the same column.
    loadComboKey(row, cmbsuburb, "Suburb");
    loadComboKey(row, cmbstates, "State");
    loadComboKey(row, cmbcountry, "Country");
    // Loaded after the three combos: a change of country runs the address lookup even on a hidden
    // window, and the lookup is handed this box. Loading it last leaves the stored postcode on
    // show.
    loadText(row, txtpostcode, "Postcode");
    loadText(row, txthomephone, "Home Phone");
    loadText(row, txtbusphone, "Business Phone");
    loadText(row, txtmobphone, "Mobile Phone");
    loadText(row, txtemail, "Email");
    // Loads the completed dates and recolours each call's label; the planned dates come from
    // loadfollowups. A call planned for yesterday and not completed turns red, one planned for
    // today does not.
    loadcallsmade();
}

void frmStudent::fillother()
{
    Db::RowEditor& row = dbmember();
    loadText(row, txtMedical, "Medical Conditions");
    loadText(row, txtpreviousexp, "Previous Martial Arts");
    skipping("Notes",
             [&] { txtNotes->setPlainText(row.value(QStringLiteral("Notes")).toString()); });
    // The list may be absent, so it is tested before it is given the member's key.
    if (scanlist)
        skipping("the other scannable items", [&] { scanlist->setStudent(m_k); });
}

void frmStudent::filllogin()
{
    Db::RowEditor& row = dbmember();
    loadTick(row, chkcanlogin, "canlogin");
    loadText(row, txtuser, "username");
    // The digest stays in the row: the boxes take a new password only, and say so while a
    // stored one stands.
    skipping("password", [&] {
        // Null and an empty text both count as no stored password, and the boxes then carry no
        // "(unchanged)" hint.
        m_passwordStored = !row.isNull(QStringLiteral("password")) &&
                           !row.value(QStringLiteral("password")).toString().isEmpty();
    });
    txtpass->clear();
    txtconfirm->clear();
    const QString kept = m_passwordStored ? QStringLiteral("(unchanged)") : QString();
    txtpass->setPlaceholderText(kept);
    txtconfirm->setPlaceholderText(kept);
    // Nothing has been typed since this load. The calls to clear() do not raise textEdited, so
    // password_Change does not run and the flag stays false until the user types.
    m_passwordEdited = false;
}

void frmStudent::filllessons()
{
    Grid& grid = tlstlessons->grid();
    // Runs ahead of the query and outside skipping, so it is done even when no classes come back.
    ListCode::classCols(grid);
    skipping("the classes attended", [&] {
        // The joins are all inner, so an attendance whose class time, class, location, room or art
        // has no row is left out. Of two classes with the same When value, starting at 17:00 and
        // 18:00, the 18:00 one is listed first.
        const auto rs = DBCalls::gConn().openRecordset(
            QStringLiteral(
                "SELECT Attendance.k, Attendance.[When], ClassTimes.[Start Time], "
                "Classes.Description, art.name, Dojangs.Dojang, Rooms.room FROM ((((Attendance "
                "INNER JOIN ClassTimes ON Attendance.Class = ClassTimes.k) INNER JOIN Classes ON "
                "ClassTimes.class = Classes.k) INNER JOIN Dojangs ON Classes.Dojang = Dojangs.k) "
                "INNER JOIN Rooms ON ClassTimes.roomk = Rooms.k) INNER JOIN Art ON Classes.art = "
                "Art.k WHERE (((Attendance.deleted) Is Null) AND ((ClassTimes.deleted) Is Null) "
                "AND ((Attendance.Member)=?)) order by [when] desc,[start time]"),
            {m_k});
        ListCode::fillClasses(grid, *rs);
    });
}

// --- Combo lists -----------------------------------------------------------------------------

void frmStudent::refillloccombos()
{
    // The suburb list is only reset here and filled by fillsuburbs later; states and countries are
    // filled at once.
    m_suburbItems->reset();
    // Stays 0 when there are no postcodes, since the maximum over no rows is Null and reads as 0.
    int longest = 0;
    skipping("the longest suburb", [&] {
        longest = DBCalls::gConn()
                      .scalarNative(QStringLiteral("SELECT max(length(suburb)) FROM postcodes"))
                      .toInt();
    });
    // The width comes from a character count because there are no entries to measure yet.
    ComboWidth::fitChars(cmbsuburb, longest, 0);
    DataLinks::fillcombodata(cmbstates, DataLinks::gStates(), QStringLiteral("state"),
                             QStringLiteral("state"), false);
    DataLinks::fillcombodata(cmbcountry, DataLinks::gCountries(), QStringLiteral("country"),
                             QStringLiteral("country"), false);
}

void frmStudent::fillsuburbs()
{
    // Reaching the box is no edit: the text shown stays, and so no address lookup runs.
    const QSignalBlocker quiet(cmbsuburb);
    // Key and text are the same column, so a typed or stored suburb can stand in the box whether
    // or not it is listed.
    SharedComboList::fill(cmbsuburb, DataLinks::gSuburbs(), QStringLiteral("suburb"),
                          QStringLiteral("suburb"));
    // Comes after the fill, as it is the entries now in the list that decide the width.
    ComboWidth::fitLongest(cmbsuburb, 0);
}

// The key is the id and not the name, so the member's Marital Status column has to hold an id for
// loadComboKey to find its entry.
void frmStudent::refillmarital()
{
    DataLinks::fillcombodata(cmbMarital, DataLinks::gMaritalStatus(), QStringLiteral("id"),
                             QStringLiteral("marital status"), false);
}

// Lists only fee groups of type 1 that are not deleted. A member whose stored package has since
// been deleted therefore shows no choice; noteshown records that blank as what was shown, so
// saving the page unedited leaves the stored package alone.
void frmStudent::refillfees()
{
    const auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("select k,description from [Fee Groups] where [type]=1 and deleted is "
                       "null order by description"));
    // The blank entry is the choice of no package.
    DataLinks::fillcombo(cmbfee, *rs, true);
}

void frmStudent::refillyears()
{
    cComboData& years = DataLinks::gGradingYears();
    // The year list is shared and reached by reference, so it is queried again first; the combo
    // then gets the years as they are now.
    years.Requery();
    DataLinks::fillcombo(cmbyear, years.Recordset(), false);
}

// Both location boxes take the same list with the same keys, so a location has the same key in
// either.
void frmStudent::refilldojangs()
{
    for (QComboBox* location : {cmbdojang, cmbcurdojang})
        DataLinks::fillcombodata(location, DataLinks::gDojangs(), QStringLiteral("k"),
                                 QStringLiteral("dojang"), false);
}

// Type and found-out answers come from what members already have, the other three from shared
// lists. Those use one column as key and text, which suits fillpersonal, as it loads all five by
// text.
void frmStudent::refillsuppcombos()
{
    fillInUse(cmbtype, QStringLiteral("studenttype"));
    fillInUse(cmbfoundout, QStringLiteral("found out thru"));
    DataLinks::fillcombodata(cmbnationality, DataLinks::gNationalities(),
                             QStringLiteral("nationality"), QStringLiteral("nationality"), false);
    DataLinks::fillcombodata(cmbsalutation, DataLinks::gSalutations(), QStringLiteral("salutation"),
                             QStringLiteral("salutation"), false);
    DataLinks::fillcombodata(cmboccupation, DataLinks::gOccupations(), QStringLiteral("occupation"),
                             QStringLiteral("occupation"), false);
}

// --- The address lookup ----------------------------------------------------------------------

void frmStudent::addresschanged(bool always)
{
    // Leaves before both the lookup and the change mark, so loading suburb and state into a window
    // not yet shown neither looks anything up nor marks the page. The country handler passes true
    // and skips this test.
    if (!always && !isVisible())
        return;
    // Passes the suburb's text rather than a chosen key, so a suburb typed by hand is looked up
    // too.
    DataLinks::lookuppostcode(cmbstates, cmbcountry, txtpostcode, ComboItems::text(cmbsuburb));
    // Needed here because the combos have no other handler that marks the page, and a postcode set
    // by code raises no textEdited.
    change(Contact);
}

// --- Keys and help ---------------------------------------------------------------------------

bool frmStudent::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches: the event goes on to the base filter, which returns false, so the combo still
    // handles its own loss of focus.
    if (watched == cmbfamily)
        familyFocusLeft(event);
    if (watched == cmbfee && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            EventGuard::run([&] { cmbfee_KeyDown(key); });
            // Consumes the key, so the combo does not act on it as well. Other keys reach the
            // combo as usual.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmStudent::cmbfee_KeyDown(int key)
{
    Q_UNUSED(key);
    // Leaves the combo as loadComboKey does for a Null package. If an entry was chosen, its text
    // changes and the handler from buildPersonal marks the page; with none chosen, nothing
    // happens.
    cmbfee->setCurrentIndex(-1);
}

// Qt sends ShortcutOverride before it tries shortcuts. Accepting it for F1 makes the key arrive as
// an ordinary press in keyPressEvent, where otherwise a shortcut on F1 would take it. With no help
// topic set, both methods leave F1 to the base class.
bool frmStudent::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 && !m_helpTopic.isEmpty()) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void frmStudent::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && !m_helpTopic.isEmpty()) {
        EventGuard::run([&] {
            if (HTMLHelp* h = help::gHelp()) {
                // The topic must be set before the display call, which is not given one itself.
                h->setHHTopicURL(m_helpTopic);
                h->HHDisplayTopicURL(this);
            }
        });
        // Accepted even when there is no help object, so F1 is not passed on to a parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- Introductory classes --------------------------------------------------------------------

QString frmStudent::ClassDetail(const QString& classTimeKey, const QDate& day) const
{
    return ClassLine::describe(classTimeKey, day);
}

// The one way into a slot for both stored and dropped classes. The day may be invalid, as when
// fillintro finds a class stored without its date, and is passed on as it is.
void frmStudent::bookintro(IntroSlot* slot, const QString& classTimeKey, const QDate& day)
{
    slot->book(classTimeKey, day, ClassDetail(classTimeKey, day));
}

// Reuses the first schedule window already open, or else makes one, and adds the member's
// enrolment location to it before showing it.
void frmStudent::openschedule()
{
    const QList<QWidget*> open = WindowFactory::loadedOfKind(ScheduleKind);
    // Stays empty when an open window is reused. It holds the new window until the end of the
    // method, and whether it is set decides which show is called.
    std::optional<WindowFactory::NewWindow<ScheduleWindow, QWidget>> made;
    QWidget* schedule = open.isEmpty() ? nullptr : open.first();
    if (!schedule) {
        made.emplace(ScheduleKind);
        schedule = made->get();
    }
    // Making the window can yield none, and then there is nothing to add a location to or to show.
    if (!schedule)
        return;
    const QString venue = ComboItems::currentKey(cmbdojang);
    // With no location chosen the schedule opens without one being added.
    if (!venue.isEmpty()) {
        WindowFactory::offerOf(ScheduleKind, schedule)
            ->add_display(venue, ComboItems::text(cmbdojang), QStringLiteral("dojang"));
    }
    if (made)
        made->show();
    else
        schedule->show();
}
