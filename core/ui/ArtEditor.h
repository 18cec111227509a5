// What the owner of the art editor (the options dialog's list of arts) asks of it.
#pragma once

#include <QObject>
#include <QString>

class ArtEditor
{
public:
    virtual ~ArtEditor() = default;
    // Puts the art with the key into the editor; an empty key starts a new art. With asCopy a
    // keyed art is loaded as a new art whose grades and ratings are all new, and the editor
    // counts as changed. False when the key names no art: the user has been told, and the
    // editor must not be shown.
    virtual bool setstyle(const QString& key, bool asCopy) = 0;
};

Q_DECLARE_INTERFACE(ArtEditor, "org.talvora.ArtEditor")
