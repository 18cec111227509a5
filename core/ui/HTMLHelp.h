// The help object: opens the program's help book in help windows at its contents, index,
// search, a topic or a keyword, shows text popups and closes every help window it opened.
// Its own messages appear in boxes captioned "HTML Help Class".
#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

class HelpWindow;
class QWidget;

class HTMLHelp
{
public:
    enum PopupType
    {
        NoPopup = 0,
        LiteralTextPopup = 4, // HHPopupText
    };

    HTMLHelp() = default;
    ~HTMLHelp(); // closes its help windows
    HTMLHelp(const HTMLHelp&) = delete;
    HTMLHelp& operator=(const HTMLHelp&) = delete;

    // The help file: the contents page of the book. EnsureFileExists completes a bare name.
    QString CHMFile() const { return m_chmFile; }
    void setCHMFile(const QString& file) { m_chmFile = file; }
    // The help window type; one window per type and file. Blank means the default, "Main".
    QString HHWindow() const { return m_window; }
    void setHHWindow(const QString& type) { m_window = type; }
    QString HHTopicURL() const { return m_topicUrl; }
    void setHHTopicURL(const QString& page) { m_topicUrl = page; }
    QString HHKeyword() const { return m_keyword; }
    void setHHKeyword(const QString& keyword) { m_keyword = keyword; }
    // True: a help window is owned by the window the caller passes and stays in front of it.
    bool HHShowOnTop() const { return m_showOnTop; }
    void setHHShowOnTop(bool onTop) { m_showOnTop = onTop; }

    // Popup settings; a shown popup puts the style back to its defaults.
    void setHHPopupType(int type) { m_popupType = type; }
    void setHHPopupText(const QString& text) { m_popupText = text; }
    void setHHPopupTextColor(const QColor& colour) { m_popupTextColour = colour; }
    void setHHPopupBackColor(const QColor& colour) { m_popupBackColour = colour; }
    void setHHPopupCustomTextColor(const QColor& colour) { m_popupCustomTextColour = colour; }
    void setHHPopupCustomBackColor(const QColor& colour) { m_popupCustomBackColour = colour; }
    bool HHPopupCustomColors() const { return m_popupCustomColours; }
    void setHHPopupCustomColors(bool custom) { m_popupCustomColours = custom; }
    void setHHPopupTextFont(const QString& family) { m_popupFont = family; }
    void setHHPopupTextSize(const QString& points) { m_popupSize = points; }
    void setHHPopupTextBold(bool bold) { m_popupBold = bold; }
    void setHHPopupTextItalic(bool italic) { m_popupItalic = italic; }
    void setHHPopupTextUnderline(bool underline) { m_popupUnderline = underline; }

    // Display calls: check the help file, find or make the help window and show it there.
    void HHDisplayContents(QWidget* owner);
    void HHDisplayIndex(QWidget* owner);
    void HHDisplaySearch(QWidget* owner);
    void HHDisplayTopicURL(QWidget* owner);
    void HHDisplayKeyword(QWidget* owner);
    // A text popup at the mouse position (type 4: HHPopupText); the popup is returned, or
    // null when nothing was shown.
    QWidget* HHDisplayPopup(QWidget* owner);
    // Puts the program into "What's This?" mode: the next click on a control shows its help.
    void HHInvokeWhatsThisHelp(QWidget* window);
    // Closes every help window this object opened; never fails.
    void HHClose();

    // The help window opened last by a display call; when there is none, the warning "No HTML
    // Help window handle to retrieve." and null.
    HelpWindow* HHWndHandle();

    // Completes a name without a folder to the program's help folder (it is changed in place);
    // true when the file exists, else a warning.
    bool EnsureFileExists(QString& fileToFind);

    // Where the help pages shipped with the program are found.
    static QString programHelpFolder();

private:
    bool helpFileCheck(const QString& file) const;
    HelpWindow* displayWindow(QWidget* owner);

    QString m_chmFile;
    QString m_window;
    QString m_topicUrl;
    QString m_keyword;
    bool m_showOnTop = false;

    int m_popupType = NoPopup;
    QString m_popupText;
    QColor m_popupTextColour;
    QColor m_popupBackColour;
    QColor m_popupCustomTextColour;
    QColor m_popupCustomBackColour;
    bool m_popupCustomColours = false;
    QString m_popupFont;
    QString m_popupSize;
    bool m_popupBold = false;
    bool m_popupItalic = false;
    bool m_popupUnderline = false;

    QList<QPointer<HelpWindow>> m_windows;
    QPointer<HelpWindow> m_last;
};
