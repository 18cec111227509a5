// Storing a training location with its rooms and classes, and the address lookup of its editor.
// The editor hands over what it shows; the save writes it in one transaction.
#pragma once

#include "platform/db/ChangedFields.h"

#include <QString>
#include <utility>
#include <vector>

namespace LocationStore {

struct Details
{
    QString name;
    QString venue;
    QString street;
    QString suburb;
    QString state;
    QString country;
    QString postcode;
    QString phone;
    QString fax;
    QString instructorKey; // "" for none
    bool active = true;
};

struct Room
{
    QString key; // "" for a room not stored yet
    QString name;
    qint32 colour = 0; // stored colour value (0x00BBGGRR)
    double rent = 0;
};

struct Class
{
    QString key;
    QString artKey;
    QString name;
    qint32 colour = 0;
    bool active = true;
};

// The rooms and classes as the editor showed them once filled, each stored one with its fields
// as stored then: a row is written only in the fields the user changed since, each on condition
// it still holds the value stored then.
struct LoadedRows
{
    std::vector<std::pair<Room, Db::LoadedRecord>> rooms;
    std::vector<std::pair<Class, Db::LoadedRecord>> classes;
};
// The stored rows among those shown, read for the save's conditions.
LoadedRows loadRows(const std::vector<Room>& rooms, const std::vector<Class>& classes);

struct Saved
{
    QString locationKey;
    // The keys of the rooms and classes in the order given, the new ones included.
    std::vector<QString> roomKeys;
    std::vector<QString> classKeys;
    // Whether the location's display rows changed: the location combos need a refill.
    bool displayChanged = false;
};

// The stored location as its editor loads it: the values of its fields, the conditions of its save.
Db::LoadedRecord load(const QString& locationKey);
// The loaded location's fields as the editor shows them.
Details details(const Db::LoadedRecord& location);

// Stores the location (a new one when the key is empty, else the fields of `details` that differ
// from `loaded`, the location as the editor loaded it), its new rooms and classes and the
// fields changed of the stored ones (see LoadedRows), the postcode and, for `display`, the
// user's display row of the location (none of any member otherwise). Texts are trimmed and an
// empty text is stored as Null. One transaction: on a failure nothing is written and the error
// reaches the caller: Db::RecordChangedError for a field the editor would write that was changed
// meanwhile, Db::RecordGoneError for a location, room or class gone, each named.
Saved save(const QString& locationKey, const Db::LoadedRecord& loaded, const Details& details,
           const std::vector<Room>& rooms, const std::vector<Class>& classes,
           const LoadedRows& loadedRows, bool display, const QString& userKey);

// Whether any member shows the location in the lists.
bool displayed(const QString& locationKey);

// Whether the location is stored and not stamped deleted.
bool exists(const QString& locationKey);

} // namespace LocationStore
