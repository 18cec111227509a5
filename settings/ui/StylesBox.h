// The arts of the school on the options dialog's General tab: whether each is shown in the
// program, and the commands that open the art editor to add, copy or edit one, or delete one.
// The Show ticks are written by the dialog's save; adding, editing and deleting are written at
// once and survive Cancel.
#pragma once

#include <QGroupBox>
#include <QString>

class GridView;
class QPushButton;

class StylesBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit StylesBox(QWidget* parent = nullptr);

    void loadarts();
    void init_artlist();
    // A listed art's name and icon; an art that is not listed is left to the next loadarts.
    void updateart(const QString& artKey, const QString& artName);
    // Writes the Show ticks changed since the list was loaded or saved, inside the dialog's
    // transaction.
    void saveDisplay();
    // After the commit: the ticks as they stand are the stored ones.
    void displaySaved();
    // asNew: Add..., which offers to copy the current art; otherwise Edit....
    void editstyle(bool asNew);
    void cmddel_Click();

    GridView* tlstarts;
    QPushButton* cmdAdd;
    QPushButton* cmdedit;
    QPushButton* cmddel;

    static constexpr int NameColumn = 1;
    static constexpr int ShowColumn = 2;

private:
    void artbuttons();
    // Runs the art editor on the art modally over the dialog.
    void runEditor(const QString& artKey, bool asCopy);
};
