// A dialog provider for tests: records every question and answers from a queue it is given,
// never opening a window. An unexpected question gets the default answer and is recorded.
#pragma once

#include "core/Dialogs.h"

#include <QList>
#include <deque>
#include <variant>

namespace Dialogs {

class RecordingDialogs final : public Provider
{
public:
    enum class Kind
    {
        Message,
        Input,
        OpenFile,
        SaveFile,
        Folder,
        Print,
        PrinterSetup,
        Colour
    };
    struct Asked
    {
        Kind kind;
        Message message; // title and text also hold the input box's and file dialog's texts
        PrinterChoice printer = {}; // what a print or printer set-up dialog started from
        FileRequest file = {};      // what a file dialog was asked with
    };

    RecordingDialogs();           // installs itself
    ~RecordingDialogs() override; // restores the previous provider

    // Answers are used in order, whatever kind of question comes.
    void answer(Button button);
    void answerInput(std::optional<QString> text);
    void answerFile(const QString& path);
    // The print and printer set-up dialogs: std::nullopt cancels them.
    void answerPrinter(std::optional<PrinterChoice> choice);
    // The colour dialog: a stored colour value, or std::nullopt to cancel it.
    void answerColour(std::optional<qint32> colour);

    const QList<Asked>& asked() const { return m_asked; }
    // The messages only (not input boxes or file dialogs).
    QList<Message> messages() const;
    bool wasAsked(const QString& titleOrTextPart) const;
    void clear();
    int unusedAnswers() const { return int(m_answers.size()); }

    Button message(const Message& message) override;
    std::optional<QString> input(const QString& title, const QString& prompt,
                                 const QString& defaultText) override;
    QString openFile(const FileRequest& request) override;
    QString chooseSaveFile(const FileRequest& request) override;
    QString chooseFolder(const QString& title, const QString& folder) override;
    std::optional<PrinterChoice> choosePrinter(const QString& title,
                                               const PrinterChoice& current) override;
    std::optional<PrinterChoice> printerSetup(const PrinterChoice& current) override;
    std::optional<qint32> colour(qint32 current) override;

private:
    using Answer = std::variant<Button, std::optional<QString>, QString,
                                std::optional<PrinterChoice>, std::optional<qint32>>;
    std::optional<PrinterChoice> printerAnswer(Kind kind, const QString& title,
                                               const PrinterChoice& current);
    std::optional<Answer> next();
    // Records a file or folder question and answers it with the next path, or "".
    QString pathAnswer(Kind kind, const Message& asked, const FileRequest& request = {});

    Provider* m_previous = nullptr;
    std::deque<Answer> m_answers;
    QList<Asked> m_asked;
};

} // namespace Dialogs
