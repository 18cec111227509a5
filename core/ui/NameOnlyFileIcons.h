// Icons and types for the files a file dialog lists, told by their names alone. Guessed from
// their first bytes, a file is opened and closed again, and closing any descriptor of a file
// drops every lock this process holds on it: the school's file and its journals, listed in the
// home folder, would lose the locks that keep other programs from taking them for unused.
#pragma once

#include <QFileIconProvider>

class QFileDialog;

namespace Dialogs {

class NameOnlyFileIcons final : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

// The dialog drawn by the program itself (a desktop's own dialog guesses types as it likes),
// with the icons above.
void listByNameOnly(QFileDialog& dialog);

} // namespace Dialogs
