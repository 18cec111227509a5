// The Contract Types tab of the fees window: the live contract types, each opened in the
// contract type editor, which saves it; new types start there too, and types are deleted here
// together with their payment options.
#pragma once

#include <QWidget>

class GridView;
class QPushButton;

class ContractTypesTab : public QWidget
{
    Q_OBJECT
public:
    explicit ContractTypesTab(QWidget* parent = nullptr);

    GridView* list() const { return tlstcontracttype; }
    QPushButton* deleteButton() const { return cmdDelContractType; }

    void init_contracttypes();
    void fill_contracttypes();

public slots:
    void cmdAddContractType_Click();
    void openType(int row);
    void delete_contracttype();

signals:
    void rowsChanged();

private:
    // Shows the editor modally over the window, then lists the types again.
    void edit(const QString& typeKey);

    GridView* tlstcontracttype;
    QPushButton* cmdAddContractType;
    QPushButton* cmdDelContractType;
};
