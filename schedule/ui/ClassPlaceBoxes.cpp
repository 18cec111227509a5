/*
 * Keeps four dependent combo boxes and two colour pickers in step with the database. A change of
 * venue or style rewrites the query of the lists held by DataLinks and refills the boxes from
 * them; later reloads run whatever query was set last. A box counts as chosen when listKey finds a
 * key for its text, and that key drives the queries, the colours and the completeness check.
 * Unlisted text leads to a question and then to the location editor, after which the lists are
 * read again. m_editing is set while that editor is open, so that the focus leaving a box does not
 * ask a second time.
 */
#include "schedule/ui/ClassPlaceBoxes.h"

#include "core/DataLinks.h"
#include "core/Dialogs.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/cComboHelp.h"
#include "platform/base/LogCategories.h"
#include "platform/pickers/ui/ColourPicker.h"
#include "schedule/ClassTimeStore.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

template <class T> T* placeNamed(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

ClassPlaceBoxes::ClassPlaceBoxes(QWidget* frame, QWidget* editor)
    : QObject(editor), m_editor(editor)
{
    // The widgets belong to the frame, while this object and its combo helpers belong to the
    // editor.
    cmbloc = combo(frame, "cmbloc", true);
    cmdeditloc = placeNamed(new QPushButton(QStringLiteral("Edit Venue..."), frame), "cmdeditloc");
    cmbArt = combo(frame, "cmbArt", false);
    Label1 = placeNamed(new QLabel(QStringLiteral("Class:"), frame), "Label1");
    cmbname = combo(frame, "cmbname", true);
    clrclass = placeNamed(new ColourPicker(frame), "clrclass");
    Label5 = placeNamed(new QLabel(QStringLiteral("Room:"), frame), "Label5");
    cmbroom = combo(frame, "cmbroom", true);
    clrroom = placeNamed(new ColourPicker(frame), "clrroom");
    m_locHelp = new cComboHelp(this);
    m_locHelp->setCombo(cmbloc);
    m_nameHelp = new cComboHelp(this);
    m_nameHelp->setCombo(cmbname);
    m_roomHelp = new cComboHelp(this);
    m_roomHelp->setCombo(cmbroom);
    // Comes last, since it connects every box and helper made above.
    wire();
}

void ClassPlaceBoxes::wire()
{
    const auto guarded = [](auto work) { return [work] { EventGuard::run(lcSchedule(), work); }; };
    // restyled goes out after the refill, so the editor's check sees the classes of the new style
    // and not those of the old one.
    connect(cmbArt, &QComboBox::currentIndexChanged, this, guarded([this] {
                emit edited();
                refillByVenueAndStyle(false);
                emit restyled();
            }));
    connect(cmbloc, &QComboBox::currentIndexChanged, this, guarded([this] {
                emit edited();
                // Editing needs both a venue that exists in the list and a location editor
                // registered with the program.
                cmdeditloc->setEnabled(ComboItems::inList(cmbloc) &&
                                       WindowFactory::has(DojangKind));
                refillByVenueAndStyle(true);
            }));
    connect(cmbname, &QComboBox::currentIndexChanged, this, guarded([this] {
                // The colour is loaded before the signals, so a listener calling colourEdit gets
                // the colour of the new class.
                loadColour(clrclass, false);
                emit edited();
                emit renamed();
            }));
    connect(cmbroom, &QComboBox::currentIndexChanged, this, guarded([this] {
                loadColour(clrroom, true);
                emit edited();
                emit renamed();
                markUnknownNames();
            }));
    // Typing a name is a change too: the label and OK follow what is typed.
    for (QComboBox* combo : {cmbloc, cmbname, cmbroom})
        connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                guarded([this] { emit edited(); }));
    connect(m_locHelp, &cComboHelp::lostFocus, this, guarded([this] { askUnmatched(cmbloc); }));
    connect(m_nameHelp, &cComboHelp::lostFocus, this, guarded([this] { askUnmatched(cmbname); }));
    connect(m_roomHelp, &cComboHelp::lostFocus, this, guarded([this] { askUnmatched(cmbroom); }));
    // Entering an unlisted name asks the same question as leaving the box. The copy named box is
    // there because a structured binding cannot be captured directly before C++20.
    for (auto [help, box] : {std::pair{m_locHelp, cmbloc}, std::pair{m_nameHelp, cmbname},
                             std::pair{m_roomHelp, cmbroom}})
        connect(help, &cComboHelp::enteredUnlisted, this,
                guarded([this, box = box] { askUnmatched(box); }));
    connect(clrroom, &ColourPicker::colourChanged, this, guarded([this] { emit edited(); }));
    connect(cmdeditloc, &QPushButton::clicked, this, guarded([this] { editVenue(); }));
}

QComboBox* ClassPlaceBoxes::combo(QWidget* parent, const char* name, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QString ClassPlaceBoxes::listKey(const QComboBox* combo)
{
    // Typing in an editable combo can leave its index on the item chosen before. With "Room 1"
    // chosen and "Room 12" typed over it, the index still points to "Room 1"; comparing the texts
    // keeps that wrong key from being used. Case is ignored, so "room 1" keeps the key.
    const int index = combo->currentIndex();
    if (index < 0 || combo->itemText(index).compare(combo->currentText(), Qt::CaseInsensitive) != 0)
        return {};
    return ComboItems::key(combo, index);
}

ClassTimeFields::Choice ClassPlaceBoxes::choiceOf(const QComboBox* combo)
{
    return {ComboItems::text(combo), listKey(combo), ComboItems::inList(combo)};
}

bool ClassPlaceBoxes::reload(QComboBox* combo)
{
    // Venues come from one list, classes and rooms from their own; any other combo gets no list
    // and is left untouched.
    cComboData* list = combo == cmbloc    ? &DataLinks::gDojangsNoZero()
                       : combo == cmbname ? &DataLinks::gClasses()
                       : combo == cmbroom ? &DataLinks::gRooms()
                                          : nullptr;
    if (!list)
        return false;
    // Runs the query the list has at present, so classes and rooms stay limited to the venue and
    // style last set on it.
    list->Requery();
    DataLinks::fillcombo(combo, list->Recordset(), false);
    return true;
}

void ClassPlaceBoxes::reloadAll()
{
    for (QComboBox* combo : {cmbloc, cmbname, cmbroom})
        reload(combo);
}

void ClassPlaceBoxes::refillByVenueAndStyle(bool rooms)
{
    const QString venue = listKey(cmbloc);
    // Rooms depend on the venue alone, so a change of style passes false and leaves the chosen
    // room in place.
    if (rooms) {
        cComboData& list = DataLinks::gRooms();
        list.setRecordsource(
            QStringLiteral("select k, room from rooms where dojang=? group by room,k"), {venue});
        list.Requery();
        DataLinks::fillcombo(cmbroom, list.Recordset(), false);
    }
    // Classes depend on venue and style together and are therefore refilled in both cases.
    cComboData& classes = DataLinks::gClasses();
    classes.setRecordsource(QStringLiteral("select k, Description from Classes where dojang=? "
                                           "and art=? group by Description,k"),
                            {venue, ComboItems::currentKey(cmbArt)});
    classes.Requery();
    DataLinks::fillcombo(cmbname, classes.Recordset(), false);
}

bool ClassPlaceBoxes::complete() const
{
    // Class and room need a key as well as a listed name, while the venue is tested by name only.
    return !listKey(cmbroom).isEmpty() && !listKey(cmbname).isEmpty() &&
           ComboItems::inList(cmbroom) && ComboItems::inList(cmbname) && ComboItems::inList(cmbloc);
}

void ClassPlaceBoxes::markUnknownNames()
{
    for (QComboBox* combo : {cmbname, cmbroom}) {
        // Looks for a name that is in the list although the index points elsewhere: with "Hall A"
        // chosen and "hall b" typed over it, listKey is empty but the list holds "Hall B".
        // Selecting that item gives the box its key, so the label is not marked red without cause.
        if (!listKey(combo).isEmpty() || !ComboItems::inList(combo))
            continue;
        const QSignalBlocker quiet(combo); // choosing the typed name is no change of its own
        combo->setCurrentIndex(combo->findText(combo->currentText(), Qt::MatchFixedString));
    }
    // Runs after the loop above, so a name just matched already counts as known.
    const auto mark = [](QLabel* label, QComboBox* combo) {
        const bool known = !listKey(combo).isEmpty() && ComboItems::inList(combo);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, known ? Qt::black : Qt::red);
        label->setPalette(palette);
    };
    mark(Label1, cmbname);
    mark(Label5, cmbroom);
}

void ClassPlaceBoxes::setEnabled(bool enabled)
{
    // Switches only these four boxes; the pickers and the venue button keep their state.
    for (QWidget* box : std::initializer_list<QWidget*>{cmbArt, cmbname, cmbloc, cmbroom})
        box->setEnabled(enabled);
}

void ClassPlaceBoxes::loadColour(ColourPicker* picker, bool room)
{
    // White stands in when no colour is stored. The stored value is Null in that case, which keeps
    // "none stored" apart from a stored white, though the picker looks the same for both.
    picker->setColour(0xffffff);
    const QComboBox* combo = room ? cmbroom : cmbname;
    QVariant& stored = room ? m_roomColourStored : m_classColourStored;
    stored = QVariant();
    if (const std::optional<qint32> colour = ClassTimeStore::colourOf(
            room ? ClassTimeStore::Colour::Room : ClassTimeStore::Colour::Class, listKey(combo))) {
        picker->setColour(*colour);
        stored = *colour;
    }
}

void ClassPlaceBoxes::reloadColours()
{
    loadColour(clrclass, false);
    loadColour(clrroom, true);
}

ClassTimeStore::ColourEdit ClassPlaceBoxes::colourEdit(bool room) const
{
    // An unlisted name gives an empty key, with its text still passed along.
    const QComboBox* combo = room ? cmbroom : cmbname;
    return {listKey(combo), ComboItems::text(combo),
            room ? m_roomColourStored : m_classColourStored, (room ? clrroom : clrclass)->colour()};
}

void ClassPlaceBoxes::askUnmatched(QComboBox* combo)
{
    // Blank text is no name to create, and nothing is asked while the location editor is open.
    const QString text = ComboItems::text(combo).trimmed();
    if (m_editing || text.isEmpty() || ComboItems::inList(combo))
        return;
    // Without the location editor there is nowhere to create it; the red label says enough.
    if (!WindowFactory::has(DojangKind))
        return;
    const QString what = combo == cmbloc    ? QStringLiteral("Centre '%1' not found, do you want "
                                                                "to create a new centre?")
                         : combo == cmbname ? QStringLiteral("Class '%1' not found, do you want "
                                                             "to create a new class?")
                                            : QStringLiteral("Room '%1' not found, do you want to "
                                                             "create a new room?");
    // On any answer but Yes the typed text stays and the focus returns to the box, ready to be
    // corrected.
    if (Dialogs::ask({QStringLiteral("Centre does not exist"), what.arg(text), Dialogs::Icon::None,
                      Dialogs::Yes | Dialogs::No}) != Dialogs::Yes) {
        combo->setFocus();
        return;
    }
    m_editing = true;
    // A new class or room is created under the chosen venue, so that venue's key goes along; a new
    // centre has none yet.
    if (combo == cmbloc)
        Routines::opendojang(QString(), m_editor, cmbloc, QStringLiteral("Location"));
    else if (combo == cmbname)
        Routines::opendojang(listKey(cmbloc), m_editor, cmbname);
    else
        Routines::opendojang(listKey(cmbloc), m_editor, cmbroom, QStringLiteral("Rooms"));
    m_editing = false;
    // The editor may have added or renamed entries in more than the one box, so all three lists
    // are read again.
    reloadAll();
    if (combo != cmbloc) {
        // The refill can replace the typed text, so it is set again and looked up in the new list.
        // If the user closed the editor without creating the name, the box gets the focus back.
        ComboItems::setText(combo, text);
        if (!ComboItems::inList(combo))
            combo->setFocus();
    }
}

void ClassPlaceBoxes::editVenue()
{
    m_editing = true;
    // No combo is handed over, since this edits an existing venue and has no typed name to fill
    // in.
    Routines::opendojang(listKey(cmbloc), m_editor, nullptr, QStringLiteral("Location"));
    m_editing = false;
    reloadAll();
}
