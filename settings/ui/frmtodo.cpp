/*
 * Keeps a task list with one set of entry boxes below it, for a new task or the selected one.
 * Selecting a row loads its record into m_loaded and the boxes, and Save then updates that record;
 * with m_key empty, Save inserts instead. resetEntry() is the resting state and beginEdit() the
 * editing state, told apart by whether the notes box is enabled. Ticks and deletions are written
 * straight from the list. m_filling is raised while code changes rows, so that the list's signals
 * are not taken for the user's actions.
 */
#include "settings/ui/frmtodo.h"

#include "core/DBCalls.h"
#include "core/ui/DateBoxes.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/WindowKinds.h"
#include "lists/IconTheme.h"
#include "lists/mLocale.h"
#include "lists/ui/mLocaleControls.h"
#include "platform/base/Clock.h"
#include "platform/base/LogCategories.h"
#include "platform/base/Twips.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "settings/TodoRecord.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kPrompt = QStringLiteral("Click Here to Add a New Task");
const QString kNotesPrompt = QStringLiteral("NOTES:");
const QString kTaskWords = QStringLiteral("task");
// Icon numbers run from 1 to 4 and this array from 0, so icon 1 is "clock" and 4 is "toolbox". The
// same order serves the pictures under the list.
const char* const kTodoIcons[] = {"clock", "envelope", "money", "toolbox"};
// The four roles are kept on column 0 of a row and hold what its columns do not show in usable
// form.
constexpr int kTodoKeyRole = Qt::UserRole;
constexpr int kTodoDueRole = Qt::UserRole + 1;
constexpr int kTodoNotesRole = Qt::UserRole + 2;
constexpr int kTodoIconRole = Qt::UserRole + 3;
// Stands for "no due date" in the rows and in the database. The date box shows it as blank.
const QDate kZeroDate(1899, 12, 30);

// Changes only the text colour in a copy of the box's palette, so its other colours stay.
void setTodoTextColour(QWidget* box, const QColor& colour)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, colour);
    box->setPalette(palette);
}

// A task found gone elsewhere, told by its text as the list shows it.
Db::RecordGoneError taskGone(const QTreeWidgetItem& item, const Db::RecordGoneError& gone)
{
    // Reads the row for its key and subject, so it must be called while the item still exists.
    return Db::RecordGoneError(
        Db::recordGoneMessage(Db::EditedRecord{QStringLiteral("todo"), QStringLiteral("k"),
                                               item.data(0, kTodoKeyRole), kTaskWords,
                                               item.text(frmtodo::SubjectColumn)}),
        0, gone.sql());
}

} // namespace

frmtodo::frmtodo(QWidget* parent) : QWidget(parent, Qt::Window)
{
    WindowKinds::mark(this, TodoKind);
    // The window deletes itself when closed, so it has to be created with new, and a pointer to it
    // is no longer valid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Todo List"));
    lblTitle = new QLabel(QStringLiteral("Task List"), this);
    lblTitle->setFont(QFont(QStringLiteral("Verdana"), 10, QFont::Bold));
    ctList1 = new QTreeWidget(this);
    ctList1->setObjectName(QStringLiteral("ctList1"));
    ctList1->setColumnCount(4);
    ctList1->setHeaderLabels(
        {QString(), QString(), QStringLiteral("Subject"), QStringLiteral("Due Date")});
    ctList1->setRootIsDecorated(false);
    ctList1->setUniformRowHeights(false); // a long subject wraps onto more lines
    ctList1->setWordWrap(true);
    ctList1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the columns are fitted
    // The fixed columns take 40 + 20 + 170 = 230 pixels, the number eventFilter() subtracts from
    // the viewport's width for the subject. A viewport of 560 leaves it 330. Change a width here
    // and that number must change too.
    ctList1->setColumnWidth(0, 40);
    ctList1->setColumnWidth(IconColumn, 20);
    ctList1->setColumnWidth(SubjectColumn, 290);
    ctList1->setColumnWidth(DueColumn, 170);
    ctList1->header()->setStretchLastSection(false);
    // Two filters are needed: keys and focus arrive at the list itself, while the resize that
    // matters is that of its viewport.
    ctList1->installEventFilter(this);
    ctList1->viewport()->installEventFilter(this);

    txtNewTask = new QLineEdit(this);
    txtNewTask->setObjectName(QStringLiteral("txtNewTask"));
    txtNewTask->installEventFilter(this);
    // A task may have no due date: the box is blank, and the zero date is stored.
    ctDropDateNewTask = new DateBox(this);
    ctDropDateNewTask->setObjectName(QStringLiteral("ctDropDateNewTask"));
    ctDropDateNewTask->setAccessibleName(QStringLiteral("Due Date"));
    ctDropDateNewTask->setBlankAllowed(true);
    chkNewTask = new QCheckBox(this);
    chkNewTask->setObjectName(QStringLiteral("chkNewTask"));
    txtNotes = new QLineEdit(this);
    txtNotes->setObjectName(QStringLiteral("txtNotes"));
    cmdSave = new QPushButton(QStringLiteral("Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* icons = new QHBoxLayout;
    for (int n = 0; n < 4; ++n) {
        QLabel*& picture = pictures[size_t(n)];
        picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("Picture%1").arg(n + 1));
        picture->setPixmap(IconTheme::pixmap(QLatin1String(kTodoIcons[n]), 16));
        picture->setFixedSize(20, 20);
        picture->setAlignment(Qt::AlignCenter);
        picture->installEventFilter(this);
        icons->addWidget(picture);
    }

    auto* taskRow = new QHBoxLayout;
    taskRow->addWidget(chkNewTask);
    taskRow->addWidget(txtNewTask, 1);
    taskRow->addWidget(ctDropDateNewTask);
    auto* notesRow = new QHBoxLayout;
    notesRow->addLayout(icons);
    notesRow->addWidget(txtNotes, 1);
    notesRow->addWidget(cmdSave);
    notesRow->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(ctList1, 1);
    layout->addLayout(taskRow);
    layout->addLayout(notesRow);
    resize(Twips::toPixels(8400), Twips::toPixels(5400));

    m_limit.setupKind(this);
    mLocale::applyDateLocale(ctDropDateNewTask);
    selectpic(1);

    // textEdited comes from typing only, so setText() with the prompt or a stored subject does not
    // run subjectChanged().
    connect(txtNewTask, &QLineEdit::textEdited, this, &frmtodo::subjectChanged);
    connect(cmdSave, &QPushButton::clicked, this,
            EventGuard::guarded(this, &frmtodo::cmdSave_Click));
    connect(cmdCancel, &QPushButton::clicked, this, &frmtodo::cmdCancel_Click);
    // Adding and deleting rows can move the current row too. Without the m_filling test that would
    // load a task into the boxes unasked.
    connect(ctList1, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_filling)
            EventGuard::run([&] { selectRow(); });
    });
    // The tick box sits in the subject column, so changes in the other columns are passed over.
    connect(ctList1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (!m_filling && column == SubjectColumn)
            EventGuard::run([&] { rowTicked(item); });
    });
    resetEntry();
    todoload();
}

frmtodo::~frmtodo()
{
    m_limit.unSet();
}

// A task counts as overdue on its due day already. With today 10 March the limit is 11 March, so
// one due on the 10th is overdue and one due on the 11th is not. A completed task is not overdue.
bool frmtodo::isOverdue(const QDate& due, bool completed)
{
    return !completed && due < Clock::today().addDays(1);
}

// Reads the tasks that are neither deleted nor completed. One ticked in the window stays in the
// list until the next load.
void frmtodo::todoload()
{
    m_filling = true;
    ctList1->clear();
    const auto rows = DBCalls::gConn().openRecordset(QStringLiteral(
        "select * from todo where deleted is null and completed is null order by due"));
    for (; !rows->eof(); rows->moveNext()) {
        // A task stored without an icon gets the first one.
        const int icon =
            int(rows->isNull(QStringLiteral("icon")) ? 1 : rows->longValue(QStringLiteral("icon")));
        addRow({rows->textOr(QStringLiteral("k"), {}), rows->textOr(QStringLiteral("subject"), {}),
                rows->dateValue(QStringLiteral("due")).date(),
                rows->textOr(QStringLiteral("notes"), {}), icon, false});
    }
    // Lowered before the first row is made current, so that the signal reaches selectRow() and the
    // boxes are filled.
    m_filling = false;
    if (QTreeWidgetItem* first = ctList1->topLevelItem(0))
        ctList1->setCurrentItem(first);
}

// Both callers raise m_filling first, because the item joins the list and gets its flags before
// showRow() raises it. The row goes to the end, whatever its due date.
void frmtodo::addRow(const Task& task)
{
    auto* item = new QTreeWidgetItem(ctList1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    showRow(item, task);
}

void frmtodo::showRow(QTreeWidgetItem* item, const Task& task)
{
    const bool filling = m_filling;
    m_filling = true;
    item->setText(SubjectColumn, task.subject);
    item->setText(DueColumn, QLocale().toString(task.due, QStringLiteral("dddd MMM dd, yyyy")));
    item->setData(0, kTodoKeyRole, task.key);
    item->setData(0, kTodoDueRole, task.due);
    item->setData(0, kTodoNotesRole, task.notes);
    item->setData(0, kTodoIconRole, task.icon);
    item->setCheckState(SubjectColumn, task.completed ? Qt::Checked : Qt::Unchecked);
    // Only the picture is limited: 0 shows icon 1 and 9 shows icon 4, while the row's data keeps
    // the number as stored.
    const int icon = std::clamp(task.icon, 1, 4);
    item->setIcon(IconColumn, IconTheme::icon(QLatin1String(kTodoIcons[icon - 1])));
    showOverdue(item);
    m_filling = filling;
}

// Works from the row's own due date and tick. An empty brush gives the cells back their normal
// colour.
void frmtodo::showOverdue(QTreeWidgetItem* item)
{
    const bool overdue = isOverdue(item->data(0, kTodoDueRole).toDate(),
                                   item->checkState(SubjectColumn) == Qt::Checked);
    for (int column = 0; column < ctList1->columnCount(); ++column)
        item->setForeground(column, overdue ? QBrush(Qt::red) : QBrush());
}

// The box has already changed when this runs, so its state is what must be written. Any failure is
// thrown on to the caller's EventGuard after the row has been dealt with.
void frmtodo::rowTicked(QTreeWidgetItem* item)
{
    const bool ticked = item->checkState(SubjectColumn) == Qt::Checked;
    try {
        // The time of completion is the database's, through now(), and unticking clears it.
        Db::updateRecord(DBCalls::gConn(),
                         ticked ? QStringLiteral("update todo set completed=now() where k=?")
                                : QStringLiteral("update todo set completed=null where k=?"),
                         {item->data(0, kTodoKeyRole).toString()}, kTaskWords);
    } catch (const Db::RecordGoneError& gone) {
        // Deleted elsewhere: the row goes once the list is done with the tick.
        QMetaObject::invokeMethod(
            this, [this, key = item->data(0, kTodoKeyRole).toString()] { removeTask(key); },
            Qt::QueuedConnection);
        // The row is still there at this point, as its removal is only queued. The queued call
        // carries the key and not the item, which might be gone by then.
        throw taskGone(*item, gone);
    } catch (...) {
        // The box shows what is stored.
        m_filling = true;
        // Setting the tick back is itself a change of the item, and without m_filling it would be
        // written as another tick.
        item->setCheckState(SubjectColumn, ticked ? Qt::Unchecked : Qt::Checked);
        m_filling = false;
        throw;
    }
    showOverdue(item);
    ctList1->setCurrentItem(item);
    // Called directly because setCurrentItem() signals nothing when the row is current already.
    // m_loaded would then still hold the task from before the tick.
    selectRow();
}

// A record without a valid due date gets the zero date, the form in which rows carry it.
frmtodo::Task frmtodo::storedTask(const QString& key, const Db::LoadedRecord& loaded)
{
    const TodoRecord::Task stored = TodoRecord::task(loaded);
    return {key,          stored.subject, stored.due.isValid() ? stored.due : kZeroDate,
            stored.notes, stored.icon,    stored.completed};
}

// Makes the current row the task being edited. If its record is no longer stored, the boxes are
// filled from what the row holds.
void frmtodo::selectRow()
{
    QTreeWidgetItem* item = ctList1->currentItem();
    if (!item)
        return;
    m_key = item->data(0, kTodoKeyRole).toString();
    // The boxes show the task as stored now, and its save writes what differs from that.
    m_loaded = TodoRecord::load(m_key);
    if (m_loaded.isStored())
        showRow(item, storedTask(m_key, m_loaded));
    // Turns the zero date back into a blank box, the reverse of what storedTask() does.
    const QDate due = item->data(0, kTodoDueRole).toDate();
    ctDropDateNewTask->setDate(due == kZeroDate ? QDate() : due);
    txtNotes->setText(item->data(0, kTodoNotesRole).toString());
    txtNewTask->setText(item->text(SubjectColumn));
    chkNewTask->setChecked(item->checkState(SubjectColumn) == Qt::Checked);
    selectpic(std::clamp(item->data(0, kTodoIconRole).toInt(), 1, 4));
    // Comes last, since it decides on Save by the text now in the task box.
    beginEdit();
}

// The controls are enabled before the focus is set. The focus event asks editing(), and with the
// notes box still disabled it would start a new task and clear what selectRow() has just filled
// in.
void frmtodo::beginEdit()
{
    setTodoTextColour(txtNewTask, palette().color(QPalette::Text));
    for (QWidget* control :
         {static_cast<QWidget*>(chkNewTask), static_cast<QWidget*>(txtNotes),
          static_cast<QWidget*>(cmdCancel), static_cast<QWidget*>(ctDropDateNewTask)})
        control->setEnabled(true);
    allowSave();
    txtNewTask->setFocus();
}

// A subject of blanks alone counts as empty, the same test cmdSave_Click() makes.
void frmtodo::allowSave()
{
    Routines::allowCommand(*cmdSave, txtNewTask->text().trimmed().isEmpty()
                                         ? QStringLiteral("Type the task in the task box.")
                                         : QString());
}

// The notes box doubles as the flag: beginEdit() enables it and resetEntry() disables it. Enabling
// it elsewhere would keep a click in the task box from starting a new task.
bool frmtodo::editing() const
{
    return txtNotes->isEnabled();
}

// Clearing m_key is what makes Save insert a record. The due date starts as today, and the icon
// stays as last picked.
void frmtodo::startNewTask()
{
    txtNewTask->clear();
    txtNotes->clear();
    chkNewTask->setChecked(false);
    ctDropDateNewTask->setDate(Clock::today());
    m_key.clear();
    beginEdit();
}

void frmtodo::subjectChanged()
{
    allowSave();
    cmdCancel->setEnabled(true);
}

// Puts the prompts back and forgets the task. m_loaded may keep its old record, because it is used
// only while m_key is set.
void frmtodo::resetEntry()
{
    txtNewTask->setText(kPrompt);
    setTodoTextColour(txtNewTask, QColor(0xC0, 0xC0, 0xC0));
    txtNotes->setText(kNotesPrompt);
    txtNotes->setEnabled(false);
    for (QWidget* control : {static_cast<QWidget*>(cmdCancel), static_cast<QWidget*>(chkNewTask)})
        control->setEnabled(false);
    Routines::allowCommand(*cmdSave, QStringLiteral("Click the task box below the list to add "
                                                    "a task."));
    chkNewTask->setChecked(false);
    ctDropDateNewTask->setDate(QDate());
    ctDropDateNewTask->setEnabled(false);
    m_key.clear();
}

void frmtodo::cmdCancel_Click()
{
    resetEntry();
}

// Takes 1 to 4 and frames that picture alone. The number is kept for the save.
void frmtodo::selectpic(int icon)
{
    m_icon = icon;
    for (int n = 0; n < 4; ++n)
        pictures[size_t(n)]->setFrameShape(n + 1 == icon ? QFrame::Box : QFrame::NoFrame);
}

// Updates the task in m_key or, if that is empty, inserts a new one. The subject is trimmed for
// the test only and stored as typed.
void frmtodo::cmdSave_Click()
{
    const QString subject = txtNewTask->text();
    if (subject.trimmed().isEmpty() || !DateBoxes::takenOrSay(*this))
        return;
    const QDate due = ctDropDateNewTask->isBlank() ? kZeroDate : ctDropDateNewTask->date();
    const QString notes = txtNotes->text();
    // Empty notes go into a new record as null, not as an empty string.
    const QVariant storedNotes = notes.isEmpty() ? QVariant() : QVariant(notes);
    const bool completed = chkNewTask->isChecked();
    Db::Connection& conn = DBCalls::gConn();
    const Task task{m_key, subject, due, notes, m_icon, completed};
    if (!m_key.isEmpty()) {
        // The row may be missing, for the list can have been loaded again without this task. The
        // save goes ahead all the same.
        QTreeWidgetItem* item = nullptr;
        for (int n = 0; n < ctList1->topLevelItemCount() && !item; ++n) {
            if (ctList1->topLevelItem(n)->data(0, kTodoKeyRole).toString() == m_key)
                item = ctList1->topLevelItem(n);
        }
        try {
            TodoRecord::save(m_loaded,
                             {subject, due == kZeroDate ? QDate() : due, notes, m_icon, completed});
        } catch (const Db::RecordChangedError&) {
            // Loads the current row again, so the boxes show what is stored and the next save
            // compares with that. What was typed is replaced.
            if (item)
                selectRow();
            throw;
        } catch (const Db::RecordGoneError&) {
            // removeRow() also resets the boxes, so the reset is called by itself only when there
            // is no row.
            if (item)
                removeRow(item);
            else
                resetEntry();
            throw;
        }
        // Saved is saved: a failure to read the task again is only logged.
        if (item)
            EventGuard::runLogged(lcUi(), QStringLiteral("reading the saved task again"), [&] {
                showRow(item, storedTask(m_key, TodoRecord::load(m_key)));
            });
    } else {
        // The insert and the completion mark belong together: if the second statement fails, no
        // half-saved task remains.
        Db::Transaction tx(conn);
        const QString key = DBCalls::insertkeyed(
            QStringLiteral("insert into todo (db, due, subject, notes, icon) "
                           "values (?,dateserial(?,?,?),?,?,?)"),
            {DBCalls::gDB(), due.year(), due.month(), due.day(), subject, storedNotes, m_icon},
            QStringLiteral("todo"), false);
        // Without a key there is nothing to show: the function leaves before the commit, with the
        // entry as typed.
        if (key.isEmpty())
            return;
        if (completed)
            Db::updateRecord(conn, QStringLiteral("update todo set completed=now() where k=?"),
                             {key}, kTaskWords);
        tx.commit();
        Task added = task;
        added.key = key;
        // Keeps the new row from being selected and loaded into the boxes while it is added.
        m_filling = true;
        addRow(added);
        m_filling = false;
    }
    resetEntry();
}

void frmtodo::deleteCurrent()
{
    QTreeWidgetItem* item = ctList1->currentItem();
    // Losing the focus clears the selection but not the current row, so a row that is no longer
    // highlighted is not deleted.
    if (!item || !item->isSelected())
        return;
    try {
        Db::updateRecord(DBCalls::gConn(),
                         QStringLiteral("update todo set deleted=now() where k=?"),
                         {item->data(0, kTodoKeyRole).toString()}, kTaskWords);
    } catch (const Db::RecordGoneError& gone) {
        // The error is built before the row goes, as it takes the subject from it.
        const Db::RecordGoneError named = taskGone(*item, gone);
        removeRow(item);
        throw named;
    }
    removeRow(item);
}

// Runs from the event loop after a tick on a vanished task. It looks the row up by key and does
// nothing if there is none.
void frmtodo::removeTask(const QString& key)
{
    for (int n = 0; n < ctList1->topLevelItemCount(); ++n) {
        QTreeWidgetItem* item = ctList1->topLevelItem(n);
        if (item->data(0, kTodoKeyRole).toString() != key)
            continue;
        if (key == m_key) {
            removeRow(item);
        } else {
            // Another task's entry stays as typed.
            m_filling = true;
            delete item;
            m_filling = false;
        }
        return;
    }
}

// Deleting the item takes it out of the list, which may make another row current; m_filling keeps
// that row from being loaded. The caller must not use the item afterwards.
void frmtodo::removeRow(QTreeWidgetItem* item)
{
    m_filling = true;
    delete item;
    m_filling = false;
    resetEntry();
}

// Only Delete and Backspace in the list are swallowed. The other events go on to their widgets
// after the work here.
bool frmtodo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ctList1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            EventGuard::run([&] { deleteCurrent(); });
            return true;
        }
    } else if (watched == ctList1->viewport() && event->type() == QEvent::Resize) {
        // The subject takes what the other three columns leave.
        ctList1->setColumnWidth(
            SubjectColumn, std::max(40, static_cast<QResizeEvent*>(event)->size().width() - 230));
    } else if (watched == ctList1 && event->type() == QEvent::FocusOut) {
        ctList1->clearSelection();
    } else if (watched == txtNewTask && event->type() == QEvent::FocusIn && !editing()) {
        // Reached only from the resting state, so coming back to the box in the middle of an edit
        // keeps the text.
        startNewTask();
    } else if (event->type() == QEvent::MouseButtonPress) {
        for (int n = 0; n < 4; ++n) {
            if (watched == pictures[size_t(n)])
                selectpic(n + 1);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Holds the window to a least size. Calling resize() brings another resize event, which ends the
// matter because both sides then reach the minimum.
void frmtodo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize least(Twips::toPixels(4000), Twips::toPixels(3000));
    if (width() < least.width() || height() < least.height())
        resize(width() < least.width() ? least.width() : width(),
               height() < least.height() ? least.height() : height());
}
