/*
 * Offers two ways of making a missing report template and carries out the one picked. The layout
 * choice is left to the callback given at construction; the mail-merge choice writes an empty RTF
 * file under a free name and hands it to the desktop. Either way the dialog ends, accepted when
 * the work succeeded and rejected on failure or Cancel. Only the mail-merge path fills created(),
 * so an accepted dialog with an empty path means that the callback made the layout.
 */
#include "reports/ui/dlgCreateReportTemplate.h"

#include "core/Dialogs.h"
#include "reports/ReportTemplates.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// "New template.rtf", or "New template 2.rtf" and so on when that name is taken.
QString freeTemplateName(const QString& folder)
{
    QString path = folder + QStringLiteral("New template.rtf");
    // With "New template.rtf" and "New template 2.rtf" both present, n runs 2, 3 and the name with
    // 3 comes back. The folder must end in a separator, because the name is appended directly.
    for (int n = 2; QFile::exists(path); ++n)
        path = folder + QStringLiteral("New template %1.rtf").arg(n);
    return path;
}

} // namespace

dlgCreateReportTemplate::dlgCreateReportTemplate(QWidget* owner, std::function<bool()> makeLayout)
    : QDialog(owner),
      m_label(new QLabel(QStringLiteral("There is currently no template file associated with this "
                                        "report, what type would you like to create?"),
                         this)),
      m_crystal(new QPushButton(QStringLiteral("New Report Layout"), this)),
      m_word(new QPushButton(QStringLiteral("New Word mail merge Template"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)), m_makeLayout(std::move(makeLayout))
{
    setWindowTitle(QStringLiteral("Create Report Template"));
    setModal(true);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setWordWrap(true);
    m_crystal->setObjectName(QStringLiteral("cmdCrystal"));
    // An empty std::function converts to false, which leaves the button visible but disabled.
    m_crystal->setEnabled(bool(m_makeLayout));
    m_word->setObjectName(QStringLiteral("cmdWord"));
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_crystal);
    layout->addWidget(m_word);
    layout->addWidget(m_cancel);
    connect(m_crystal, &QPushButton::clicked, this, &dlgCreateReportTemplate::cmdCrystal_Click);
    connect(m_word, &QPushButton::clicked, this, &dlgCreateReportTemplate::cmdWord_Click);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The title bar shows the whole title (in the bold a title bar uses) beside its icon and
    // buttons, which take about a bar's height each.
    QFont bold = font();
    bold.setBold(true);
    const int bar = std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this),
                             QFontMetrics(bold).height() + 6);
    // A title 150 pixels wide with a bar of 30 gives a minimum of 150 + 5 * 30 = 300 pixels.
    setMinimumWidth(QFontMetrics(bold).horizontalAdvance(windowTitle()) + 5 * bar);
}

void dlgCreateReportTemplate::cmdWord_Click()
{
    const QString folder = ReportTemplates::reportsFolder();
    // The result needs no test here: a folder that could not be made shows up as the failed open
    // below, which tells the user the reason.
    QDir().mkpath(folder);
    const QString path = freeTemplateName(folder);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("{\\rtf1\\ansi\\deff0\n}\n") < 0) {
        Dialogs::inform(windowTitle(),
                        QStringLiteral("A new document could not be made in %1: %2")
                            .arg(QDir::toNativeSeparators(folder), file.errorString()),
                        Dialogs::Icon::Warning);
        reject();
        return;
    }
    // Closed before the desktop is asked to open it, so that the buffered text is on disk by then.
    file.close();
    m_created = path;
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    accept();
}

void dlgCreateReportTemplate::cmdCrystal_Click()
{
    // The callback is tested first because calling an empty std::function throws, and this public
    // method can be called while the button is disabled.
    if (m_makeLayout && m_makeLayout())
        accept();
    else
        reject();
}
