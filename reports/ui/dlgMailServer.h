// The "Mail Server" dialog: the server the e-mail merge sends through (name, port, security),
// the user name and password it logs in with, and the address the messages come from. Shown
// at the first e-mail merge, after the server could not be reached or refused the login, and
// when the password is needed and neither memory nor a keyring holds it.
#pragma once

#include "reports/MailServer.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class dlgMailServer : public QDialog
{
    Q_OBJECT
public:
    explicit dlgMailServer(QWidget* owner);

    struct Answer
    {
        MailServer::Settings settings; // confirmed
        QString password;              // empty: keep the one already kept
    };
    // Shows the dialog modally over `owner`, filled from `current`, with `reason` above the
    // fields when there is one. `passwordKept` tells the user an empty password field keeps
    // the password already kept. None when cancelled.
    static std::optional<Answer> ask(QWidget* owner, const MailServer::Settings& current,
                                     const QString& reason, bool passwordKept);

    QLabel* reason() const { return m_reason; }
    QLineEdit* server() const { return m_server; }
    QSpinBox* port() const { return m_port; }
    QComboBox* security() const { return m_security; }
    QLineEdit* user() const { return m_user; }
    QLineEdit* password() const { return m_password; }
    QLineEdit* sender() const { return m_sender; }
    QPushButton* OKButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    void OKButton_Click();
    void security_Changed(int index);

private:
    void start(const MailServer::Settings& current, const QString& reason, bool passwordKept);

    QLabel* m_reason;
    QLineEdit* m_server;
    QSpinBox* m_port;
    QComboBox* m_security;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLineEdit* m_sender;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    int m_lastSecurity = 0;
    Mail::SmtpServer m_started;
    bool m_passwordKept = false;
};
