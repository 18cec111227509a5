// The row of commands under a purchase order: the box that closes the order, the scanner picker
// (a plain box where scanning is not offered), Send and Save.
#pragma once

#include <QWidget>

class QCheckBox;
class QPushButton;
class ScanPicker;

class PoCommandRow : public QWidget
{
    Q_OBJECT

public:
    explicit PoCommandRow(QWidget* parent);

    QCheckBox* chkclosed() const { return m_chkclosed; }
    QPushButton* cmdsent() const { return m_cmdsent; }
    QPushButton* cmdSave() const { return m_cmdSave; }
    // The picker of the scanner whose item scans the order takes; none without scanning.
    ScanPicker* scanner() const { return m_scanner; }
    // A closed order saves nothing more and takes no scans.
    void closeOrder();

private:
    QCheckBox* m_chkclosed;
    QPushButton* m_cmdsent;
    QPushButton* m_cmdSave;
    ScanPicker* m_scanner;
    QWidget* m_sa;
};
