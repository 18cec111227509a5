// The program's windows, hooks and saved queries registered as main() registers them, for tests
// that open windows as the program does (menus, openers, WindowFactory); what was registered
// before comes back when it goes. Only for test programs that link talvora_program.
#pragma once

#include "app/ProgramParts.h"
#include "core/ui/ScreenFit.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "menus/ui/menusServices.h"

class ProgramWindows
{
public:
    ProgramWindows() : m_hooks(StartupHooks::hooks()), m_services(menus::services())
    {
        WindowFactory::reset();
        Program::registerParts();
        ScreenFit::installForApplication();
    }
    ~ProgramWindows()
    {
        ScreenFit::uninstallForApplication();
        WindowFactory::reset();
        menus::services() = m_services;
        StartupHooks::hooks() = m_hooks;
    }
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

private:
    StartupHooks::Hooks m_hooks;
    menus::Services m_services;
};
