// A Qt date box (the month window's month, a payment rule's locked month) whose paste, by the keys,
// the context menu or the middle button, is read whole as the box reads its typed text: taken as
// the date it reads, or refused with the box left as it was and pasteRefused() raised for the
// window to say why. Qt's own paste drops a text it cannot read without a word, or mixes it with
// the text where it lands.
#pragma once

#include <QClipboard>
#include <QDateEdit>
#include <optional>

class PastedDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit PastedDateEdit(QWidget* parent = nullptr);

    // A text pasted by the user, read whole.
    void pasteText(const QString& text);
    // Whether the box shows the month and year only, its day kept unseen.
    bool showsMonthOnly() const;

signals:
    // A paste the box did not take, trimmed, as pasted.
    void pasteRefused(const QString& pasted);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pasteFrom(QClipboard::Mode mode);
    // The day `text` reads as in the box, as its typing reads it; none when it reads as no day
    // or as another day than its fields say.
    std::optional<QDate> read(const QString& text) const;
    // The length of the longest text the box shows.
    qsizetype longestText() const;
};
