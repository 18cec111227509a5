// "About Spanbar Control": the library's version and a link to the project's web site.
#pragma once

#include "controls/spanbar/SpanbarExport.h"

#include <QDialog>
#include <QUrl>
#include <functional>

class QPushButton;

class SPANBAR_EXPORT SpanbarAboutBox : public QDialog
{
    Q_OBJECT

public:
    // Hands an address to the desktop; true when it was opened.
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit SpanbarAboutBox(QWidget* parent = nullptr);

    static QString version();
    static QUrl webSite();
    // Tests stand in for the desktop here.
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }

private:
    void cmdLink_Click();

    QPushButton* m_link = nullptr;
    UrlOpener m_opener;
};
