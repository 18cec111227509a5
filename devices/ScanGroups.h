// The codes a scan-code list holds in memory, in groups (one per stock size, or the single group
// of a member). Codes are only appended: a deleted code keeps its place, so that its uid (its
// 1-based place in the group) names it for as long as the group lives.
#pragma once

#include <QString>
#include <vector>

struct ScanCode
{
    QString k; // the stored row's key; empty until stored
    QString name;
    QString data;
    bool deleted = false;
    // The name as read or last saved: it names the code when it was deleted elsewhere.
    QString storedName;
};

struct ScanGroup
{
    QString key;
    std::vector<ScanCode> codes;
};

class ScanGroups
{
public:
    // Makes the group of the key current, appending it when it is new.
    void choose(const QString& key);
    bool hasCurrent() const { return m_current >= 0; }
    // The current group's key; empty when none is current.
    QString currentKey() const;
    ScanGroup* current();
    ScanGroup* find(const QString& key);

    // Appends a code to the current group and answers its uid; 0 when no group is current.
    int add(const QString& k, const QString& name, const QString& data);
    // The current group's code of the uid, or null.
    ScanCode* code(int uid);

private:
    std::vector<ScanGroup> m_groups;
    int m_current = -1;
};
