/*
 * Shows and edits one member record in a window with a header, tab pages and buttons. The
 * constructor builds the controls; set_student then opens the row in m_dbmember, fills the header
 * and selects a page, and must run before dbmember is used. pagefiller fills a page when it is
 * first shown. Edits reach change, which marks the page in m_tabinfo, sets m_dirty and has
 * updatebuttons set the title and OK. OK saves through dosave and closes; Cancel drops the edits
 * first.
 */
#include "members/ui/frmStudent.h"

#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/Dialogs.h"
#include "core/MemberNumbers.h"
#include "core/RecordTitle.h"
#include "core/RunTimeError.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/ScanCodeList.h"
#include "core/ui/TextBoxes.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/IconTheme.h"
#include "lists/ui/cComboHelp.h"
#include "lists/ui/cDrag.h"
#include "members/MemberFields.h"
#include "members/StudentKeys.h"
#include "members/fieldhandler.h"
#include "members/ui/ComboWidth.h"
#include "members/ui/CustomFieldsTab.h"
#include "members/ui/FieldLabels.h"
#include "members/ui/FillOnFirstUse.h"
#include "members/ui/GradesPage.h"
#include "members/ui/IntroSlot.h"
#include "members/ui/PageFill.h"
#include "menus/ui/menusBar.h"
#include "menus/ui/menusDispatch.h"
#include "platform/datepicker/ui/DatePicker.h"
#include "platform/db/OneRecord.h"
#include "platform/db/RowEditor.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <limits>

namespace {
using PageFill::named;
using PageFill::skipping;

// A member's fields as their labels name them, for a save refused over one changed elsewhere;
// the header's boxes are named as their columns are.
QHash<QString, QString> memberFieldLabels()
{
    QHash<QString, QString> labels;
    for (const MemberFields::Field& field : MemberFields::all()) {
        QString caption = QString::fromLatin1(field.caption);
        if (caption.endsWith(u':'))
            caption.chop(1);
        labels.insert(QString::fromLatin1(field.column), caption);
    }
    return labels;
}

// One entry serves the tab strip, the stacked panels and the help topic, which keeps a tab's index
// equal to its panel's.
struct PageInfo
{
    const char* key;
    const char* caption;
    const char* panel;
};

// In tab order: a page's number is its place here, counted from 1.
constexpr PageInfo kPages[frmStudent::PageCount] = {
    {"Personal", "&Personal", "ppersonal"}, {"Contact", "&Contact", "pcontact"},
    {"Grades", "&Grades", "pgrade"},        {"Results", "&Results", "presults"},
    {"Orders", "&Transactions", "porders"}, {"Other", "&Other", "pother"},
    {"Sizes", "&Sizes", "psizes"},          {"Custom", "Custom &Fields", "pcustom"},
    {"Login", "&Privileges", "plogin"},     {"Lessons", "&Lessons", "pLessons"},
};

} // namespace

frmStudent::frmStudent(QWidget* parent) : QWidget(parent), RecordFrame(this, lcMembers())
{
    WindowKinds::mark(this, StudentKind);
    setWindowTitle(QStringLiteral("New Student"));
    setWindowIcon(IconTheme::icon(QStringLiteral("students")));
    ctbmenu = named<QMenuBar>(this, "ctbmenu");
    // On platforms with one menu bar for the whole system, such as macOS, the menu would otherwise
    // leave this window.
    ctbmenu->setNativeMenuBar(false);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(ctbmenu);
    // Each builder appends to the layout, so their order is the order from top to bottom. The
    // labels and Form_Load come after them because they work on the finished controls.
    buildHeader();
    buildPages();
    buildButtons();
    fieldhandler::installlabels(*this);
    connect(&menubar, &PopupMenu::click, this, &frmStudent::menubar_Click);
    connect(&menubar, &PopupMenu::initPopupMenu, this, &frmStudent::menubar_InitPopupMenu);
    Form_Load();
}

frmStudent::~frmStudent()
{
    // A cell editor still open commits as the window hides: let it while the window is whole.
    hide();
}

void frmStudent::buildHeader()
{
    auto* header = new QGridLayout;
    // The label's name is made from the buddy's, so the control must be named before this runs:
    // txtmember gets the label lbl_txtmember.
    const auto caption = [&](const QString& text, QWidget* buddy, int row, int column) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("lbl_") + buddy->objectName());
        label->setBuddy(buddy);
        header->addWidget(label, row, column);
    };
    // A captioned control: the caption, then the control in the next column.
    const auto field = [&](const QString& text, QWidget* control, int row, int column) {
        caption(text, control, row, column);
        header->addWidget(control, row, column + 1);
    };
    txtmember = named<QLineEdit>(this, "txtmember");
    txtmember->setToolTip(QStringLiteral(
        "Change this by using the File->Change Membership Number menu item. Set automatic "
        "numbers under Settings->Options."));
    cmdNewNum = named<QPushButton>(this, "cmdNewNum");
    cmdNewNum->setText(QStringLiteral("!"));
    cmdNewNum->setToolTip(
        QStringLiteral("This button will auto-assign the next available membership number."));
    txtgiven = named<QLineEdit>(this, "txtgiven");
    txtsurname = named<QLineEdit>(this, "txtsurname");
    txtothernames = named<QLineEdit>(this, "txtothernames");
    ddob = named<DatePicker>(this, "ddob");
    lblage = named<QLabel>(this, "lblage");
    cmbfamily = named<QComboBox>(this, "cmbfamily");
    cmbfamily->setEditable(true);
    // Without this, pressing Enter would add whatever was typed as a new item of the list,
    // although no such family need be stored.
    cmbfamily->setInsertPolicy(QComboBox::NoInsert);
    cmbfamily->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    ComboWidth::fitLongest(cmbfamily, FamilyNameChars);
    cmbfamily->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    cmbfamily->completer()->setCompletionMode(QCompleter::PopupCompletion);
    cmbfamily->installEventFilter(this);
    auto* familyHelp = new cComboHelp(this);
    familyHelp->setCombo(cmbfamily);
    connect(familyHelp, &cComboHelp::enteredUnlisted, this,
            EventGuard::guarded(this, &frmStudent::cmbfamily_LostFocus));
    cmdeditfamilyname = named<QPushButton>(this, "cmdeditfamilyname");
    cmdeditfamilyname->setText(QStringLiteral("New"));
    tlstfamily = named<GridView>(this, "tlstfamily");
    tlstfamily->setToolTip(QStringLiteral("This shows all members in this family."));
    // One line per member: the name the row is added with, in the list's one column.
    tlstfamily->setHeaderHidden(true);
    tlstfamily->setRootIsDecorated(false);
    tlstfamily->grid().topLevel().setColumnCount(1);
    chkactive = named<QCheckBox>(this, "chkactive");
    chkactive->setText(QStringLiteral("Active"));
    pic = named<QLabel>(this, "pic");
    pic->setFixedSize(100, 120);
    pic->setFrameShape(QFrame::Box);
    pic->setAlignment(Qt::AlignCenter);

    // Room for a whole member number however narrow the window: the shared column would
    // otherwise squeeze it to its first digits.
    txtmember->setMinimumWidth(
        txtmember->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 10 +
        txtmember->textMargins().left() + txtmember->textMargins().right() + 12);
    auto* number = new QHBoxLayout;
    number->addWidget(txtmember, 1);
    number->addWidget(cmdNewNum);
    caption(QStringLiteral("Member #:"), txtmember, 0, 0);
    header->addLayout(number, 0, 1);
    field(QStringLiteral("Given Name:"), txtgiven, 1, 0);
    field(QStringLiteral("Surname:"), txtsurname, 2, 0);
    field(QStringLiteral("Other Names:"), txtothernames, 3, 0);
    field(QStringLiteral("Date of Birth:"), ddob, 0, 2);
    field(QStringLiteral("Age:"), lblage, 1, 2);
    auto* family = new QHBoxLayout;
    family->addWidget(cmbfamily, 1);
    family->addWidget(cmdeditfamilyname);
    caption(QStringLiteral("Family:"), cmbfamily, 2, 2);
    header->addLayout(family, 2, 3);
    header->addWidget(chkactive, 3, 3);
    caption(QStringLiteral("Picture:"), pic, 0, 4);
    header->addWidget(pic, 1, 4, 3, 1);
    caption(QStringLiteral("All Members in this Family:"), tlstfamily, 0, 5);
    header->addWidget(tlstfamily, 1, 5, 3, 1);
    static_cast<QVBoxLayout*>(layout())->addLayout(header);

    // 0 stands for the header, which belongs to no page.
    connect(txtmember, &QLineEdit::textChanged, this,
            [this] { EventGuard::run([&] { change(0); }); });
    connect(txtmember, &QLineEdit::editingFinished, this,
            EventGuard::guarded(this, &frmStudent::txtmember_LostFocus));
    // clicked is sent for the user's own clicks and not for setChecked, so loading the member does
    // not count as an edit here.
    connect(chkactive, &QCheckBox::clicked, this, [this] { EventGuard::run([&] { change(0); }); });
    // The names decide whether the member may be saved, so every edit of them counts.
    for (QLineEdit* name : {txtgiven, txtsurname, txtothernames})
        connect(name, &QLineEdit::textChanged, this,
                [this] { EventGuard::run([&] { change(0); }); });
    connect(cmdNewNum, &QPushButton::clicked, this,
            EventGuard::guarded(this, &frmStudent::cmdNewNum_Click));
    // Picking an item can send both signals, while typing may change only the text, so
    // cmbfamily_Change has to cope with running twice for one choice.
    const auto familyChanged = [this] { EventGuard::run([&] { cmbfamily_Change(); }); };
    connect(cmbfamily, &QComboBox::currentIndexChanged, this, familyChanged);
    connect(cmbfamily, &QComboBox::currentTextChanged, this, familyChanged);
    connect(cmdeditfamilyname, &QPushButton::clicked, this,
            EventGuard::guarded(this, &frmStudent::cmdeditfamilyname_Click));
    connect(tlstfamily, &GridView::rowDoubleClicked, this,
            [this](int row) { EventGuard::run([&] { tlstfamily_Activate(row); }); });
}

void frmStudent::buildPages()
{
    tabs = named<QTabBar>(this, "tabs");
    panels = named<QStackedWidget>(this, "panels");
    // Page n has index n - 1 in the stack, because the panels are added in the order of kPages;
    // the lookups below rely on it.
    for (const PageInfo& page : kPages)
        panels->addWidget(named<QWidget>(panels, page.panel));
    layout()->addWidget(tabs);
    layout()->addWidget(panels);

    // What the frame itself reads and sets on the pages; the pages add the rest.
    auto* personal = new QFormLayout(panels->widget(Personal - 1));
    // Its rows close together: the page is the tallest, and the window with its title bar must
    // fit a screen 720 px high.
    personal->setVerticalSpacing(2);
    auto* gender = named<QGroupBox>(panels->widget(Personal - 1), "fraGender");
    gender->setTitle(QStringLiteral("Gender:"));
    optMale = named<QRadioButton>(gender, "optMale");
    optMale->setText(QStringLiteral("Male"));
    optFemale = named<QRadioButton>(gender, "optFemale");
    optFemale->setText(QStringLiteral("Female"));
    auto* genders = new QHBoxLayout(gender);
    genders->addWidget(optMale);
    genders->addWidget(optFemale);
    personal->addRow(gender);
    cmbdojang = named<QComboBox>(gender->parentWidget(), "cmbdojang");
    personal->addRow(QStringLiteral("Enrolment Location:"), cmbdojang);
    cmbcurdojang = named<QComboBox>(gender->parentWidget(), "cmbcurdojang");
    personal->addRow(QStringLiteral("Current Location:"), cmbcurdojang);
    dissued = named<DatePicker>(gender->parentWidget(), "dissued");
    personal->addRow(QStringLiteral("Membership Issued:"), dissued);

    auto* grades = new QFormLayout(panels->widget(Grades - 1));
    cmbArt = named<QComboBox>(panels->widget(Grades - 1), "cmbArt");
    grades->addRow(QStringLiteral("Art:"), cmbArt);
    cmbyear = named<QComboBox>(panels->widget(Grades - 1), "cmbyear");
    grades->addRow(QStringLiteral("Year:"), cmbyear);
    gradesPage = new GradesPage(*this, panels->widget(Grades - 1), cmbArt, cmbyear);

    auto* orders = new QVBoxLayout(panels->widget(Orders - 1));
    tlstOrders = named<GridView>(panels->widget(Orders - 1), "tlstOrders");
    orders->addWidget(tlstOrders);

    QWidget* other = panels->widget(Other - 1);
    auto* others = new QVBoxLayout(other);
    // create may give null, and scanlist is then null for the life of the window, so it is checked
    // before use. scancodes is set either way, to the list or to the group box that takes its
    // place.
    scanlist = ScanCodeLists::create(other);
    if (scanlist) {
        scancodes = scanlist;
    } else {
        // Without the scan devices there is nothing to list or scan with.
        auto* box = new QGroupBox(QStringLiteral("Other Scannable Items:"), other);
        Routines::offerCommand(*box, false);
        scancodes = box;
    }
    scancodes->setObjectName(QStringLiteral("scancodes"));
    others->addWidget(scancodes);

    // The gender is read by set_student and not by a page's fill, so it counts as part of the
    // header. dissued counts for page 1, whose changes are ignored until that page has been
    // filled.
    const auto header = [this] { EventGuard::run([&] { change(0); }); };
    connect(optMale, &QRadioButton::clicked, this, header);
    connect(optFemale, &QRadioButton::clicked, this, header);
    connect(dissued, &DatePicker::changed, this, [this] { EventGuard::run([&] { change(1); }); });
    if (scanlist)
        connect(scanlist, &ScanCodeList::codeschanged, this,
                EventGuard::guarded(this, &frmStudent::scancodes_codeschanged));
    connect(tabs, &QTabBar::currentChanged, this,
            EventGuard::guarded(this, &frmStudent::tabs_Click));
    buildPersonal();
    buildContact();
    buildFollowups();
    buildOther();
    buildLogin();
    buildLessons();
    buildCustom();
}

void frmStudent::buildButtons()
{
    Command1 = named<QPushButton>(this, "Command1");
    Command1->setText(QStringLiteral("OK"));
    Command1->setDefault(true);
    Command2 = named<QPushButton>(this, "Command2");
    Command2->setText(QStringLiteral("Cancel"));
    cmdwrong = named<QPushButton>(this, "cmdwrong");
    cmdwrong->setText(QStringLiteral("What's Wrong?"));
    cmdwrong->setToolTip(QStringLiteral("Use this button if you are not sure why you are not able "
                                        "to save the changes you have made."));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdwrong);
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this,
            EventGuard::guarded(this, &frmStudent::Command1_Click));
    connect(Command2, &QPushButton::clicked, this,
            EventGuard::guarded(this, &frmStudent::Command2_Click));
    connect(cmdwrong, &QPushButton::clicked, this,
            EventGuard::guarded(this, &frmStudent::cmdwrong_Click));
}

// Sets up what needs the finished controls. The family and suburb lists are handed to
// FillOnFirstUse with the function that fills them, so they are not read here.
void frmStudent::Form_Load()
{
    orderdrag = new cDrag(this);
    orderdrag->tlist(tlstOrders);
    if (scanlist)
        scanlist->setup(QStringLiteral("Student"));
    buildrecordpages();
    setupphoto();
    m_familyItems = new FillOnFirstUse(cmbfamily, [this] { fillfamilies(); });
    m_suburbItems = new FillOnFirstUse(cmbsuburb, [this] { fillsuburbs(); });
}

// --- Loading -------------------------------------------------------------------------------

Db::RowEditor& frmStudent::dbmember()
{
    // Before the first set_student there is no row editor; the throw turns that into a readable
    // error instead of a null dereference.
    if (!m_dbmember)
        throw talvora::Error(QStringLiteral("The member window has no member loaded yet."));
    return *m_dbmember;
}

// Loads the member with this key, or starts a new one when the key is empty. tab goes in and out:
// 0 is replaced by the default page, or by 1 when there is none, and the caller gets the page
// chosen. It can run again on the same window, since preparewindow and setuptabs first clear the
// previous member's marks. A key without a row throws before any page is filled.
void frmStudent::set_student(const QString& key, const QString& venue, int& tab, const QString& art)
{
    preparewindow();
    // Settled before any page is selected, because selecting Personal below makes that the default
    // page: with 3 as the default and tab 0, tab becomes 3 here and page 3 is the one shown last.
    if (tab == 0)
        tab = fieldhandler::gDefaultTab() != 0 ? fieldhandler::gDefaultTab() : 1;
    m_startart = art;
    DataLinks::fillartcombo(cmbArt);
    m_k = key;
    m_dbmember = std::make_unique<Db::RowEditor>(DBCalls::gConn(), QStringLiteral("members"), key);
    m_dbmember->setRecordName(QStringLiteral("member"),
                              {QStringLiteral("Given Names"), QStringLiteral("Surname")});
    m_dbmember->setFieldLabels(memberFieldLabels());
    // A stale list row or a member removed meanwhile: no window to edit a row that is not there.
    if (!key.isEmpty() && !m_dbmember->found())
        throw talvora::Error(QStringLiteral("No member with the key %1 was found; the member may "
                                            "have been removed. Refresh the list and try again.")
                                 .arg(key));
    // Has to come before startmember, which marks pages in the fresh m_tabinfo.
    setuptabs();
    resetfollowups();
    if (key.isEmpty())
        startmember(venue);
    else
        loadmember();
    skipping("the age", [&] { ddob_Change(); });

    skipping("selecting the first page", [&] {
        // setuptabs left Personal current, so this call runs the filler directly; the second goes
        // through the tab strip. Personal is therefore dealt with whatever page is asked for.
        selecttab(Personal);
        if (currentTab() != tab)
            selecttab(tab);
    });
    skipping("reading the member's sex", [&] {
        // A Null is shown as male; a stored member keeps it until the user chooses.
        if (m_dbmember->isNew())
            m_dbmember->setValue(QStringLiteral("Sex"), QStringLiteral("M"));
        optMale->setChecked(m_dbmember->isNull(QStringLiteral("Sex")) ||
                            m_dbmember->value(QStringLiteral("Sex")).toString() ==
                                QLatin1String("M"));
        optFemale->setChecked(!optMale->isChecked());
    });
    skipping("what the header shows", [&] { noteshown(0); });
    skipping("the custom fields", [&] { customtab->load(m_k); });
    fieldhandler::markfields(*this);
    updatebuttons();
}

// The member as stored now, every page filled again from the file: after a save refused over a
// field changed elsewhere, the window shows what is stored and the next save writes from there.
void frmStudent::showstoredmember()
{
    // set_student takes the page by reference, hence the local copy. It is the current page, so
    // the reload returns the user to where they were; the empty venue matters only to a new
    // member.
    int tab = currentTab();
    set_student(m_k, QString(), tab, m_startart);
}

// Refills the lists and clears the marks of an earlier member, so set_student calls it before
// anything else. m_activated is cleared too, which makes the next activation point out missing
// fields again.
void frmStudent::preparewindow()
{
    refillloccombos();
    refillmarital();
    m_familyShown.reset();
    resetfamilies();
    refillfees();
    refillyears();
    refilldojangs();
    refillsuppcombos();
    for (QPushButton* planner : {cmdIntro1, cmdIntro2})
        Routines::offerCommand(*planner, WindowFactory::has(ScheduleKind));
    m_dirty = false;
    m_activated = false;
    m_goneRefusal.clear();
    menus::buildMenuBar(menus::MemberRecordBar, menubar, this);
    PopupMenuView::fillMenuBar(menubar, ctbmenu);
}

void frmStudent::setuptabs()
{
    m_tabinfo = ctabinfo();
    // Removing and adding tabs moves the current index, and each move would run tabs_Click and
    // fill pages before the member is loaded. With the signals blocked nothing switches the panel
    // either, so it is set by hand at the end.
    const QSignalBlocker quiet(tabs);
    while (tabs->count() > 0)
        tabs->removeTab(0);
    for (const PageInfo& page : kPages) {
        const int index = tabs->addTab(QString::fromLatin1(page.caption));
        tabs->setTabData(index, QString::fromLatin1(page.key));
    }
    tabs->setCurrentIndex(Personal - 1);
    panels->setCurrentIndex(Personal - 1);
}

void frmStudent::loadmember()
{
    Db::RowEditor& row = *m_dbmember;
    // Each column is its own skipping step with the column as its name. A Null is shown as an
    // empty box.
    const auto text = [&](QLineEdit* box, const char* column) {
        skipping(column, [&] {
            const QVariant value = row.value(QLatin1String(column));
            TextBoxes::showWhole(box, value.isNull() ? QString() : value.toString());
        });
    };
    skipping("the photo", [&] {
        if (!row.isNull(QStringLiteral("Picture"))) {
            dbpic.importBytes(row.value(QStringLiteral("Picture")).toByteArray(),
                              ImageBox::StoredFormat);
            showphoto();
        }
    });
    text(txtmember, "Membership Number");
    text(txtgiven, "Given Names");
    text(txtsurname, "Surname");
    text(txtothernames, "Other Names");
    skipping("DOB", [&] {
        const QDateTime born = row.dateValue(QStringLiteral("DOB"));
        if (born.isValid())
            ddob->setDate(born.date());
    });
    skipping("Family", [&] {
        if (!row.isNull(QStringLiteral("Family")))
            showfamily(row.value(QStringLiteral("Family")).toString());
    });
    skipping("active", [&] { chkactive->setChecked(row.boolValue(QStringLiteral("active"))); });
    loadfollowups();
    retitle();
    // A stored member's requests go under its own key; a new one gets a temporary key in
    // startmember.
    m_kreq = m_k;
}

// Prepares an unsaved row: a proposed number, the venue as both enrolment and current location,
// and active ticked. The number stays open to editing until the user leaves the box with a number
// in it or the member is saved.
void frmStudent::startmember(const QString& venue)
{
    m_dbmember->addNew();
    skipping("proposing a membership number",
             [&] { txtmember->setText(Routines::nextmembernumber()); });
    m_dbmember->setValue(QStringLiteral("db"), DBCalls::gDB());
    setWindowTitle(QStringLiteral("New Student"));
    // Nothing to read from an empty row; the page counts as edited, as do the grades.
    m_tabinfo.setInited(Personal, true);
    m_tabinfo.setChanged(Personal, true);
    ComboItems::selectKey(cmbdojang, venue);
    ComboItems::selectKey(cmbcurdojang, venue);
    chkactive->setChecked(true);
    m_tabinfo.setChanged(Grades, true);
    txtmember->setEnabled(true);
    m_kreq = StudentKeys::temporaryRequestKey();
}

// --- Pages and edits -----------------------------------------------------------------------

int frmStudent::currentTab() const
{
    // The tab strip counts from 0 and gives -1 without tabs, so the result is 0 when there is no
    // page.
    return tabs->currentIndex() + 1;
}

void frmStudent::selecttab(int tab)
{
    skipping("selecting a page", [&] {
        // Checked first, because pagefiller would otherwise read kPages[tab - 1] outside the
        // table.
        if (tab < 1 || tab > PageCount)
            throw RunTimeError(380, QStringLiteral("The member window has no page %1.").arg(tab));
        if (currentTab() != tab) {
            // The tab strip's change runs the filler.
            tabs->setCurrentIndex(tab - 1);
            return;
        }
        // The page is already current, so the tab strip would send no signal and the filler has to
        // be called directly.
        pagefiller(tab);
    });
}

void frmStudent::tabs_Click(int index)
{
    // The strip reports -1 when its last tab is removed.
    if (index >= 0)
        pagefiller(index + 1);
}

// Fills a page the first time it is shown and then brings up its panel. If the fill throws, the
// page stays unmarked and the old panel stays up, so the next visit tries again.
void frmStudent::pagefiller(int tab)
{
    if (!m_tabinfo.inited(tab)) {
        // Marked filled only now: what the fill sets is no edit.
        BusyPointer busy;
        fillpage(tab);
        m_tabinfo.setInited(tab, true);
    }
    // Remembered for the next window that is opened with tab 0.
    fieldhandler::setDefaultTab(tab);
    panels->setCurrentIndex(tab - 1);
    // The key and not the caption makes the anchor: the Transactions tab leads to
    // member.html#orders.
    m_helpTopic =
        QStringLiteral("member.html#") + QString::fromLatin1(kPages[tab - 1].key).toLower();
}

// Records an edit on a page, or on the header when tab is 0. It ignores calls while the window is
// hidden, as when set_student fills a window not yet shown, and calls for a page still being
// filled, so values put in by code there do not count. A handler must therefore make sure the page
// is filled before it calls this.
void frmStudent::change(int tab)
{
    if (!isVisible())
        return;
    if (tab != 0 && !m_tabinfo.inited(tab))
        return;
    if (tab != 0)
        m_tabinfo.setChanged(tab, true);
    m_dirty = true;
    updatebuttons();
}

// With unsaved edits the title ends in an asterisk, as in "Ann Lee 1042*".
void frmStudent::retitle()
{
    QString caption =
        RecordTitle::partOrNew(txtgiven->text() + QLatin1Char(' ') + txtsurname->text() +
                                   QLatin1Char(' ') + txtmember->text(),
                               QStringLiteral("Student"));
    if (m_dirty)
        caption += QLatin1Char('*');
    setWindowTitle(caption);
}

// OK needs both an edit and a passed cansave check; What's Wrong? is enabled exactly when the
// check fails. For a member deleted elsewhere OK is refused with that reason, whatever the check
// says.
void frmStudent::updatebuttons()
{
    retitle();
    const bool ok = cansave(false);
    if (gone()) {
        Routines::allowCommand(*Command1, Db::nothingToSaveTo(QStringLiteral("member")));
    } else {
        Routines::allowCommand(*Command1, {});
        Command1->setEnabled(m_dirty && ok);
    }
    cmdwrong->setEnabled(!ok);
}

// Puts the window in the state of a stored member: no marks of edits, and the number locked.
void frmStudent::saved()
{
    m_dirty = false;
    m_tabinfo.setAnychanged(false);
    txtmember->setEnabled(false);
    updatebuttons();
}

void frmStudent::txtmember_LostFocus()
{
    // A number once entered is locked when the box is left; an empty or blank one leaves it open
    // so that it can still be typed.
    if (!txtmember->text().trimmed().isEmpty())
        txtmember->setEnabled(false);
}

void frmStudent::scancodes_codeschanged()
{
    // The page is selected first so that it gets filled; change would ignore an edit on an
    // unfilled page and the scanned code would not count.
    selecttab(Other);
    change(Other);
}

void frmStudent::cmdNewNum_Click()
{
    const QString proposal = Routines::nextmembernumber();
    // Asks only when a different number would be replaced: 1042 in the box and 1057 proposed
    // brings the question, an empty box or 1057 itself does not.
    if (proposal != txtmember->text() && !txtmember->text().trimmed().isEmpty()) {
        const Dialogs::Button answer = Dialogs::ask(
            {QStringLiteral("Confirm"),
             QStringLiteral("Are you sure you want to change this person's membership number?"),
             Dialogs::Icon::Question, Dialogs::Ok | Dialogs::Cancel});
        if (answer == Dialogs::Cancel)
            return;
    }
    // Asked again: the question may have let another window take the proposal.
    txtmember->setText(Routines::nextmembernumber());
}

void frmStudent::cmdwrong_Click()
{
    cansave(true);
}

// --- What other windows ask ----------------------------------------------------------------

QString frmStudent::makesqlparam(const QString& name, const QString& field) const
{
    // Besides the member's own key, a parameter can draw on the family and art now chosen in the
    // window, saved or not.
    return StudentKeys::sqlParam(name, field, m_k, ComboItems::currentKey(cmbfamily),
                                 ComboItems::currentKey(cmbArt));
}

void frmStudent::updateart()
{
    // The grading history follows the art chosen here once the Grades page lists it.
    DataLinks::fillartcombo(cmbArt);
}

// --- Closing ---------------------------------------------------------------------------------

void frmStudent::discardEdits()
{
    m_dirty = false;
    m_tabinfo.setAnychanged(false);
    if (m_dbmember)
        m_dbmember->cancel();
}

void frmStudent::Command1_Click()
{
    // Without edits the window simply closes. dosave runs only if there are some, and its refusal
    // keeps the window open.
    if ((m_tabinfo.anychanged() || m_dirty) && !dosave())
        return;
    close();
}

void frmStudent::Command2_Click()
{
    // Dropped before close so that no unsaved edit is left for the closing to deal with.
    discardEdits();
    close();
}

RecordFrame::CloseQuestion frmStudent::closeQuestion() const
{
    return {.text = saveChangesTo(txtgiven->text() + QLatin1Char(' ') + txtsurname->text() +
                                  QStringLiteral(" ?"))};
}

void frmStudent::recordClosed()
{
    if (scanlist)
        EventGuard::runLogged(lcMembers(), QStringLiteral("releasing the scanners"),
                              [&] { scanlist->releaseDevices(); });
    // A new member never saved leaves no requests behind under its temporary key.
    if (m_k.isEmpty() && !m_kreq.isEmpty())
        EventGuard::runLogged(lcMembers(), QStringLiteral("dropping an unsaved member's requests"),
                              [&] { fieldhandler::forgetkey(m_kreq); });
}

void frmStudent::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // ActivationChange is sent on losing activation as well as on gaining it; only gaining counts.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmStudent::Form_Activate()
{
    skipping("activating the member window", [&] {
        if (scanlist)
            scanlist->aquire();
        // The first activation after a load is where the pages point out missing fields.
        if (!m_activated) {
            // Set before the call, so that an activation caused by it does not start it a second
            // time.
            m_activated = true;
            fieldhandler::showfirstmissing(*this);
        }
    });
}
