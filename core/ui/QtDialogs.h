// The real dialog provider: Qt's message box, input dialog and file dialogs.
#pragma once

#include "core/Dialogs.h"

class QWidget;

namespace Dialogs {

class QtDialogs final : public Provider
{
public:
    Button message(const Message& message) override;
    std::optional<QString> input(const QString& title, const QString& prompt,
                                 const QString& defaultText) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;
    QString chooseFolder(const QString& title, const QString& folder) override;

private:
    static QWidget* parentWindow();
    static bool showsWindows();
};

} // namespace Dialogs
