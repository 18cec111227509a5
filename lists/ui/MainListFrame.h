// The frame every main list window is built on: one list with its view, the menu bar and
// toolbar bands (with an art and location filter and a search row where the window asks), the
// status bar, the size limit and saved layout of the window's kind, the row tips, the drop
// handler in the event guard, the member photo on Ctrl and the close with the exit question.
// A window adds its columns, fill, commands and the interfaces it offers.
#pragma once

#include "lists/ui/ColumnFit.h"
#include "lists/ui/cLimitWindowSize.h"
#include "platform/grid/ui/GridHeaderClick.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class Grid;
class GridLevel;
class GridView;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QLoggingCategory;
class QMenuBar;
class QMimeData;
class QStatusBar;
class QToolBar;
class WindowKindBase;
class cDrag;
class cToolTip;
class cformdefault;

class MainListFrame : public QWidget
{
    Q_OBJECT

public:
    // The member photo shown beside the pointer while Ctrl alone is held over a member row.
    struct MemberPhoto
    {
        void (*show)(Grid* grid, QWidget* window, Qt::KeyboardModifiers modifiers) = nullptr;
        void (*hide)() = nullptr;
    };

    // What a window takes of the frame besides the list, the bars and the close.
    struct Parts
    {
        QString listName = {};       // the list's object name
        QSize size = {};             // the size the window opens at without a stored one
        QStringList panels = {};     // object names of the status bar's panels, left to right
        bool artAndLocation = false; // art and location combos first on the toolbar
        bool searchRow = false;  // a search box ("txtSearch") under the toolbar, hidden at first
        bool savedLayout = true; // the window's size, column widths and sort kept per kind
        bool tips = false;       // row tips (what the kind's cells say) over the list
        MemberPhoto photo = {};  // none: Ctrl shows nothing
        // The first show fits unsized columns to their captions and values; off for a window
        // of narrow day columns, which would be pushed out of sight.
        bool fitColumns = true;
    };

    // The window is marked with its kind here, so the size limit and the saved layout of the
    // kind apply from the start; `log` names the subsystem in the guard's log lines.
    MainListFrame(const WindowKindBase& kind, const QLoggingCategory& log, const Parts& parts,
                  QWidget* parent = nullptr);
    ~MainListFrame() override;

    GridView* list() const { return m_list; }
    Grid& grid() const;
    cDrag& drag() const { return *m_drag; }
    // The kind's stored layout; null without a saved layout.
    cformdefault* defaults() const { return m_defaults.get(); }
    QMenuBar* ctbmenu() const { return m_ctbmenu; }
    QToolBar* ctb() const { return m_ctb; }
    QComboBox* cmbArt() const { return m_cmbArt; }       // null without art and location
    QComboBox* cmbdojang() const { return m_cmbdojang; } // null without art and location
    QLineEdit* txtSearch() const { return m_txtSearch; } // null without a search row
    // A button at the end of the toolbar, found again by its key.
    QAction* addTool(const QString& key, const QString& icon, const QString& tip, bool checkable);
    QAction* tool(const QString& key) const; // null when none has the key
    // Panels counted from 1; null past the last.
    QLabel* panel(int number) const;
    PopupMenu& menubar() { return m_menubar; }

    // The keys of the chosen art and location; "" when none is chosen.
    QString artKey() const;
    QString locationKey() const;
    void chooseArt(const QString& artKey);
    void chooseLocation(const QString& locationKey);

    // Stores the window's size in its layout record while it is shown and not minimised.
    void Form_Resize();

protected:
    // Fits every shown column no one has sized to its caption and its values; the first show
    // does it, and a window that builds its columns again after that calls it once they are.
    void fitUnsizedColumns(ListCode::FitRoom room = ListCode::FitRoom::WithinList);
    // Shows the menus the window has put in menubar() on its menu band.
    void showMenuBar();
    const QLoggingCategory& log() const { return m_log; }

    // The list of the program whose rows are being dropped here; null for a drop from this very
    // list or from anything else.
    GridView* droppedFromList() const;

    // The list's events and the bars' commands; each runs in the event guard, so what it
    // raises is shown once and logged. A drop reaches the window unless it came from another
    // program: that one the frame handles (a member's photo, where the kind takes pictures).
    virtual void listDropped(const QMimeData* data, Qt::DropAction effect, Qt::MouseButtons buttons,
                             Qt::KeyboardModifiers modifiers, double x, double y);
    virtual void listMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                               double y);
    virtual void listDoubleClicked(int row);
    virtual void listExpanded(int row);
    virtual void listCellEdited(int row, int column);
    // After the width has been stored with the layout.
    virtual void listColumnResized(GridLevel* level, int column);
    // A header click and a column's new width, by default sorted and stored as every list
    // window does (a click that ends a resize sorts nothing); only with a saved layout.
    virtual void listHeaderClicked(GridLevel& level, int column, GridHeaderClick kind);
    virtual void storeColumnWidth(GridLevel& level, int column, int widthPixels);
    virtual void menuClicked(int index);
    virtual void menuOpening(int index);
    virtual void toolClicked(QAction* tool);
    // The window has closed and is on its way out.
    virtual void closed();

    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The first show fits every shown column no one has sized to its caption and its values.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBands(const Parts& parts);
    void wireList(const Parts& parts);
    void guard(const std::function<void()>& work);

    const QLoggingCategory& m_log;
    MemberPhoto m_photo;
    bool m_columnsFitted = false; // or not to be fitted
    cLimitWindowSize m_limit;
    std::shared_ptr<cformdefault> m_defaults;
    PopupMenu m_menubar;

    QWidget* m_cbar;
    QMenuBar* m_ctbmenu;
    QToolBar* m_ctb;
    QComboBox* m_cmbArt = nullptr;
    QComboBox* m_cmbdojang = nullptr;
    QLineEdit* m_txtSearch = nullptr;
    GridView* m_list;
    QStatusBar* m_sb;
    QList<QLabel*> m_panels;
    QHash<QString, QAction*> m_tools; // the toolbar's buttons by their keys
    cDrag* m_drag;
    cToolTip* m_tips = nullptr;
    QString m_tipKey;
};
