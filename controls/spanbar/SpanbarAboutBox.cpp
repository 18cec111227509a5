#include "controls/spanbar/SpanbarAboutBox.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Blue at rest, red under the pointer, always underlined: a web link drawn on a button.
class LinkButton : public QPushButton
{
public:
    LinkButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
    {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        QFont underlined = font();
        underlined.setUnderline(true);
        setFont(underlined);
        paintIn(Qt::blue);
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        paintIn(Qt::red);
        QPushButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        paintIn(Qt::blue);
        QPushButton::leaveEvent(event);
    }

private:
    void paintIn(const QColor& colour)
    {
        // The colour is changed in a copy of the palette, so it takes effect only once setPalette
        // hands the copy back.
        QPalette p = palette();
        p.setColor(QPalette::ButtonText, colour);
        setPalette(p);
    }
};

} // namespace

SpanbarAboutBox::SpanbarAboutBox(QWidget* parent)
    : QDialog(parent), m_opener([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    setWindowTitle(QStringLiteral("About Spanbar Control"));
    auto* layout = new QVBoxLayout(this);
    auto* versionLabel = new QLabel(QStringLiteral("Spanbar Control. Version ") + version(), this);
    versionLabel->setObjectName(QStringLiteral("lblVersion"));
    layout->addWidget(versionLabel);
    layout->addWidget(new QLabel(QStringLiteral("Copyright Corvessa. All rights reserved."), this));

    auto* site = new QHBoxLayout;
    site->addWidget(new QLabel(QStringLiteral("Web site:"), this));
    m_link = new LinkButton(webSite().toString(), this);
    m_link->setObjectName(QStringLiteral("cmdLink"));
    // Push buttons in a dialog are auto-default in Qt; without this, Enter could follow the link
    // instead of pressing OK.
    m_link->setAutoDefault(false);
    connect(m_link, &QPushButton::clicked, this, &SpanbarAboutBox::cmdLink_Click);
    site->addWidget(m_link);
    site->addStretch();
    layout->addLayout(site);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QString SpanbarAboutBox::version()
{
#ifdef SPANBAR_VERSION
    const QString built = QStringLiteral(SPANBAR_VERSION);
#else
    const QString built;
#endif
    // Covers a build that leaves SPANBAR_VERSION undefined as well as one that defines it as an
    // empty text.
    return built.isEmpty() ? QStringLiteral("unknown") : built;
}

QUrl SpanbarAboutBox::webSite()
{
    return QUrl(QStringLiteral("https://www.corvessa.com/talvora/spanbar"));
}

void SpanbarAboutBox::cmdLink_Click()
{
    const QUrl url = webSite();
    // Only web addresses leave the program.
    const bool web =
        url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    // The scheme is tested first, so an address of another kind goes straight to the warning
    // without reaching the opener.
    if (web && m_opener(url))
        return;
    // open() returns at once, so the box lives on the heap and deletes itself when it is closed.
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                QStringLiteral("Can't open URL."), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
