// The member window: one member's header, ten pages on a tab strip, the menu bar and the OK,
// Cancel, "What's Wrong?" and "!" buttons. Every open member has a window of its own; the
// menus keep one more for entering new members. This is the frame every page builds on:
// loading, the per-page state, change tracking, the caption and closing.
#pragma once

#include "core/ui/ListWindows.h"
#include "core/ui/MenuTargets.h"
#include "core/ui/RecordWindows.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/ReportParameters.h"
#include "lists/ui/RecordFrame.h"
#include "members/ctabinfo.h"
#include "members/ui/dlgCrop.h"
#include "platform/imagebox/ImageBox.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class DatePicker;
class FillOnFirstUse;
class GradesPage;
class Grid;
class GridView;
class IntroSlot;
class OrdersTab;
class QPlainTextEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QMimeData;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class ResultsTab;
class ScanCodeList;
class SizesTab;
class CustomFieldsTab;
class cDrag;

namespace Db {
class RowEditor;
}
namespace MemberFields {
struct Field;
}

class frmStudent : public QWidget,
                   public StudentWindow,
                   public ArtListener,
                   public PackageListener,
                   public FamilyListener,
                   public ReportParameterSource,
                   public ResultsList,
                   public MemberListener,
                   public PictureDropTarget,
                   public PhotoOwner,
                   public CustomFieldsWindow,
                   public RecordFrame
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow StudentWindow ArtListener PackageListener FamilyListener
                     ReportParameterSource UnsavedWork ResultsList MemberListener PictureDropTarget
                         CustomFieldsWindow)

public:
    // The pages, numbered as the tab strip shows them; 0 stands for the header.
    enum Page
    {
        Header = 0,
        Personal = 1,
        Contact,
        Grades,
        Results,
        Orders,
        Other,
        Sizes,
        Custom,
        Login,
        Lessons,
        PageCount = Lessons
    };

    explicit frmStudent(QWidget* parent = nullptr);
    ~frmStudent() override;

    // Loads the member with the key (an empty key starts a new member at the venue) while the
    // window is hidden; the caller shows it. tab 0 opens on the default page and receives the
    // page opened. A key that names no member raises, and nothing of it is shown.
    void set_student(const QString& key, const QString& venue, int& tab,
                     const QString& art) override;

    // The member's row; raises before the first set_student.
    Db::RowEditor& dbmember();
    // The member's key; empty for a new member until its first save.
    const QString& k() const { return m_k; }
    // The key the member's requested-field rows are filed under: k, or a temporary key that
    // is never used again for a new member.
    const QString& kreq() const { return m_kreq; }
    bool dirty() const { return m_dirty; }
    ctabinfo& tabinfo() { return m_tabinfo; }
    const QString& startart() const { return m_startart; }
    bool activated() const { return m_activated; }

    QString reuseKey() const override { return m_k; }

    void retitle();
    // Records an edit on a page (0: the header). Only edits on a shown window and a filled
    // page count: what loading sets is no edit.
    void change(int tab) override;
    void updatebuttons();
    // Selects the page and runs its filler; a failure is logged and passed over.
    void selecttab(int tab);
    // The tab strip's current page.
    int currentTab() const;

    // The combo lists, each requeried; preparewindow runs them in this order. The suburbs are
    // read at their combo's first use.
    void refillloccombos();
    void fillsuburbs();
    void refillmarital();
    void refillfees() override;
    void refillyears();
    void refilldojangs();
    void refillsuppcombos();

    // The line describing a class time on a day; also what an introductory slot shows.
    QString ClassDetail(const QString& classTimeKey, const QDate& day) const;
    // Page 9: whether the member has a password stored; its digest never reaches a widget.
    bool passwordStored() const { return m_passwordStored; }
    bool passwordEdited() const { return m_passwordEdited; }
    // The page's section of the member help; F1 opens it.
    QString helpTopic() const { return m_helpTopic; }

    // The family: the members of the chosen family listed, the family lookup list refilled
    // keeping the choice, a family named in the family dialog.
    void changefamily();
    void refillfamily();
    // The families are read at the combo's first use; until then it holds the member's own.
    void fillfamilies();
    void resetfamilies();
    void showfamily(const QString& familyKey);
    // Sized by the names it lists alone, the family edit would be a few pixels short of the
    // longest and too narrow for a longer one being typed, which then shows with its start
    // scrolled off.
    static constexpr int FamilyNameChars = 12;
    // The longest family name the Family box takes; a longer one typed or pasted is kept whole
    // and refused, never cut to this.
    static constexpr int FamilyBoxRoom = 32767;
    void updatefamily(const QString& familyKey, const QString& name, bool choose) override;
    // The key of the family chosen; "" while the text names no entry.
    QString familyKey() const;

    // Copying a relative's details: a text box or typing combo takes the value only while it
    // is empty. copystudentdetails brings the member's family, surname, address and telephone
    // numbers; dodrop copies from each selected member or order row of a list in turn.
    void fillform(QWidget* control, const QString& value);
    void copystudentdetails(const QString& memberKey) override;
    void dodrop(const Grid& source);

    // The follow-up calls: the enrolment date and planned calls read from and written to the
    // row; the label of an overdue call turns red.
    void loadfollowups();
    void storefollowups();
    void colourcall(int call);
    void setautocall(int call, const QDate& day);

    // The Custom Fields page; an edited value is re-marked by the field's rules.
    CustomFieldsTab* customfields() const { return customtab; }
    void customchanged(int row) override;

    QString makesqlparam(const QString& name, const QString& field) const override;
    // The record pages: results, transactions (refilled when a broadcast names the member).
    void newresults() override;
    void delselectedresults() override;
    void fillorders();
    void updateMembers() override;
    void updateart() override;

    // Whether a required control holds a value (a text, or a date); with messages, the user is
    // told and the control takes the focus.
    bool checkfilled(QWidget* control, const QString& message, bool messages);
    // A typed date that is no day is refused, naming its box.
    // Whether the member may be saved as it stands; with messages, the user is told what
    // stands in the way.
    virtual bool cansave(bool messages);
    // Saves the member; false when nothing was saved, the edits kept.
    virtual bool dosave();
    // Whether the saved member's field holds a value (Null and blank text do not); nullopt
    // when this window has no control for the field.
    std::optional<bool> savedfilled(const MemberFields::Field& field);
    // Whether the field shows no value; a page not yet filled answers from the stored row.
    // nullopt when this window has no control for the field.
    std::optional<bool> fieldempty(const MemberFields::Field& field);

    // The photo: pictures taken through the editor, kept in the row until the save.
    void DropPicture(const QString& file) override;
    const ImageBox& workingPhoto() const override { return dbpic; }
    void setpicture(const ImageBox& edited) override;
    void resetpicture() override;
    // The local files on the clipboard, in order; none when it holds no file list.
    static QStringList ClipboardGetFiles();
    enum class PhotoCommand
    {
        Copy,
        Cut,
        Clear,
        Paste,
        Load,
        Acquire,
        Edit
    };
    void photocommand(PhotoCommand command);

protected:
    // What a save that worked leaves: no edits, the number box locked, OK disabled.
    void saved();
    void closeEvent(QCloseEvent* event) override { closeRecord(event); }
    // A member deleted elsewhere has nothing to save the edits to, so closing asks nothing.
    bool unsavedChanges() const override { return m_dirty && !gone(); }
    CloseQuestion closeQuestion() const override;
    bool saveRecord() override { return dosave(); }
    void dropChanges() override { discardEdits(); }
    void recordClosed() override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // F1 opens the help of the page shown, ahead of the menu bar's Help > Contents.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void Command1_Click();
    void Command2_Click();
    void cmdwrong_Click();
    void cmdNewNum_Click();
    void txtmember_LostFocus();
    void scancodes_codeschanged();
    void tabs_Click(int index);
    void menubar_Click(int index);
    void menubar_InitPopupMenu(int index);

private:
    void buildHeader();
    void buildPages();
    void buildButtons();
    void Form_Load();
    void Form_Activate();

    void preparewindow();
    void setuptabs();
    void loadmember();
    void startmember(const QString& venue);
    // Fills a page on its first showing, then shows it and makes it the default page.
    void pagefiller(int tab);
    void fillpage(int tab);

    void buildPersonal();
    void buildContact();
    void buildOther();
    void buildLogin();
    void buildLessons();
    void buildrecordpages();
    void fillrecordpage(int tab);
    // Writes the changed record pages inside the save's transaction; what it returns shows
    // the save in them once committed.
    std::function<void()> saverecordpages();
    // After a save refused for a record saved beside the member (a grading, a result, a size)
    // changed or deleted elsewhere: the edited pages of such records show them as stored.
    void showstoredrecords();
    void showstoredmember();
    void buildCustom();
    void fillpersonal();
    void fillcontact();
    void fillother();
    void filllogin();
    void filllessons();
    void fillintro(IntroSlot* slot, const char* classColumn, const char* dateColumn);
    void bookintro(IntroSlot* slot, const QString& classTimeKey, const QDate& day);
    void openschedule();
    // The address lookup after a change of suburb, state or country.
    void addresschanged(bool always);
    void cmbfee_KeyDown(int key);

    // The login rules: the save's checks, and what the page shows while a password is typed.
    bool logincheck(bool messages);
    bool keepsStoredPassword() const;
    // Whether a save found the member deleted elsewhere: no later save can succeed.
    bool gone() const { return !m_goneRefusal.isEmpty(); }
    void showpasserror(const QString& text);
    void password_Change();
    void passwordrules();
    // The columns of the header and of each page, as the save writes them into the row.
    // Notes what the page (0: the header) shows of the stored member.
    void noteshown(int tab);
    void writeheader(Db::RowEditor& row);
    void writepersonal(Db::RowEditor& row);
    void writecontact(Db::RowEditor& row);
    void writeother(Db::RowEditor& row);
    void writelogin(Db::RowEditor& row);

    void cmbfamily_Change();
    void cmbfamily_LostFocus();
    void familyFocusLeft(QEvent* event);
    void cmdeditfamilyname_Click();
    void tlstfamily_Activate(int row);

    void buildFollowups();
    // Every planned call automatic and empty, as in a window just made.
    void resetfollowups();
    // Sets a planned call's date without making it the member's own.
    void setcall(int call, const QDate& day);
    void loadcallsmade();
    void callSched_Change(int call);
    void callMade_Change(int call);
    void denroll_Change();
    void ddob_Change();
    void showphoto();
    void discardEdits();
    // The photo frame and the window as drop targets; the editor over the working photo.
    void setupphoto();
    friend class PhotoDrops;
    bool pic_OLEDragOver(const QMimeData* data);
    void pic_OLEDragDrop(const QMimeData* data);
    bool pic_DragDrop(QObject* source);
    bool Form_OLEDragDrop(const QMimeData* data);
    void pic_DblClick();
    void openeditor(bool fromClipboard, int startaction, bool foreground);
    void menucommand(const QString& parentKey, const QString& key);
    void picturemenu();

    // Header.
    QLineEdit* txtmember = nullptr;
    QPushButton* cmdNewNum = nullptr;
    QLineEdit* txtgiven = nullptr;
    QLineEdit* txtsurname = nullptr;
    QLineEdit* txtothernames = nullptr;
    DatePicker* ddob = nullptr;
    QLabel* lblage = nullptr;
    QComboBox* cmbfamily = nullptr;
    QPushButton* cmdeditfamilyname = nullptr;
    GridView* tlstfamily = nullptr;
    QCheckBox* chkactive = nullptr;
    QLabel* pic = nullptr;
    ImageBox dbpic;

    // Pages and what the frame itself touches on them.
    QTabBar* tabs = nullptr;
    QStackedWidget* panels = nullptr;
    QRadioButton* optMale = nullptr;
    QRadioButton* optFemale = nullptr;
    QComboBox* cmbdojang = nullptr;
    QComboBox* cmbcurdojang = nullptr;
    DatePicker* dissued = nullptr;
    QComboBox* cmbArt = nullptr;
    GridView* tlstOrders = nullptr;
    cDrag* orderdrag = nullptr;
    QWidget* scancodes = nullptr;
    ScanCodeList* scanlist = nullptr; // the devices' list, when they registered one

    // Personal.
    QComboBox* cmbtype = nullptr;
    QComboBox* cmbfoundout = nullptr;
    QComboBox* cmbsalutation = nullptr;
    QComboBox* cmbMarital = nullptr;
    QComboBox* cmboccupation = nullptr;
    QComboBox* cmbnationality = nullptr;
    QComboBox* cmbfee = nullptr;
    DatePicker* denroll = nullptr;
    IntroSlot* txtintro1desc = nullptr;
    IntroSlot* txtintro2desc = nullptr;
    QPushButton* cmdIntro1 = nullptr;
    QPushButton* cmdIntro2 = nullptr;
    // Contact.
    QLineEdit* txtstreet = nullptr;
    QComboBox* cmbsuburb = nullptr;
    QComboBox* cmbstates = nullptr;
    QComboBox* cmbcountry = nullptr;
    QLineEdit* txtpostcode = nullptr;
    QLineEdit* txthomephone = nullptr;
    QLineEdit* txtbusphone = nullptr;
    QLineEdit* txtmobphone = nullptr;
    QLineEdit* txtemail = nullptr;
    QLabel* callLabel[3] = {};
    DatePicker* callSched[3] = {};
    DatePicker* callMade[3] = {};
    // Grades.
    QComboBox* cmbyear = nullptr;
    GradesPage* gradesPage = nullptr;
    // Other.
    QLineEdit* txtMedical = nullptr;
    QLineEdit* txtpreviousexp = nullptr;
    QPlainTextEdit* txtNotes = nullptr;
    // Privileges.
    QCheckBox* chkcanlogin = nullptr;
    QLineEdit* txtuser = nullptr;
    QLineEdit* txtpass = nullptr;
    QLineEdit* txtconfirm = nullptr;
    QLabel* lblpasserror = nullptr;
    // Lessons.
    GridView* tlstlessons = nullptr;
    ResultsTab* m_results = nullptr;
    OrdersTab* m_orders = nullptr;
    SizesTab* m_sizes = nullptr;
    CustomFieldsTab* customtab = nullptr;

    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* cmdwrong = nullptr;

    QMenuBar* ctbmenu = nullptr;
    PopupMenu menubar;

    std::unique_ptr<Db::RowEditor> m_dbmember;
    QString m_k;
    QString m_kreq;
    QString m_startart;
    bool m_dirty = false;
    bool m_activated = false;
    // The refusal of the save that found the member deleted elsewhere; every later save is
    // refused with it. Empty while the member is there.
    QString m_goneRefusal;
    ctabinfo m_tabinfo;
    // A planned call follows the enrolment date (Automatic) until it is stored or set by hand
    // (Fixed); Updating while the window itself sets it.
    enum class CallMode
    {
        Automatic,
        Fixed,
        Updating
    };
    CallMode m_callMode[3] = {CallMode::Automatic, CallMode::Automatic, CallMode::Automatic};
    // The family the list shows, so that a change of neither key nor text lists it once.
    struct ShownFamily
    {
        QString key;
        QString text;
    };
    std::optional<ShownFamily> m_familyShown;
    FillOnFirstUse* m_familyItems = nullptr;
    FillOnFirstUse* m_suburbItems = nullptr;
    bool m_askingFamily = false;
    bool m_passwordStored = false;
    bool m_passwordEdited = false;
    QString m_helpTopic;
};
