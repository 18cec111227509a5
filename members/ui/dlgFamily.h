// The dialog that names a new family or renames one. OK writes the name, trimmed, and then tells
// every open member window: a new family is chosen in the window that opened the dialog and
// only listed in the others; a new name reaches every window that lists the family.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

class dlgFamily : public QDialog
{
    Q_OBJECT
public:
    // The opener is the member window the dialog is shown over.
    explicit dlgFamily(QWidget* opener);

    void new_family();
    void set_family(const QString& familyKey);

    const QString& familyKey() const { return m_key; }

private slots:
    void txtfamily_Change();
    void OKButton_Click();

private:
    // Shows what OK would do in the caption and enables OK for a name worth writing.
    void refresh();
    // What OK writes: the typed text without its leading and trailing blanks.
    QString name() const;
    // Fills the box without counting it as an edit.
    void prepare(const QString& text);
    void tellWindows(bool created);

    QLineEdit* txtfamily = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QString m_key;
    QString m_stored;
    bool m_edited = false;
    // Why OK stays off once the save found the family deleted elsewhere.
    QString m_gone;
};
