// The first-run wizard: on a new installation it asks for the organisation, the first
// instructor and one training venue, and turns the placeholder member into that instructor.
#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QPushButton;

class dlgWizard1 : public QDialog
{
    Q_OBJECT
public:
    explicit dlgWizard1(QWidget* parent = nullptr);

    // True when start-up may go on: no placeholder member, or the wizard was completed.
    static bool initialised();

    bool result() const { return m_result; }
    QLineEdit* txt(int index) const { return m_txt.at(index); }

    // The colour of a box that shows its placeholder.
    static QColor greyText() { return QColor(128, 128, 128); }

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void txt_GotFocus(int index);
    void txt_Change(int index);
    void txt_LostFocus(int index);
    void setOkState();
    void setTextColour(QLineEdit* box, const QColor& colour);
    bool save();

    QList<QLineEdit*> m_txt;
    QStringList m_placeholders;
    QCheckBox* m_chkUpdates;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdCancel;
    bool m_result = false;
    bool m_settingPlaceholder = false;
};
