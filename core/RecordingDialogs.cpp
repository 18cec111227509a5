/*
 * Answers dialog questions from a script instead of opening windows. Each question is first added
 * to m_asked, then one answer is taken from the front of m_answers, whatever its type. An answer
 * of a type the question cannot use is used up all the same, and the question gets its default or
 * cancelled result, just as with an empty queue. A test therefore has to queue its answers in the
 * order in which the questions will come.
 */
#include "core/RecordingDialogs.h"

namespace Dialogs {

// m_previous is declared before the queue and the list, so the provider is installed before those
// two are constructed; nothing may ask it a question until the constructor has ended.
RecordingDialogs::RecordingDialogs() : m_previous(install(this)) {}

RecordingDialogs::~RecordingDialogs()
{
    // Nested recorders must be destroyed in the reverse order of their creation; otherwise this
    // would put back a provider that is already gone.
    install(m_previous);
}

void RecordingDialogs::answer(Button button)
{
    m_answers.emplace_back(button);
}

void RecordingDialogs::answerInput(std::optional<QString> text)
{
    m_answers.emplace_back(std::move(text));
}

void RecordingDialogs::answerFile(const QString& path)
{
    // Stored as a plain QString, a different alternative from the optional text of answerInput,
    // and the only one pathAnswer accepts.
    m_answers.emplace_back(path);
}

void RecordingDialogs::answerPrinter(std::optional<PrinterChoice> choice)
{
    m_answers.emplace_back(std::move(choice));
}

void RecordingDialogs::answerColour(std::optional<qint32> colour)
{
    m_answers.emplace_back(colour);
}

QList<Message> RecordingDialogs::messages() const
{
    QList<Message> out;
    for (const Asked& a : m_asked) {
        if (a.kind == Kind::Message)
            out << a.message;
    }
    return out;
}

bool RecordingDialogs::wasAsked(const QString& part) const
{
    for (const Asked& a : m_asked) {
        // Every kind of question is searched, since prompts, filters, folders and printer names
        // are all kept in the text. The match is case-sensitive, and an empty part matches
        // whatever was asked first.
        if (a.message.title.contains(part) || a.message.text.contains(part))
            return true;
    }
    return false;
}

void RecordingDialogs::clear()
{
    m_asked.clear();
    m_answers.clear();
}

std::optional<RecordingDialogs::Answer> RecordingDialogs::next()
{
    if (m_answers.empty())
        return std::nullopt;
    // The answer is moved out before pop_front destroys its slot.
    std::optional<Answer> a(std::move(m_answers.front()));
    m_answers.pop_front();
    return a;
}

QString RecordingDialogs::pathAnswer(Kind kind, const Message& asked, const FileRequest& request)
{
    // The empty braces fill the printer member, so that the request lands in file.
    m_asked.append({kind, asked, {}, request});
    if (auto a = next()) {
        if (const QString* s = std::get_if<QString>(&*a))
            return *s;
    }
    return {};
}

Button RecordingDialogs::message(const Message& message)
{
    m_asked.append({Kind::Message, message});
    if (auto a = next()) {
        if (const Button* b = std::get_if<Button>(&*a))
            return *b;
    }
    return defaultAnswer(message);
}

std::optional<QString> RecordingDialogs::input(const QString& title, const QString& prompt,
                                               const QString& defaultText)
{
    m_asked.append({Kind::Input, {title, prompt, Icon::None, Ok | Cancel, Ok}});
    if (auto a = next()) {
        // A queued std::nullopt matches here and is returned as it is, which cancels the box.
        if (const auto* text = std::get_if<std::optional<QString>>(&*a))
            return *text;
        // A path queued with answerFile also serves as typed text.
        if (const QString* s = std::get_if<QString>(&*a))
            return *s;
    }
    // The offered text is neither recorded nor returned: without a usable answer the box counts as
    // cancelled, not as accepted unchanged.
    Q_UNUSED(defaultText);
    return std::nullopt;
}

QString RecordingDialogs::openFile(const FileRequest& request)
{
    return pathAnswer(Kind::OpenFile, {request.title, request.filter, Icon::None, Ok, Ok}, request);
}

QString RecordingDialogs::chooseSaveFile(const FileRequest& request)
{
    return pathAnswer(Kind::SaveFile, {request.title, request.filter, Icon::None, Ok, Ok}, request);
}

QString RecordingDialogs::chooseFolder(const QString& title, const QString& folder)
{
    return pathAnswer(Kind::Folder, {title, folder, Icon::None, Ok, Ok});
}

std::optional<PrinterChoice> RecordingDialogs::printerAnswer(Kind kind, const QString& title,
                                                             const PrinterChoice& current)
{
    m_asked.append({kind, {title, current.printerName, Icon::None, Ok | Cancel, Ok}, current});
    if (auto a = next()) {
        if (const auto* choice = std::get_if<std::optional<PrinterChoice>>(&*a))
            return *choice;
    }
    return std::nullopt;
}

std::optional<PrinterChoice> RecordingDialogs::choosePrinter(const QString& title,
                                                             const PrinterChoice& current)
{
    return printerAnswer(Kind::Print, title, current);
}

std::optional<PrinterChoice> RecordingDialogs::printerSetup(const PrinterChoice& current)
{
    return printerAnswer(Kind::PrinterSetup, QString(), current);
}

std::optional<qint32> RecordingDialogs::colour(qint32 current)
{
    // The colour is recorded as decimal text, so wasAsked can find 255 as "255".
    m_asked.append(
        {Kind::Colour, {QString(), QString::number(current), Icon::None, Ok | Cancel, Ok}});
    if (auto a = next()) {
        if (const auto* chosen = std::get_if<std::optional<qint32>>(&*a))
            return *chosen;
    }
    return std::nullopt;
}

} // namespace Dialogs
