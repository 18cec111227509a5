/*
 * Collects the details of a mail server login and checks them for completeness, without trying
 * them out. ask runs the whole exchange: start fills the fields and remembers the server it began
 * with, the slots keep the port in step with the security and refuse incomplete input, and the
 * accepted fields are copied into an Answer. One table serves the list, the lookup of the current
 * security and the usual ports, so an index in the list is also an index in the table.
 */
#include "reports/ui/dlgMailServer.h"

#include "core/Dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The security choices in the order of the list, with the port each usually goes with.
struct MailSecurityChoice
{
    // Read as Latin-1 when the list is filled, so the text must keep to that character set.
    const char* text;
    Mail::Security security;
    int port;
};
// Row 0 is also the fallback when the current security matches no row. The rest of the dialog
// finds its rows by index or by value, so a row added here reaches the list, the lookup and the
// port rule together.
const MailSecurityChoice kMailSecurityChoices[] = {
    {"STARTTLS", Mail::Security::StartTls, 587},
    {"SSL/TLS", Mail::Security::Tls, 465},
    {"None (only on the school's own network)", Mail::Security::None, 25},
};

} // namespace

dlgMailServer::dlgMailServer(QWidget* owner)
    : QDialog(owner), m_reason(new QLabel(this)), m_server(new QLineEdit(this)),
      m_port(new QSpinBox(this)), m_security(new QComboBox(this)), m_user(new QLineEdit(this)),
      m_password(new QLineEdit(this)), m_sender(new QLineEdit(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Mail Server"));
    setModal(true);
    m_reason->setWordWrap(true);
    m_reason->setObjectName(QStringLiteral("reason"));
    m_server->setObjectName(QStringLiteral("server"));
    m_server->setPlaceholderText(QStringLiteral("smtp.example.com"));
    m_port->setObjectName(QStringLiteral("port"));
    // The spin box clamps what it is given, so a stored port of 0 is shown as 1.
    m_port->setRange(1, 65535);
    m_security->setObjectName(QStringLiteral("security"));
    for (const MailSecurityChoice& choice : kMailSecurityChoices)
        m_security->addItem(QString::fromLatin1(choice.text));
    m_user->setObjectName(QStringLiteral("user"));
    m_user->setPlaceholderText(QStringLiteral("empty when the server asks for no login"));
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_sender->setObjectName(QStringLiteral("sender"));
    m_sender->setPlaceholderText(QStringLiteral("office@yourschool.example"));
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Server:"), m_server);
    fields->addRow(QStringLiteral("Port:"), m_port);
    fields->addRow(QStringLiteral("Security:"), m_security);
    fields->addRow(QStringLiteral("User name:"), m_user);
    fields->addRow(QStringLiteral("Password:"), m_password);
    fields->addRow(QStringLiteral("Sender address:"), m_sender);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_reason);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    connect(m_ok, &QPushButton::clicked, this, &dlgMailServer::OKButton_Click);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the list is filled, because adding the first item already moves the current
    // index from -1 to 0 and would call the slot.
    connect(m_security, &QComboBox::currentIndexChanged, this, &dlgMailServer::security_Changed);
}

void dlgMailServer::start(const MailServer::Settings& current, const QString& reason,
                          bool passwordKept)
{
    m_reason->setText(reason.isEmpty()
                          ? QStringLiteral("The e-mail merge sends its messages through this "
                                           "mail server. Your e-mail provider gives these "
                                           "details.")
                          : reason);
    m_server->setText(current.server.host);
    int index = 0;
    for (int i = 0; i < int(std::size(kMailSecurityChoices)); ++i)
        if (kMailSecurityChoices[i].security == current.server.security)
            index = i;
    // Has to name the row being shown, since security_Changed compares the port with the usual
    // port of this row.
    m_lastSecurity = index;
    {
        // Filling the list must not pass for a choice by the user: the stored port, set next,
        // stands even when it is not the usual one. The blocker ends with this block, so later
        // choices are heard again.
        const QSignalBlocker quiet(m_security);
        m_security->setCurrentIndex(index);
    }
    m_port->setValue(current.server.port);
    m_user->setText(current.server.user);
    m_password->clear();
    // The kept password is not put into the field; this placeholder is the only sign that the
    // field may stay empty.
    m_password->setPlaceholderText(passwordKept ? QStringLiteral("unchanged") : QString());
    m_started = current.server;
    m_passwordKept = passwordKept;
    m_sender->setText(current.server.sender);
}

void dlgMailServer::security_Changed(int index)
{
    // A port that was the usual one of the last choice follows the new choice.
    if (index < 0 || index >= int(std::size(kMailSecurityChoices)))
        return;
    // Going from STARTTLS with 587 to SSL/TLS gives 465. A port typed by hand, such as 2525,
    // differs from the last row's usual one and is left alone.
    if (m_port->value() == kMailSecurityChoices[m_lastSecurity].port)
        m_port->setValue(kMailSecurityChoices[index].port);
    // Recorded even when the port stayed, so that the next change is compared with the row now
    // shown.
    m_lastSecurity = index;
}

void dlgMailServer::OKButton_Click()
{
    // Returns nothing, so `return refuse(...)` shows the message, puts the cursor in the field
    // concerned and leaves the slot before accept(), with the dialog still open.
    const auto refuse = [](QWidget* field, const QString& text) {
        Dialogs::inform(QStringLiteral("Mail Server"), text, Dialogs::Icon::Warning);
        field->setFocus();
    };
    if (m_server->text().trimmed().isEmpty())
        return refuse(m_server, QStringLiteral("Enter the name of the mail server, for example "
                                               "smtp.example.com."));
    if (!Mail::isAddress(m_sender->text().trimmed()))
        return refuse(m_sender, QStringLiteral("Enter the e-mail address the messages come from, "
                                               "for example office@yourschool.example."));
    // The kept password belongs to the user of the server the dialog started with.
    const bool sameLogin = m_user->text().trimmed() == m_started.user &&
                           m_server->text().trimmed() == m_started.host &&
                           m_port->value() == m_started.port;
    // An empty password passes in two cases: there is no user name, or a password is kept and
    // user, host and port are all as they were at the start. Changing only the port from 587 to
    // 465 therefore asks for the password again.
    if (!m_user->text().trimmed().isEmpty() && m_password->text().isEmpty() &&
        !(m_passwordKept && sameLogin))
        return refuse(m_password, QStringLiteral("Enter the password of the user name, or clear "
                                                 "the user name when the server asks for no "
                                                 "login."));
    accept();
}

std::optional<dlgMailServer::Answer> dlgMailServer::ask(QWidget* owner,
                                                        const MailServer::Settings& current,
                                                        const QString& reason, bool passwordKept)
{
    dlgMailServer dialog(owner);
    dialog.start(current, reason, passwordKept);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The answer starts from default values, not from `current`, so a setting added later has to
    // be copied here or it is lost.
    Answer answer;
    answer.settings.server.host = dialog.m_server->text().trimmed();
    answer.settings.server.port = dialog.m_port->value();
    // An index of -1, meaning no current row, becomes row 0 instead of reading before the table.
    answer.settings.server.security =
        kMailSecurityChoices[qMax(0, dialog.m_security->currentIndex())].security;
    answer.settings.server.user = dialog.m_user->text().trimmed();
    answer.settings.server.sender = dialog.m_sender->text().trimmed();
    answer.settings.confirmed = true;
    // Taken as typed, unlike the other texts, because blanks at either end may belong to a
    // password.
    answer.password = dialog.m_password->text();
    return answer;
}
