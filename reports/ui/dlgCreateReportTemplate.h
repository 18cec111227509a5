// Offered when a report has no template yet: a new report layout, a list of the report's
// extracts written by the program, or a new mail-merge document, an empty RTF document in the
// reports folder opened with the desktop's program for RTF.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

class dlgCreateReportTemplate : public QDialog
{
    Q_OBJECT
public:
    // `makeLayout` writes and shows the new layout (true when it did); without it that choice
    // is disabled.
    explicit dlgCreateReportTemplate(QWidget* owner, std::function<bool()> makeLayout = {});

    QLabel* Label1() const { return m_label; }
    QPushButton* cmdCrystal() const { return m_crystal; }
    QPushButton* cmdWord() const { return m_word; }
    QPushButton* CancelButton() const { return m_cancel; }

    void cmdWord_Click();
    void cmdCrystal_Click();

    // The new document's path, in the reports folder, once cmdWord made it.
    const QString& created() const { return m_created; }

private:
    QLabel* m_label;
    QPushButton* m_crystal;
    QPushButton* m_word;
    QPushButton* m_cancel;
    QString m_created;
    std::function<bool()> m_makeLayout;
};
