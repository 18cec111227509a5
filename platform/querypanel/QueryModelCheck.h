// Checks that a query model hangs together: the counts of [Main] match the sections, field IDs
// are unique, and every alias, field ID and operator that one part names exists in another.
#pragma once

#include "platform/querypanel/QueryModel.h"

#include <QStringList>

namespace QueryPanel {

// One sentence per fault found, naming the section and the name that is wrong; empty when sound.
QStringList checkQueryModel(const QueryModel& model);

} // namespace QueryPanel
