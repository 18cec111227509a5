// Asks which lesson of the month window dropped members attend, when none is chosen: the
// running lessons of the month by their header texts.
#pragma once

#include <QDialog>
#include <QPointer>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class frmMonth;

class dlgattendselect : public QDialog
{
    Q_OBJECT

public:
    explicit dlgattendselect(QWidget* parent = nullptr);

    // Lists the owner's lessons that run (no cancellation, no tag day, no week separator), each
    // with its grid column; the first is selected.
    void setup(frmMonth* owner);

    QListWidget* lstclass() const { return m_lstclass; }
    QPushButton* OKButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

private:
    // The selected lesson becomes the owner's chosen lesson; without one nothing happens.
    void OKButton_Click();

    QListWidget* m_lstclass;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPointer<frmMonth> m_owner;
};
