// Icon files chosen in the art editor and not saved yet: one per owner (the art, or a grade by
// its key or by the placeholder of a grade not stored yet), each with its 16 × 16 picture.
// Owner and path are kept apart, since a path may hold any character.
#pragma once

#include <QImage>
#include <QList>
#include <QString>

class PendingIcons
{
public:
    enum class OwnerKind
    {
        Art,
        Grade
    };
    struct Entry
    {
        OwnerKind kind;
        QString owner; // the art's key ("" for an art not stored yet), a belt's key or placeholder
        QString path;
        QImage picture;
    };

    // Reads the icon file and replaces the owner's entry (an art has one entry whatever its
    // key); false, and nothing changed, when the file holds no picture.
    bool choose(OwnerKind kind, const QString& owner, const QString& path);
    const Entry* find(OwnerKind kind, const QString& owner) const;
    const QList<Entry>& entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

    static constexpr int Size = 16;

private:
    QList<Entry> m_entries;
};
