// Asks for the reason a lesson of the month window is cancelled, and cancels it on OK.
#pragma once

#include "core/ui/MenuTargets.h"

#include <QDate>
#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;
class frmMonth;

class dlgcancelclass : public QDialog, public CancelClassDialog
{
    Q_OBJECT
    Q_INTERFACES(CancelClassDialog)

public:
    explicit dlgcancelclass(QWidget* parent = nullptr);

    // The month window, the lesson's header, its column, class time and date.
    void setup(QWidget* month, const QString& title, int column, const QString& lessonKey,
               const QDate& lessonDate) override;

    QLineEdit* txtreason() const { return m_txtreason; }
    QPushButton* OKButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

private:
    void OKButton_Click();

    QLineEdit* m_txtreason;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPointer<frmMonth> m_owner;
    int m_column = 0;
    QString m_classTime;
    QDate m_day;
};
