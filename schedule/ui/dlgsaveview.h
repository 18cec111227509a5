// Stores the schedule window's display list as a saved view: under a new name, or over the view
// whose name is typed or chosen.
#pragma once

#include <QDialog>
#include <QPointer>

class QComboBox;
class QPushButton;
class frmSched;

class dlgsaveview : public QDialog
{
    Q_OBJECT

public:
    explicit dlgsaveview(QWidget* parent = nullptr);

    // The window whose display list is saved.
    void setup(frmSched* window);

    QComboBox* cmbname() const { return m_cmbname; }
    QPushButton* OKButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

private:
    // Closes once the view is saved, or the user chose not to save it after all.
    void OKButton_Click();

    QComboBox* m_cmbname;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPointer<frmSched> m_window;
};
