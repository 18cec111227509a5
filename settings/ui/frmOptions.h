// The options dialog: the organisation's settings on five tabs, loaded afresh at each opening
// and written only by its save, all tabs in one transaction. Apply saves and stays; OK saves and
// closes once nothing is left unsaved; Cancel, Escape and the close box write nothing, asking
// first when a change is not yet applied.
#pragma once

#include "core/ui/RefreshListeners.h"
#include "lists/ui/RecordFrame.h"

#include <QDialog>
#include <QString>
#include <array>

class GeneralPage;
class MemberNumbersPage;
class OptionsPage;
class QPushButton;
class QTabWidget;

class frmOptions : public QDialog, public ArtDetailListener, public RecordFrame
{
    Q_OBJECT
    Q_INTERFACES(ArtDetailListener UnsavedWork)
public:
    // The tabs in their order.
    enum Tab
    {
        General,
        Numbers,
        Graphics,
        Peripherals,
        Taxes,
        TabCount
    };
    // The pages of the tabs; a null one is made as usual.
    struct Pages
    {
        OptionsPage* graphics = nullptr;
        OptionsPage* peripherals = nullptr;
        OptionsPage* taxes = nullptr;
    };

    explicit frmOptions(QWidget* parent = nullptr);
    frmOptions(Pages pages, QWidget* parent);

    // Marks the dialog changed; Apply, and OK with it, are enabled while every page is ready.
    void setchanged();
    bool isChanged() const { return m_changed; }
    // Checks, then writes every page in one transaction and refreshes the program. Anything
    // that stops it leaves the database, the cached settings and the dialog's edits as they
    // were, and the dialog marked changed.
    void saveall();

    void selectTab(Tab tab);
    // An art saved in the art editor: its row in the arts list takes the name and icon.
    void updateart(const QString& artKey, const QString& artName) override;
    // The help page section of the tab shown.
    QString helpTopic() const;

    GeneralPage* general() const { return m_general; }
    MemberNumbersPage* numbers() const { return m_numbers; }
    OptionsPage* page(Tab tab) const { return m_pages[tab]; }

public slots:
    void cmdOK_Click();
    void cmdApply_Click();
    void cmdCancel_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override { closeRecord(event); }
    // Escape closes as the close box does, through the question.
    void reject() override { close(); }
    // The settings are written only by OK, Apply and the question's Yes.
    bool unsavedChanges() const override { return m_changed; }
    CloseQuestion closeQuestion() const override;
    // The save as OK runs it, the item library told; a page not ready is named first.
    bool saveRecord() override;

private:
    void Form_Load();
    // What keeps Apply grey ("Choose the Account of the tax ..."); empty when every page is ready.
    QString notReady() const;
    bool checks();
    // The transaction and what follows the commit; false when it rolled back.
    bool write();
    void refreshProgram();
    void rebuildItemTree();

    QTabWidget* tabs;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdApply;
    GeneralPage* m_general;
    MemberNumbersPage* m_numbers;
    std::array<OptionsPage*, TabCount> m_pages{};
    bool m_changed = false;
    bool m_loading = false;
    // Apply saved everything the dialog holds: OK then only closes.
    bool m_applied = false;
};
