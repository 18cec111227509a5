// One tab of the options dialog. The dialog loads every page when it opens and, when it saves,
// runs the pages' checks, then writes every page inside one transaction, then lets each page
// take up what was written; a page never writes on its own.
#pragma once

#include <QString>
#include <QWidget>

class OptionsPage : public QWidget
{
    Q_OBJECT
public:
    // The checks of a save, in the order the dialog runs them over all pages: refusals of what
    // cannot be stored, then questions to the user, then conflicts between rows.
    enum class CheckStep
    {
        Entries,
        Questions,
        Conflicts
    };

    using QWidget::QWidget;

    // Fills the page from the database and the cached settings; what it sets marks no change.
    virtual void load() {}
    // False stops the save before anything is written; the page has told the user why.
    virtual bool check(CheckStep step) { return true; }
    // Writes the page inside the dialog's transaction; errors reach the dialog, which rolls back.
    virtual void save() {}
    // After the commit: cached settings and reloads.
    virtual void saved() {}
    // The transaction rolled back after save(): the page holds its edits as before the save.
    virtual void rolledBack() {}
    // What keeps the page's rows from being saved, naming the box (Apply and OK follow it and
    // show it in their tips); empty when they are complete.
    virtual QString notReady() const { return {}; }

signals:
    // An edit that enables Apply.
    void changed();
};
