/*
 * Asks for four texts and an update choice in a modal dialog and stores them as the first set-up
 * of an installation. initialised() opens it only while the member with the key NEWINSTALL exists.
 * Each box carries a "tag" of "0" (still to fill) or "1" (filled); the focus and change handlers
 * keep it current, and setOkState() derives the state of the OK button from it. OK runs save() in
 * one transaction and then sets m_result, which closeEvent() and initialised() read. Cancel and
 * Escape both end in closeEvent(), which asks before it gives up.
 */
#include "core/ui/dlgWizard1.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/SingleInstance.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/WindowKinds.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>

dlgWizard1::dlgWizard1(QWidget* parent) : QDialog(parent)
{
    WindowKinds::mark(this, WizardKind);
    setWindowTitle(QStringLiteral("Talvora Basic Setup Wizard"));
    setModal(true);

    auto* layout = new QGridLayout(this);
    auto addLabel = [&](const char* name, const QString& text, int row, int col, int span) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        layout->addWidget(label, row, col, 1, span);
        return label;
    };
    QFont bold = font();
    bold.setBold(true);
    addLabel("Label6", QStringLiteral("New Installation Detected..."), 0, 0, 2)->setFont(bold);
    addLabel("Label3",
             QStringLiteral("With new installations of Talvora, you need to supply some basic "
                            "information the first time you start up. This is not registration "
                            "information and is not transmitted anywhere, it is used to "
                            "initialiase some basic settings for your particular installation."),
             1, 0, 2);
    addLabel("Label5", QStringLiteral("Please enter the following information :"), 2, 0, 2);

    struct Box
    {
        const char* label;
        QString caption;
        QString placeholder;
        QString tip;
    };
    const Box boxes[] = {
        {"Label1", QStringLiteral("Organisation:"),
         QStringLiteral("<Enter your main organisation or company name>"),
         QStringLiteral("Enter your main organisation or company name")},
        {"Label2", QStringLiteral("Your First Name:"), QStringLiteral("<Enter your first name>"),
         QStringLiteral("Enter your first name")},
        {"Label4", QStringLiteral("Your Last Name:"), QStringLiteral("<Enter your last name>"),
         QStringLiteral("Enter your last name")},
        {"Label7", QStringLiteral("Training Venue:"),
         QStringLiteral("<Enter the name of one of your training venues>"),
         QStringLiteral("Enter the name of one of your training venues")},
    };
    // The index ties the parts together: box i sits in row 3 + i, and save() reads 0 as
    // organisation, 1 as first name, 2 as last name and 3 as venue. Reordering the boxes means
    // changing save() as well; a fifth box would also run into the check box in row 7.
    for (int i = 0; i < 4; ++i) {
        addLabel(boxes[i].label, boxes[i].caption, 3 + i, 0, 1);
        auto* box = new QLineEdit(boxes[i].placeholder, this);
        box->setObjectName(QStringLiteral("txt_%1").arg(i));
        box->setToolTip(boxes[i].tip);
        box->setProperty("tag", QStringLiteral("0"));
        setTextColour(box, greyText());
        box->installEventFilter(this);
        layout->addWidget(box, 3 + i, 1);
        m_txt << box;
        // Connected after the box received its placeholder, so that text does not count as typed.
        // No box may change its text until m_cmdOK exists, because txt_Change() reaches
        // setOkState(), which dereferences that pointer.
        connect(box, &QLineEdit::textChanged, this, [this, i] { txt_Change(i); });
    }
    m_chkUpdates = new QCheckBox(QStringLiteral("Automatically Check for Product Updates"), this);
    m_chkUpdates->setObjectName(QStringLiteral("chkUpdates"));
    m_chkUpdates->setChecked(true);
    layout->addWidget(m_chkUpdates, 7, 0, 1, 2);

    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    layout->addLayout(buttons, 8, 0, 1, 2);
    connect(m_cmdOK, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgWizard1::cmdOK_Click));
    connect(m_cmdCancel, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgWizard1::cmdCancel_Click));

    // Form_Load: the placeholders are what the boxes show at first.
    for (QLineEdit* box : m_txt)
        m_placeholders << box->text();
    // Setting the boxes above ran their change handler; the tags start at "0".
    for (QLineEdit* box : m_txt)
        box->setProperty("tag", QStringLiteral("0"));
    // Needs both the tags and m_cmdOK, so it comes after them. At this point the first box is the
    // one reported as missing.
    setOkState();
    setTabOrder(m_txt[0], m_txt[1]);
    setTabOrder(m_txt[1], m_txt[2]);
    setTabOrder(m_txt[2], m_txt[3]);
    setTabOrder(m_txt[3], m_cmdOK);
    setTabOrder(m_cmdOK, m_cmdCancel);
}

bool dlgWizard1::initialised()
{
    auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from members where k='NEWINSTALL'"));
    // Both ends at once means an empty result: there is no placeholder member, and the set-up was
    // done before.
    if (rs->eof() && rs->bof())
        return true;
    // The recordset is released before the dialog runs, since save() updates the very row it
    // found.
    rs.reset();
    dlgWizard1 dialog;
    // Once the wizard shows, it is the window a second start brings forward.
    QTimer::singleShot(0, &dialog, &mMain::acceptHandovers);
    dialog.exec();
    // This is the class's own result(), which hides QDialog::result() and returns m_result, not a
    // dialog code.
    return dialog.result();
}

void dlgWizard1::setTextColour(QLineEdit* box, const QColor& colour)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, colour);
    box->setPalette(palette);
}

// Finds the first box whose tag is "0" and passes its tool tip, with a full stop, as the reason
// why OK is not available. With box 0 filled and boxes 1 and 3 empty, the text is "Enter your
// first name."; with all four filled it stays empty.
void dlgWizard1::setOkState()
{
    // The first box still to be filled says what it wants.
    QString wanted;
    for (QLineEdit* box : m_txt) {
        if (wanted.isEmpty() && box->property("tag").toString() == QStringLiteral("0"))
            wanted = box->toolTip() + QLatin1Char('.');
    }
    Routines::allowCommand(*m_cmdOK, wanted);
}

// The tag, not the text, decides whether the content is a placeholder to clear or an entry to
// select. Clearing runs txt_Change(), which leaves the tag at "0".
void dlgWizard1::txt_GotFocus(int index)
{
    QLineEdit* box = m_txt[index];
    setTextColour(box, Qt::black);
    if (box->property("tag").toString() == QStringLiteral("0"))
        box->clear();
    else
        box->selectAll();
}

// Runs on changes made by code as well as by typing, and cannot tell a placeholder from an entry:
// any text that is not blank gives "1". Spaces alone count as empty.
void dlgWizard1::txt_Change(int index)
{
    QLineEdit* box = m_txt[index];
    box->setProperty("tag",
                     box->text().trimmed().isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
    setOkState();
}

void dlgWizard1::txt_LostFocus(int index)
{
    QLineEdit* box = m_txt[index];
    if (box->text().trimmed().isEmpty()) {
        setTextColour(box, greyText());
        box->setText(m_placeholders.value(index));
        // Has to follow setText(): that call runs txt_Change(), which sees the placeholder as text
        // and sets the tag to "1". Without this line an empty box would pass as filled and its
        // placeholder could be saved.
        box->setProperty("tag", QStringLiteral("0"));
    } else {
        setTextColour(box, Qt::black);
        box->setProperty("tag", QStringLiteral("1"));
    }
    // Run again because the call made from within txt_Change() may have seen the placeholder as an
    // entry.
    setOkState();
}

// Other watched objects give a null cast, which is not in the list, so the index is -1. The
// handlers run before the box gets the event, and the event is passed on so that the box still
// handles its focus.
bool dlgWizard1::eventFilter(QObject* watched, QEvent* event)
{
    const int index = m_txt.indexOf(qobject_cast<QLineEdit*>(watched));
    if (index >= 0) {
        if (event->type() == QEvent::FocusIn)
            txt_GotFocus(index);
        else if (event->type() == QEvent::FocusOut)
            txt_LostFocus(index);
    }
    return QDialog::eventFilter(watched, event);
}

bool dlgWizard1::save()
{
    // All of it or nothing: a half-done set-up would run the wizard again on the next start
    // and leave a stray family and location behind.
    Db::Connection& conn = DBCalls::gConn();
    const QString site = DBCalls::gDB();
    // The first member's key is the site followed by ".1": a site "AB" gives "AB.1". The same key
    // is used below for the member row, the Instructor setting and the instructor display row.
    const QString memberKey = site + QStringLiteral(".1");
    try {
        Db::Transaction tx(conn);
        // The family and the venue are inserted first because the member row stores their keys.
        // The family takes its name from the last-name box.
        const QString familyKey =
            DBCalls::insertkeyed(QStringLiteral("insert into family (db, fname) values (?, ?)"),
                                 {site, m_txt[2]->text()}, QStringLiteral("[family]"), true);
        // The school trains there from the first day, so the venue is active: an inactive one
        // would be hidden from the venue list of a new school.
        const QString locationKey = DBCalls::insertkeyed(
            QStringLiteral("insert into dojangs (db, dojang, active) values (?, ?, 1)"),
            {site, m_txt[3]->text()}, QStringLiteral("[dojangs]"), true);
        // An empty key counts as a failure, so the member is never linked to a family or venue
        // that was not stored. The throw leaves the block before the commit.
        if (familyKey.isEmpty() || locationKey.isEmpty())
            throw Db::DbError(QStringLiteral("The family or the training venue was not stored."));
        // Overwriting k removes the NEWINSTALL marker, so after the commit initialised() no longer
        // opens the wizard.
        const qint64 changed = conn.execute(
            QStringLiteral("update members set db=?, k=?, [given names]=?, surname=?, family=?, "
                           "dojang=?,created=now(),updated=now()  where k='NEWINSTALL'"),
            {site, memberKey, m_txt[1]->text(), m_txt[2]->text(), familyKey, locationKey});
        // Exactly one row must change: 0 would mean that the placeholder is gone, and more than
        // one that several members now share a key.
        if (changed != 1)
            throw Db::DbError(QStringLiteral("The first member was not stored."));
        DBCalls::setsysvar(QStringLiteral("Instructor"), memberKey);
        DBCalls::setsysvar(QStringLiteral("Organisation"), m_txt[0]->text());
        DBCalls::setsysvar(QStringLiteral("Check for Updates"),
                           m_chkUpdates->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        // No columns are named, so the values depend on the table having exactly two, the member
        // first and the location second.
        conn.execute(QStringLiteral("Insert into [Instructor Display] values(?,?)"),
                     {memberKey, locationKey});
        tx.commit();
    } catch (const talvora::Error& e) {
        qCWarning(lcStartup).noquote() << "the first-run set-up failed:" << e.message();
        Dialogs::inform(QStringLiteral("Talvora Basic Setup Wizard"),
                        QStringLiteral("The set-up could not be saved, and nothing was stored:\n") +
                            e.message(),
                        Dialogs::Icon::Critical);
        return false;
    }
    // The setting in memory follows only after the commit, so a failed save leaves it as it was.
    DBCalls::settings().gCheckUpdates = m_chkUpdates->isChecked();
    return true;
}

// A failed save leaves the dialog open with its entries, ready for another try. m_result is set
// before accept() because closeEvent() asks about leaving the program while it is false.
void dlgWizard1::cmdOK_Click()
{
    if (!save())
        return;
    m_result = true;
    accept();
}

void dlgWizard1::cmdCancel_Click()
{
    close();
}

void dlgWizard1::reject()
{
    // Escape and Cancel ask first, as closing does.
    close();
}

void dlgWizard1::closeEvent(QCloseEvent* event)
{
    // Nobody is there to answer when the session ends: the wizard goes, and the program with it.
    if (!m_result && !Routines::unattended()) {
        const Dialogs::Button answer = Dialogs::ask(
            {QStringLiteral("Exit Talvora?"),
             QStringLiteral("This information must be entered before you can continue. If you "
                            "cancel this dialog, you will exit the program. Do you wish to Exit "
                            "Talvora?"),
             Dialogs::Icon::Question, Dialogs::Yes | Dialogs::No, Dialogs::Yes});
        // Only No keeps the wizard open; any other answer goes on to close it.
        if (answer == Dialogs::No) {
            event->ignore();
            return;
        }
    }
    // The base closeEvent() is not used: it would call reject(), which closes again here.
    // Accepting the event and calling done() directly ends exec(). After a confirmed exit m_result
    // is still false, so initialised() returns false.
    event->accept();
    QDialog::done(m_result ? QDialog::Accepted : QDialog::Rejected);
}
