// The run-time prompt: the window with its header and tabs put away, the extracts of one run on
// the panel, and the destinations the report's template allows.
#include "core/DBCalls.h"
#include "core/ui/EventGuard.h"
#include "core/ui/HTMLHelp.h"
#include "core/ui/help.h"
#include "lists/cVBALImageList.h"
#include "menus/menusIcons.h"
#include "platform/base/Twips.h"
#include "platform/querypanel/ui/QueryPanel.h"
#include "reports/reporting.h"
#include "reports/ui/frmReport.h"

#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

struct PromptDestination
{
    QString caption;
    QString key;
    QString icon; // key in the shared icons
};

// What a destination kind may become besides a data export; the first is selected at the start.
QList<PromptDestination> promptDestinations(const QString& kind)
{
    if (kind == QLatin1String("printer"))
        return {{QStringLiteral("Crystal Report"), QStringLiteral("file"), kind}};
    if (kind == QLatin1String("wordmail")) {
        return {{QStringLiteral("Word Email Merge"), QStringLiteral("wordemail"), kind},
                {QStringLiteral("Word Document Merge"), QStringLiteral("wordfile"),
                 QStringLiteral("worddoc")}};
    }
    if (kind == QLatin1String("worddoc"))
        return {{QStringLiteral("Word Document Merge"), QStringLiteral("wordfile"), kind}};
    if (kind == QLatin1String("envelope"))
        return {{QStringLiteral("Email Merge"), QStringLiteral("file"), kind}};
    if (kind == QLatin1String("disk"))
        return {};
    return {{QStringLiteral("Unrecognised File Format"), QStringLiteral("delete"), kind}};
}

bool promptKindKnown(const QString& kind)
{
    for (const char* known : {"printer", "wordmail", "worddoc", "envelope", "disk"}) {
        if (kind == QLatin1String(known))
            return true;
    }
    return false;
}

} // namespace

int frmReport::promptForRun(QWidget* owner, const QString& key, const QString& name,
                            cReportTables& extracts, QString& file, QVariant& email)
{
    QPointer<frmReport> prompt = new frmReport;
    const int result = prompt->PrintParams(owner, key, name, extracts, file, email);
    delete prompt.data();
    return result;
}

int frmReport::PrintParams(QWidget* owner, const QString& key, const QString& name,
                           cReportTables& extracts, QString& file, QVariant& email)
{
    // The run drops the instance: closing it only ends the prompt.
    setAttribute(Qt::WA_DeleteOnClose, false);
    reportkey = key;
    m_editor = false;
    txtname->setText(name);
    markChanged();
    qpanel->setConnectionString(DBCalls::gConn().connectionString());
    qpanel->Activate();
    loadExtractList(&extracts);
    fillDestinations(file, email);
    refreshCaption();
    enableExtractControls();
    if (tlsttables->topLevelItemCount() > 0)
        tlsttables->setCurrentItem(tlsttables->topLevelItem(0)); // loads it into the panel

    if (owner) {
        setParent(owner->window(), Qt::Window);
        setWindowModality(Qt::WindowModal);
    } else {
        setWindowModality(Qt::ApplicationModal);
    }
    // The list of extracts keeps its width and the panel's page takes what its widest condition
    // row needs, so that each row shows whole; the screen's fit shrinks it where there is no room.
    auto* split = qobject_cast<QSplitter*>(tabs->parentWidget());
    const int page = tabs->sizeHint().width();
    const QMargins margins = layout()->contentsMargins();
    resize(std::max(minimumWidth(), margins.left() + kExtractsWidth + split->handleWidth() + page +
                                        margins.right()),
           minimumHeight());
    split->setSizes({kExtractsWidth, page});
    m_promptResult = 0;
    QPointer<frmReport> self(this);
    QEventLoop loop;
    m_promptLoop = &loop;
    show();
    loop.exec(QEventLoop::DialogExec);
    if (!self)
        return 0; // gone with its owner
    m_promptLoop = nullptr;
    if (m_promptResult == 1) {
        // Only the merges that send mail keep the e-mail field; a data export has no template.
        if (m_destination != QLatin1String("wordemail") && m_destination != QLatin1String("file"))
            email = QVariant();
        if (m_destination == QLatin1String("disk") || m_destination == QLatin1String("delete"))
            file.clear();
    }
    return m_promptResult;
}

void frmReport::fillDestinations(const QString& file, const QVariant& email)
{
    pHeader->hide();
    tabs->setCurrentIndex(0);
    tabs->tabBar()->hide();
    btnOK->setText(QStringLiteral("Generate"));
    refreshCaption();
    lblEmail->setText(QStringLiteral("Destination:"));
    cmbemail->setMinimumWidth(cmbemail->minimumSizeHint().width() + Twips::toPixels(250));

    cmbemail->clear();
    const QString kind = reporting::destkind(file, email);
    QList<PromptDestination> entries = promptDestinations(kind);
    entries << PromptDestination{QStringLiteral("Disk File"), QStringLiteral("disk"),
                                 QStringLiteral("disk")};
    for (const PromptDestination& entry : entries) {
        const int icon = menus::iconIndex(entry.icon);
        cmbemail->addItem(icon < 0 ? QIcon() : menus::gIcons().ItemCopyOfIcon(icon), entry.caption,
                          entry.key);
    }
    cmbemail->setCurrentIndex(kind == QLatin1String("disk") ? -1 : 0);
    cmbemail->setEnabled(promptKindKnown(kind) && cmbemail->count() >= 2);
}

void frmReport::keyPressEvent(QKeyEvent* event)
{
    if (!m_editor && event->key() == Qt::Key_F1) {
        EventGuard::run(lcReportWindow(), [this] {
            if (HTMLHelp* h = help::gHelp()) {
                h->setHHTopicURL(QStringLiteral("reports.html#prompt"));
                h->HHDisplayTopicURL(this);
            }
        });
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
