// The slot where a higher library registers the maker of a widget that lower windows place
// (a scanner picker, ...): the windows ask for one and place a disabled stand-in while none is
// registered.
#pragma once

#include <QWidget>
#include <functional>

template <class Widget> class RegisteredWidget
{
public:
    using Factory = std::function<Widget*(QWidget* parent)>;

    // Replaces the factory registered before; an empty one removes it.
    static void registerFactory(Factory factory) { slot() = std::move(factory); }
    static bool available() { return bool(slot()); }
    // A new widget owned by `parent`; nullptr when none is registered.
    static Widget* create(QWidget* parent) { return slot() ? slot()(parent) : nullptr; }

private:
    static Factory& slot()
    {
        static Factory factory;
        return factory;
    }
};
