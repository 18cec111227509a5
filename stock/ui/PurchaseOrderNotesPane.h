// The notes beside the lines of a purchase order window: to the supplier, and for internal use.
// The supplier's notes went out with a sent order; a closed order takes no notes at all.
#pragma once

#include <QWidget>

class QPlainTextEdit;
namespace Stock {
struct PoHeader;
struct PoStored;
} // namespace Stock

class PoNotesPane : public QWidget
{
    Q_OBJECT

public:
    explicit PoNotesPane(QWidget* parent);

    QPlainTextEdit* txtvendornotes() const { return m_txtvendornotes; }
    QPlainTextEdit* txtmynotes() const { return m_txtmynotes; }
    void showStored(const Stock::PoStored& stored);
    // The supplier's notes went out with a sent order; a closed one takes no notes at all.
    void lock(bool closed);
    void fillSave(Stock::PoHeader& header) const;

signals:
    void edited();

private:
    QPlainTextEdit* m_txtvendornotes;
    QPlainTextEdit* m_txtmynotes;
};
