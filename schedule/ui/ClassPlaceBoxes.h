// The venue, style, class and room boxes of the class-time editor with the colours of its class
// and room: the class and room lists follow the venue and style, a name not in its list shows
// its label red, and a name typed that no list holds offers the location editor to create it.
#pragma once

#include "core/ui/ClassTimeEditors.h"
#include "schedule/ClassTimeStore.h"

#include <QObject>
#include <QVariant>

class ColourPicker;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class cComboHelp;

class ClassPlaceBoxes : public QObject
{
    Q_OBJECT

public:
    // The boxes are made on the frame; the location editor opens over the editor.
    ClassPlaceBoxes(QWidget* frame, QWidget* editor);

    QComboBox* cmbloc;
    QPushButton* cmdeditloc;
    QComboBox* cmbArt;
    QLabel* Label1;
    QComboBox* cmbname;
    ColourPicker* clrclass;
    QLabel* Label5;
    QComboBox* cmbroom;
    ColourPicker* clrroom;

    // The lists read again; false for a combo that is none of these boxes.
    bool reload(QComboBox* combo);
    void reloadAll();
    // A combo box of the editor that adds nothing typed to its list.
    static QComboBox* combo(QWidget* parent, const char* name, bool editable);
    // The key of the item the combo shows; "" when its text is no item's (typed, not chosen).
    static QString listKey(const QComboBox* combo);
    static ClassTimeFields::Choice choiceOf(const QComboBox* combo);
    // Venue, class and room are names of their lists, class and room chosen by key.
    bool complete() const;
    void markUnknownNames();
    void setEnabled(bool enabled);
    // The class's and room's colours read again from the file: choosing the same class or room
    // again does not.
    void reloadColours();
    // The chosen class's or room's colour: as its picker read it from the file, and now.
    ClassTimeStore::ColourEdit colourEdit(bool room) const;

signals:
    // The user changed a box.
    void edited();
    // The class or room changed: the editor's caption follows.
    void renamed();
    // The style changed: the editor checks again whether it may be saved.
    void restyled();

private:
    void wire();
    void refillByVenueAndStyle(bool rooms);
    void loadColour(ColourPicker* picker, bool room);
    void askUnmatched(QComboBox* combo);
    void editVenue();

    QWidget* m_editor;
    bool m_editing = false;
    cComboHelp* m_locHelp;
    cComboHelp* m_nameHelp;
    cComboHelp* m_roomHelp;
    // The colours as read for the chosen class and room (Null: none stored).
    QVariant m_classColourStored;
    QVariant m_roomColourStored;
};
