// Renames and deletes the user's saved views: names are edited in place, Delete or Backspace
// marks the selected views to go; nothing is written until OK.
#pragma once

#include "schedule/SavedViews.h"

#include <QDialog>
#include <QHash>
#include <QList>

class GridView;
class QPushButton;

class dlgManageViews : public QDialog
{
    Q_OBJECT

public:
    explicit dlgManageViews(QWidget* parent = nullptr);
    ~dlgManageViews() override;

    // Empties the grid and gives it the one column "View", cell key `nameKey`, 2600 twips wide.
    static void init_viewslist(GridView& grid, const QString& nameKey);
    // Something changed: OK only while every name has more than blanks.
    void change();
    // The names and the deletions written, when anything changed.
    void dosave();
    bool changed() const { return m_changed; }

    GridView* tlstviews() const { return m_tlstviews; }
    QPushButton* OKButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    // Closing without OK, with changes: asks whether to save them first.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillViews();
    void deleteSelected();

    GridView* m_tlstviews;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QHash<QString, QString> m_storedNames; // by view key, as the list was filled
    QList<SavedViews::Name> m_removed;     // by the name they were shown with
    bool m_changed = false;
};
