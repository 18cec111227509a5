// Windows that may hold unsaved edits: the closing road asks each of them before it saves the
// window list or closes anything, so that one answer of Cancel leaves the program as it was.
#pragma once

#include <QObject>

class UnsavedWork
{
public:
    virtual ~UnsavedWork() = default;
    // Asks the user about unsaved edits and saves or drops them as answered; false when the
    // user cancelled or the save failed, and the window keeps its edits. Once the school's file
    // takes no more writes (Routines::fileTakesNoWrites), or nobody is there to answer
    // (Routines::unattended), the edits go without a question.
    virtual bool mayclose() = 0;
    // Whether the window holds edits not yet saved.
    virtual bool unsavedChanges() const = 0;
};

Q_DECLARE_INTERFACE(UnsavedWork, "org.talvora.UnsavedWork")
