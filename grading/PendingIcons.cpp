/*
 * Keeps the icon files chosen but not yet saved, one entry per owner, so that a new choice takes
 * the place of the owner's earlier one.
 */
#include "grading/PendingIcons.h"

#include <QImageReader>

namespace {

bool sameOwner(const PendingIcons::Entry& entry, PendingIcons::OwnerKind kind, const QString& owner)
{
    if (entry.kind != kind)
        return false;
    return kind == PendingIcons::OwnerKind::Art || entry.owner == owner;
}

} // namespace

bool PendingIcons::choose(OwnerKind kind, const QString& owner, const QString& path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    Entry entry{kind, owner, path,
                image.scaled(Size, Size, Qt::KeepAspectRatio, Qt::SmoothTransformation)};
    for (Entry& held : m_entries) {
        if (sameOwner(held, kind, owner)) {
            held = std::move(entry);
            return true;
        }
    }
    m_entries << std::move(entry);
    return true;
}

// The pointer leads into m_entries and holds only until the next choose or clear.
const PendingIcons::Entry* PendingIcons::find(OwnerKind kind, const QString& owner) const
{
    for (const Entry& entry : m_entries)
        if (sameOwner(entry, kind, owner))
            return &entry;
    return nullptr;
}
