// The tip of the day: one tip under "Did you know", the next on request, and whether a tip
// greets each start.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class frmTip : public QDialog
{
    Q_OBJECT
public:
    explicit frmTip(QWidget* parent = nullptr);

    void DisplayTip(const QString& text);

    QLabel* lblTipText;
    QCheckBox* chkLoadTipsAtStartup;
    QPushButton* cmdNextTip;
    QPushButton* cmdOK;
};
