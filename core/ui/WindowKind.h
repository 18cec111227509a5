// A kind of window as a typed value: its name (the text saved in window lists and layout rows),
// the interface every window of the kind offers, and the traits the framework reads instead of
// comparing names. The kinds themselves are declared in core/ui/WindowKinds.h.
#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <type_traits>

class QObject;
class QWidget;

// What the framework needs to know of a kind; a kind leaves out what does not apply to it.
struct WindowTraits
{
    // The smallest size the window may be made, in twips (width × height); empty: no limit.
    QSize minimumTwips;
    // Keeps the program running: closing the last one from its close box asks the exit question.
    bool asksExit = false;
    // A main list window (member browser, month, grading events, contracts): its list is
    // refilled by the reload broadcasts and shows the requested-data alerts.
    bool mainList = false;
    // The list fills a member's child rows when the row is first expanded.
    bool lazyFill = false;
    // A member's row takes a picture file dropped from another program.
    bool takesPictures = false;
    // Its list's rows are members, which other windows take when dragged there (a payer, ...).
    bool listsMembers = false;
    // Its member commands include cancelling a promotion (the grading events).
    bool cancelsPromotion = false;
    // Columns of the member rows of its list: the name (its tip), the price of an order row (its
    // tip, -1: none) and the cell that holds the member's key.
    int nameColumn = 1;
    int priceColumn = -1;
    QString memberKeyCell = QStringLiteral("k");
    // The month list keeps its end-of-list rows last whatever the user sorts by.
    bool sortsEndOfListLast = false;
    // Rows dragged from its list carry their text to other programs.
    bool dragsText = true;
    // Listed under Windows in the menu bar; hidden helpers and one-off windows are not.
    bool inWindowMenu = true;
    // Another part of the program owns the window and ends it (a long run's progress): the
    // closing road leaves it to that part.
    bool ownedElsewhere = false;
    // The report group of its Print menu; empty: none.
    QString reportGroup;
    // Date controls shown in the user's date order.
    QStringList dateControls;
};

// The untyped part of a kind, which lists of windows and saved layouts handle.
class WindowKindBase
{
public:
    WindowKindBase(const char* name, WindowTraits traits);
    WindowKindBase(const WindowKindBase&) = delete;
    WindowKindBase& operator=(const WindowKindBase&) = delete;

    const QString& name() const { return m_name; }
    const WindowTraits& traits() const { return m_traits; }

private:
    QString m_name;
    WindowTraits m_traits;
};

// Every window of the kind is a Base (QWidget, or QDialog for dialogs run modally) that offers
// Interface; registering a factory or marking a window for the kind does not compile otherwise.
template <class Interface, class Base = QWidget> class WindowKind : public WindowKindBase
{
public:
    using Offered = Interface;
    using Widget = Base;
    explicit WindowKind(const char* name, WindowTraits traits = {})
        : WindowKindBase(name, std::move(traits))
    {}
};

namespace WindowKinds {

// Every kind declared, in no particular order.
const QList<const WindowKindBase*>& all();
// The kind of that name; nullptr for none.
const WindowKindBase* byName(const QString& name);

// The kind a window was made or marked as; nullptr for a control, or a window of no kind.
const WindowKindBase* of(const QObject* window);
// The kind of the window a control sits on.
const WindowKindBase* ofControl(const QObject* control);
// The traits of the window a control sits on; the defaults for a window of no kind.
const WindowTraits& traitsOf(const QObject* control);
// Whether the window a control sits on is of the kind.
bool isOn(const QObject* control, const WindowKindBase& kind);

namespace detail {
void stamp(QWidget* window, const WindowKindBase& kind);
}

// Marks a window as of the kind; its object name becomes the kind's name. Windows made by a
// factory are marked by it; a window made directly marks itself in its constructor.
template <class Window, class Interface, class Base>
void mark(Window* window, const WindowKind<Interface, Base>& kind)
{
    static_assert(std::is_base_of_v<Interface, Window>,
                  "a window of this kind must offer the kind's interface");
    static_assert(std::is_base_of_v<Base, Window>, "a window of this kind must be its widget type");
    detail::stamp(window, kind);
}

} // namespace WindowKinds
