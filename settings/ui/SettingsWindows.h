// The settings windows take their place among the program's window kinds.
#pragma once

namespace Settings {

// The options dialog, the location editor and list, the tip of the day and the to-do list for
// their kinds (Settings > Options..., Settings > Venues..., Help > Tip of the Day..., Windows >
// Todo List...), the to-do list and the tip of the start-up road. Call after the devices'
// registration, whose background window the tip timer belongs to.
void registerWindows();

} // namespace Settings
