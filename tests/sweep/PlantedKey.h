// Faults planted behind a key for the sweep's own test: each must fail the sweep.
#pragma once

#include "core/ui/WindowKinds.h"

#include <QObject>
#include <QSet>

namespace sweeptest {

// What the key planted on the member list does in the sweep's own test: a fault of each kind
// the sweep claims to catch.
enum class Plant
{
    None,
    Crash,
    GuardedError,
    CriticalBox,
    WarningBox,
    TableWrite,
    SecondConnectionWrite,
    UserVersion,
    CreateTable,
    CreateTableAs,
    UnbalancedOnYes, // a question whose Yes posts one side of a ledger entry, unsaid
    // The same question in the member list and the contracts: Yes changes nothing in the
    // first, and posts one side of an entry in the second.
    UnbalancedOnYesInContracts,
    FirstClassUnasked, // reads the school's first class as if every school had one
    // A member's name shown as markup, which loads the picture it names: in a label of the
    // window, or in a box past the dialog layer.
    RichLabel,
    RichBox,
    // A window whose combo is as wide as the longest family name, uncapped.
    UncappedCombo,
    // A menu of the report names read as captions: a heading, an access key, a shortcut.
    MarkupCaption,
    // The same of the planner's saved view names.
    ViewCaptions,
    // A member window whose venue box holds the longest venue's width as its least.
    VenueWidensMemberWindow,
};

// The key the plant hides behind, one the sweep gives every control.
constexpr Qt::Key kPlantKey = Qt::Key_F11;

// Does the plant's fault the first time the plant key is pressed in a member list (and in the
// contracts, for the plant that asks there too); the program itself holds no plant.
class PlantedKey : public QObject
{
public:
    explicit PlantedKey(Plant plant) : m_plant(plant)
    {
        if (m_plant != Plant::None)
            qApp->installEventFilter(this);
    }
    ~PlantedKey() override { qApp->removeEventFilter(this); }
    PlantedKey(const PlantedKey&) = delete;
    PlantedKey& operator=(const PlantedKey&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Plant m_plant;
    QSet<const WindowKindBase*> m_done; // the kinds of window the plant has done its fault in
};

} // namespace sweeptest
