// A task of the to-do list as its entry boxes store it: the fields the user changed, on
// condition that the file still holds what the boxes were filled from.
#pragma once

#include "platform/db/ChangedFields.h"

#include <QDate>
#include <QString>

namespace TodoRecord {

struct Task
{
    QString subject;
    QDate due; // invalid for none
    QString notes;
    int icon = 1;
    bool completed = false;
};

Db::LoadedRecord load(const QString& taskKey);
Task task(const Db::LoadedRecord& loaded);
// Writes what differs from `loaded`, refusing as Db::updateChanged does. A task ticked done
// keeps the moment it was first completed.
void save(const Db::LoadedRecord& loaded, const Task& task);

} // namespace TodoRecord
