// The e-mail merge against a mail server on loopback: one message a member with an address,
// the members without one counted, the mail server settings asked for at the first merge and
// the password kept in the keyring or, without one, in memory for the run; a refused login,
// a server nobody runs and a server without STARTTLS stop the merge before anything is sent
// and bring the settings back.
#include "core/SettingsStore.h"
#include "platform/mail/Keyring.h"
#include "reports/MailServer.h"
#include "reports/ui/MailMerge.h"
#include "reports/ui/ReportRun.h"
#include "reports/ui/dlgMailServer.h"
#include "tests/reports/MarkedUpNames.h"
#include "tests/reports/PreviewFixture.h"
#include "tests/reports/ReportCallers.h"
#include "tests/support/PendingEvents.h"
#include "tests/support/ProgressWatch.h"
#include "tests/support/SmtpTestServer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

namespace {

// The field's stored result is the word "name", so a greeting such as "Dear Ann" in a sent part
// shows that the field was merged and not just copied from the template.
const char* const kMailLetter = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Dear "
                                "{\\field{\\*\\fldinst MERGEFIELD name}{\\fldrslt name}}, "
                                "welcome to the dojo.\\par}";
// The dash and the long vowels lie outside ASCII, so comparing the received subject with this name
// also tests that such characters survive the mail header.
const QString kMailReport = QStringLiteral("Welcome \u2014 D\u014dj\u014d news");
// One constant is what the server demands, what the dialog types and what is searched for in the
// settings file and the log, so the three cannot drift apart.
const QString kMailPassword = QStringLiteral("Tr0ub4dor&3-desk");

// Answers each "Mail Server" dialog as it opens: the server's fields when `fill` is set, the
// password, then OK; or Cancel. Keeps the reason each one showed.
class MailServerAnswers : public QObject
{
public:
    // The merge creates the dialog itself and hands no pointer to the test, so the filter sits on
    // the application, which sees the events of every object. It must be in place before
    // runreport, or nothing would answer the dialog.
    explicit MailServerAnswers(quint16 port) : m_port(port) { qApp->installEventFilter(this); }
    ~MailServerAnswers() override { qApp->removeEventFilter(this); }

    // When false, the dialog keeps the fields it loaded from the stored settings, and only the
    // password is typed.
    bool fill = true;
    bool cancel = false;
    // A position in the dialog's security list, so it depends on the order of the entries there.
    int securityIndex = 2; // none
    QString password = kMailPassword;
    QStringList reasons;
    QStringList passwordHints; // what the empty password field says

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<dlgMailServer*>(watched);
        if (!dialog || event->type() != QEvent::Show)
            return false;
        // Both texts are read as the dialog appears, before any answer can change or close it.
        reasons << dialog->reason()->text();
        passwordHints << dialog->password()->placeholderText();
        // Clicking inside the Show event would close the dialog while it is still being shown. The
        // zero timer puts the answer off until control is back in the event loop, and with the
        // dialog as context it is dropped if the dialog goes first.
        QTimer::singleShot(0, dialog, [this, dialog] {
            EXPECT_EQ(dialog->windowTitle(), "Mail Server");
            // The field opens empty even when a password is kept; only its placeholder tells that
            // there is one.
            EXPECT_TRUE(dialog->password()->text().isEmpty());
            if (cancel) {
                dialog->CancelButton()->click();
                return;
            }
            if (fill) {
                dialog->server()->setText(QStringLiteral("127.0.0.1"));
                dialog->security()->setCurrentIndex(securityIndex);
                dialog->port()->setValue(m_port);
                dialog->user()->setText(QStringLiteral("desk"));
                dialog->sender()->setText(QStringLiteral("office@dojo.example"));
            }
            // The password is typed whether or not the other fields are, since its field opens
            // empty.
            dialog->password()->setText(password);
            dialog->OKButton()->click();
        });
        // The event is only observed; returning true would keep it from the dialog.
        return false;
    }

private:
    quint16 m_port;
};

// A keyring that answers from memory.
class MailTestKeyring : public Mail::Keyring
{
public:
    // A missing key is answered with NotFound and leaves the caller's string as it was, so it
    // differs from an empty password that was stored.
    Read read(const QString& key, QString& password) override
    {
        if (!kept.contains(key))
            return Read::NotFound;
        password = kept.value(key);
        return Read::Found;
    }
    bool write(const QString& key, const QString& password) override
    {
        kept.insert(key, password);
        return true;
    }
    void remove(const QString& key) override { kept.remove(key); }
    // Open to the tests, which count its entries to see whether a password was kept or forgotten.
    QHash<QString, QString> kept;
};

} // namespace

class MailMergeEmailTest : public PreviewFixture
{
protected:
    void SetUp() override
    {
        PreviewFixture::SetUp();
        // runreport reaches the merge through this shared table of steps, which TearDown empties
        // again.
        reporting::runSteps().merge = &reporting::runmerge;
        writeTemplate(QStringLiteral("welcome.rtf"), QString::fromLatin1(kMailLetter));
        // The server has to listen before a test asks for its port, which goes into the stored
        // settings or into the dialog's answers.
        ASSERT_TRUE(server.listen());
        server.requireLogin(QStringLiteral("desk"), kMailPassword);
        // The email column is what sends this report by e-mail. It names the table's column, while
        // the extract delivers the addresses under the heading Member Email.
        db().execNative("insert into reports (db, k, name, file, email) values ('HQ', 'HQ.w', ?, "
                        "'welcome.rtf', 'Members.[email]')",
                        {kMailReport});
        // One member by default, so a test that sets no others expects one message a merge.
        setMembers("select 'Ann' as name, 'ann@dojo.example' as [Member Email]");
    }
    void TearDown() override
    {
        // The steps, the passwords in memory, the keyring and the stored settings all outlive the
        // fixture object. Each is reset so that the next test begins like a first merge, with
        // nothing known.
        reporting::runSteps() = {};
        MailServer::forgetPasswordsInMemory();
        Mail::installKeyring(nullptr);
        SettingsStore::open()->remove(QStringLiteral("Mail Server"));
        PreviewFixture::TearDown();
    }

    void setMembers(const QString& sql)
    {
        // The inserted row has a fixed key, and SetUp has already written one, so the old row goes
        // first; otherwise the report would have two.
        db().execNative("delete from reporttables where reportk = 'HQ.w'");
        db().execNative("insert into reporttables (db, k, reportk, tablename, sql) values "
                        "('HQ', 'HQ.w.t', 'HQ.w', 'Members', ?)",
                        {sql});
    }
    // Settings as the dialog leaves them.
    void storeSettings(Mail::Security security)
    {
        MailServer::Settings settings;
        settings.server = {QStringLiteral("127.0.0.1"),
                           int(server.port()),
                           security,
                           QStringLiteral("desk"),
                           QStringLiteral("office@dojo.example"),
                           {}};
        // Confirmed settings are used without asking. The password is not among them: a test
        // either keeps it with keepPassword or lets the dialog ask for it.
        settings.confirmed = true;
        MailServer::save(settings);
    }
    static QByteArray fileText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void expectPasswordNowhereInClear()
    {
        // The whole file is searched as bytes, whichever key the password might have been written
        // under.
        EXPECT_FALSE(fileText(SettingsStore::open()->fileName()).contains(kMailPassword.toUtf8()));
        EXPECT_FALSE(logText().contains(kMailPassword.toUtf8()));
    }

    SmtpTestServer server;
    ParametersOnlyCaller caller;
};

TEST_F(MailMergeEmailTest, EachMemberWithAnAddressGetsTheLetterAndTheOthersAreCounted)
{
    // One member for each outcome: Ann and Zoë are sent a letter, Dee is refused by the server,
    // Ben has no address and Eve's is not valid. The spaces around Zoë's address must be trimmed,
    // not make it invalid.
    setMembers("select 'Ann' as name, 'ann@dojo.example' as [Member Email] "
               "union all select 'Dee', 'dee@gone.example' "
               "union all select 'Zo\u00eb', ' zoe@dojo.example ' "
               "union all select 'Ben', null "
               "union all select 'Eve', 'eve at home'");
    // A refusal of one recipient is counted and the merge goes on, unlike a refused login, which
    // stops it.
    server.refuseRecipient(QStringLiteral("dee@gone.example"));
    MailServerAnswers answers(server.port());
    // Printing directly changes nothing but the progress window: e-mail still goes.
    for (const bool directPrint : {false, true}) {
        SCOPED_TRACE(directPrint);
        // The server keeps its messages over both passes, so each pass counts from here: from 0 in
        // the first and from 2 in the second.
        const qsizetype before = server.received().size();
        dialogs().clear();
        ProgressWatch progress;
        reporting::runreport(QStringLiteral("HQ.w"), &caller, directPrint);

        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().title, "Mail Merge");
        // The four lines account for all five members: 2 sent, 1 without an address, 1 not valid
        // and 1 refused.
        EXPECT_EQ(dialogs().messages().first().text,
                  "2 e-mail messages were sent.\n"
                  "1 member has no e-mail address.\n"
                  "1 member has an e-mail address that is not valid and was not sent one.\n"
                  "The mail server refused 1 address; that member was not sent one.");
        EXPECT_EQ(progress.shown.isEmpty(), directPrint);
        // Asserted, because the loop below reads entries before + 0 and before + 1, which must
        // exist.
        ASSERT_EQ(server.received().size() - before, 2);
        const struct
        {
            const char* to;
            QString name;
        } expected[] = {{"ann@dojo.example", QStringLiteral("Ann")},
                        {"zoe@dojo.example", QStringLiteral("Zo\u00eb")}};
        for (int i = 0; i < 2; ++i) {
            const SmtpTestServer::Received mail = server.received().at(before + i);
            EXPECT_EQ(mail.mailFrom, "office@dojo.example");
            // The envelope names one recipient, with the spaces gone, so no member's address
            // travels with another's letter.
            EXPECT_EQ(mail.rcptTo, QStringList{QString::fromLatin1(expected[i].to)});
            EXPECT_EQ(mail.header("To"), QString::fromLatin1(expected[i].to));
            EXPECT_EQ(mail.header("From"), "office@dojo.example");
            EXPECT_EQ(mail.header("Subject"), kMailReport);
            EXPECT_TRUE(mail.header("Content-Type").startsWith("multipart/alternative"));
            const QString greeting = QStringLiteral("Dear ") + expected[i].name;
            EXPECT_TRUE(mail.part("text/plain").contains(greeting)) << mail.data.constData();
            EXPECT_TRUE(mail.part("text/html").contains(greeting)) << mail.data.constData();
            EXPECT_TRUE(mail.part("text/html").contains("<html"));
        }
    }
    // The settings were asked for once, at the first merge; the second found them and the
    // password kept in memory.
    EXPECT_EQ(answers.reasons.size(), 1);
    // The one hint is empty because no password was known when the dialog opened in the first
    // pass.
    EXPECT_EQ(answers.passwordHints, QStringList{QString()});
    EXPECT_EQ(MailServer::load().server.sender, "office@dojo.example");
    expectPasswordNowhereInClear();
}

// The talk with the server blocks the merge: a scan arriving, the day's alarm, SIGTERM's pipe or
// a queued closing waits on the event loop until the letters have gone.
TEST_F(MailMergeEmailTest, NothingElseOfTheProgramRunsWhileTheLettersGo)
{
    ASSERT_TRUE(PendingEvents::glibDispatcher()) << "the tests run on Qt's default dispatcher";
    setMembers("select 'Ann' as name, 'ann@dojo.example' as [Member Email] "
               "union all select 'Zo\u00eb', 'zoe@dojo.example'");
    MailTestKeyring keyring;
    // With confirmed settings and the password in the keyring no dialog opens. A dialog would run
    // an event loop of its own and let the waiting events through, which would spoil the check.
    Mail::installKeyring(&keyring);
    storeSettings(Mail::Security::None);
    MailServer::Settings settings = MailServer::load();
    MailServer::keepPassword(settings.server, kMailPassword);
    // Created last, right before the run, so that nothing in the preparation can set the waiting
    // events off.
    PendingEvents pending;

    reporting::runreport(QStringLiteral("HQ.w"), &caller, false);
    EXPECT_EQ(pending.ran(), QStringList()) << "ran inside the merge";
    EXPECT_EQ(server.received().size(), 2);
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages().first().text.startsWith("2 e-mail messages were sent."));
    // The events must still be there and run now: the merge may delay them but not lose them.
    EXPECT_TRUE(pending.runAll()) << "afterwards: " << pending.ran().join(' ').toStdString();
    // The keyring is a local object, so its pointer is taken out before it goes out of scope.
    Mail::installKeyring(nullptr);
}

TEST_F(MailMergeEmailTest, ThePasswordIsAskedOnceARunWithoutAKeyringAndKeptInOne)
{
    struct Case
    {
        const char* name;
        bool keyring;
        int dialogsAfterRestart;
    };
    // After a restart the password has to be typed again without a keyring, one more dialog, and
    // is read back with one, no more dialogs.
    const Case cases[] = {{"no keyring", false, 1}, {"keyring", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MailTestKeyring keyring;
        Mail::installKeyring(c.keyring ? &keyring : nullptr);
        // The case without a keyring ends with its password in memory, which would spare the next
        // case its first dialog.
        MailServer::forgetPasswordsInMemory();
        storeSettings(Mail::Security::None);
        MailServerAnswers answers(server.port());
        // The stored settings are whole, so the dialog comes up for the password alone and its
        // other fields must serve as they were loaded.
        answers.fill = false;
        const qsizetype before = server.received().size();

        reporting::runreport(QStringLiteral("HQ.w"), &caller, false);
        ASSERT_EQ(answers.reasons.size(), 1);
        EXPECT_TRUE(answers.reasons.first().contains("password"))
            << answers.reasons.first().toStdString();
        // Without a keyring installed the local one stays empty; the password then lives in memory
        // only.
        EXPECT_EQ(keyring.kept.size(), c.keyring ? 1 : 0);
        reporting::runreport(QStringLiteral("HQ.w"), &caller, false);
        // Still 1: the second merge of the same run finds the password and does not ask.
        EXPECT_EQ(answers.reasons.size(), 1);

        // The program starts again: memory is gone, the keyring is not.
        MailServer::forgetPasswordsInMemory();
        reporting::runreport(QStringLiteral("HQ.w"), &caller, false);
        // The count is 1 + 1 = 2 without a keyring and 1 + 0 = 1 with one.
        EXPECT_EQ(answers.reasons.size(), 1 + c.dialogsAfterRestart);
        // Three merges to one member give three messages in each case, so the merge after the
        // restart went out too.
        EXPECT_EQ(server.received().size() - before, 3);
        EXPECT_EQ(server.received().last().rcptTo, QStringList{"ann@dojo.example"});
        expectPasswordNowhereInClear();
        Mail::installKeyring(nullptr);
    }
}

TEST_F(MailMergeEmailTest, AServerThatFailsStopsTheMergeAndBringsTheSettingsBack)
{
    struct Case
    {
        const char* name;
        Mail::Security security;
        bool refuseLogin;
        bool serverDown;
        const char* says;
    };
    // A server that offers no STARTTLS is reported in the same words as one that does not answer,
    // so the last two cases expect the same text.
    const Case cases[] = {
        {"refused login", Mail::Security::None, true, false, "refused the user name or password"},
        {"nobody listening", Mail::Security::None, false, true, "could not be reached"},
        {"no STARTTLS", Mail::Security::StartTls, false, false, "could not be reached"},
    };
    setMembers("select 'Ann' as name, 'ann@dojo.example' as [Member Email] "
               "union all select 'Zo\u00eb', 'zoe@dojo.example'");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MailTestKeyring keyring;
        Mail::installKeyring(&keyring);
        storeSettings(c.security);
        // A server of its own for each case, so the messages, logins and passwords it has seen
        // start from nothing.
        SmtpTestServer failing;
        ASSERT_TRUE(failing.listen());
        failing.requireLogin(QStringLiteral("desk"), kMailPassword);
        failing.setRefuseLogin(c.refuseLogin);
        // storeSettings wrote the port of the fixture's server; it is replaced by that of the
        // failing one. The password is kept only afterwards, for the settings the merge will
        // really use.
        MailServer::Settings settings = MailServer::load();
        settings.server.port = failing.port();
        MailServer::save(settings);
        MailServer::keepPassword(settings.server, kMailPassword);
        // Closed only after its port went into the settings, so the merge tries a port where
        // nobody listens any more.
        if (c.serverDown)
            failing.close();
        MailServerAnswers answers(failing.port());
        // Cancelling confirms nothing, so the settings checked below are as the failure left them.
        answers.cancel = true;
        dialogs().clear();

        reporting::runreport(QStringLiteral("HQ.w"), &caller, false);
        // One error for the whole merge, although two members were waiting for a letter.
        ASSERT_EQ(dialogs().messages().size(), 1);
        const Dialogs::Message error = dialogs().messages().first();
        EXPECT_EQ(error.title, "Word Mail Merge Error");
        EXPECT_EQ(error.icon, Dialogs::Icon::Critical);
        EXPECT_TRUE(error.text.contains(QLatin1String(c.says))) << error.text.toStdString();
        EXPECT_TRUE(error.text.contains("No message was sent.")) << error.text.toStdString();
        // The settings come back at once, saying why, and at the next merge until confirmed.
        ASSERT_EQ(answers.reasons.size(), 1);
        // The dialog gives the same reason as the error message, so the user can see which field
        // to correct.
        EXPECT_TRUE(answers.reasons.first().contains(QLatin1String(c.says)));
        // A refused password is gone; any other is kept for the corrected settings.
        EXPECT_EQ(answers.passwordHints.first(), c.refuseLogin ? "" : "unchanged");
        // The failure has taken back the confirmation that storeSettings gave, which is why the
        // next merge will ask again.
        EXPECT_FALSE(MailServer::complete(MailServer::load()));
        EXPECT_TRUE(failing.received().isEmpty());
        EXPECT_EQ(failing.logins(), 0);
        // A refused password is not offered again; over a connection that was to be secured,
        // it never went out.
        EXPECT_EQ(keyring.kept.isEmpty(), c.refuseLogin);
        // The connection stays unencrypted when the server has no STARTTLS, so the merge must stop
        // before the login and not fall back to sending the password in clear.
        if (c.security == Mail::Security::StartTls) {
            EXPECT_TRUE(failing.passwordsOffered().isEmpty());
        }
        expectPasswordNowhereInClear();
        // Three cases share the process, and a password left in memory would reach the next one.
        MailServer::forgetPasswordsInMemory();
        Mail::installKeyring(nullptr);
    }
}

TEST_F(MailMergeEmailTest, TheSettingsDialogKeepsItsFieldsUntilTheyCanBeUsed)
{
    struct Case
    {
        const char* name;
        const char* server;
        const char* user;
        const char* password;
        const char* sender;
        const char* says; // nullptr: accepted
    };
    // A server name of one space counts as missing. A password is demanded only with a user:
    // "desk" without one is refused, while both left empty mean a server that needs no login.
    const Case cases[] = {
        {"no server", " ", "desk", "pw", "office@dojo.example", "name of the mail server"},
        {"sender not an address", "smtp.dojo.example", "desk", "pw", "office", "address"},
        {"user without password", "smtp.dojo.example", "desk", "", "office@dojo.example",
         "password"},
        {"no login", "smtp.dojo.example", "", "", "office@dojo.example", nullptr},
        {"complete", "smtp.dojo.example", "desk", "pw", "office@dojo.example", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs().clear();
        dlgMailServer dialog(nullptr);
        dialog.server()->setText(QLatin1String(c.server));
        dialog.user()->setText(QLatin1String(c.user));
        dialog.password()->setText(QLatin1String(c.password));
        dialog.sender()->setText(QLatin1String(c.sender));
        // The handler is called directly on a dialog that was never shown, so no event loop runs
        // and a refusal simply returns here.
        dialog.OKButton_Click();
        if (c.says) {
            // A new QDialog already has the result Rejected, so it is the message below that shows
            // the input was examined and refused.
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_TRUE(dialogs().messages().first().text.contains(QLatin1String(c.says)))
                << dialogs().messages().first().text.toStdString();
        } else {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(dialogs().messages().isEmpty());
        }
    }
}

namespace {

// An HTML part read back as a mail program would show it, keeping every resource it asks for
// instead of loading it.
class MailHtmlReader : public QTextDocument
{
public:
    explicit MailHtmlReader(const QString& html)
    {
        // Called in this class's own constructor body, where the override of loadResource is
        // already in force and the list is ready to take names.
        setHtml(html);
        setTextWidth(600);
        // QTextDocument may ask for a picture only when it lays the text out; without this step a
        // reference could go unnoticed.
        size(); // laid out, as shown
    }
    QList<QUrl> asked;

protected:
    // An invalid value tells the document that there is nothing to show, so neither disk nor
    // network is touched.
    QVariant loadResource(int, const QUrl& name) override
    {
        asked << name;
        return {};
    }
};

} // namespace

TEST_F(MailMergeEmailTest, NamesThatLookLikeMarkupAreTextInBothPartsOfTheLetter)
{
    MarkedUpMembers marked(homeFile(QStringLiteral("watched.png")), db());
    const QStringList& names = marked.names;
    // Sorted by ord so that message i belongs to names[i] in the loop below.
    setMembers("select name, [Member Email] from marked order by ord");
    MailServerAnswers answers(server.port());
    reporting::runreport(QStringLiteral("HQ.w"), &caller, false);
    // Counted before the letters are read back here: a reader that loads a picture opens it.
    EXPECT_EQ(marked.watch.opens(), 0);
    // One letter a name; asserted because the loop reads the messages by index.
    ASSERT_EQ(server.received().size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const SmtpTestServer::Received mail = server.received().at(i);
        const QString greeting = QStringLiteral("Dear %1, welcome").arg(names[i]);
        EXPECT_TRUE(mail.part("text/plain").contains(greeting)) << mail.data.constData();
        const QString html = mail.part("text/html");
        // The HTML source must carry the name escaped, and the text shown from it must give the
        // typed name back. The first check alone would miss a name escaped twice.
        EXPECT_TRUE(html.contains(greeting.toHtmlEscaped())) << html.toStdString();
        const MailHtmlReader shown(html);
        EXPECT_TRUE(shown.toPlainText().contains(greeting)) << shown.toPlainText().toStdString();
        // The text after the check is built only when it fails, and then the list has a first
        // entry to name.
        EXPECT_TRUE(shown.asked.isEmpty()) << shown.asked.first().toString().toStdString();
    }
}
