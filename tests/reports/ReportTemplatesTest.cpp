/*
 * Checks the rules that tie report templates to the reports folder: which typed names are accepted
 * and how they are stored, which drops are taken, which files open, and how a new mail merge
 * document is made. The tests work on real files under the folder that reportsFolder() gives.
 * UrlCatcher collects the addresses handed out for opening and RecordingDialogs the messages, so
 * both are set up before the call they watch.
 */
#include "reports/ReportTemplates.h"

#include "core/RecordingDialogs.h"
#include "reports/ui/dlgCreateReportTemplate.h"
#include "tests/support/TalvoraTest.h"
#include "tests/support/UrlCatcher.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

class ReportTemplatesTest : public TalvoraTest
{
protected:
    // Joins the folder and the name as plain strings, so reportsFolder() has to end with a slash.
    // The subfolder is made first because QFile creates no directories, and the content is flushed
    // when the file object goes out of scope.
    static QString templateFile(const QString& relative, const QByteArray& content = "{\\rtf1}")
    {
        const QString path = ReportTemplates::reportsFolder() + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
};

TEST_F(ReportTemplatesTest, TemplatesMustLieInTheReportsFolderAndAreStoredRelativeToIt)
{
    const QString r = ReportTemplates::reportsFolder();
    QDir().mkpath(r);
    struct Case
    {
        QString typed;
        bool accepted;
        QString stored;
    };
    // A full path inside the folder is cut down to its relative part and backslashes become
    // slashes. "sub/../../x.rpt" goes down one level and up two, so it ends outside although it
    // starts with a subfolder.
    const Case cases[] = {
        {"welcome.rpt", true, "welcome.rpt"},
        {r + "sub/x.doc", true, "sub/x.doc"},
        {"sub\\x.doc", true, "sub/x.doc"},
        {"", true, ""},
        {QDir::tempPath() + "/elsewhere/x.rpt", false, {}},
        {"../x.rpt", false, {}},
        {"sub/../../x.rpt", false, {}},
        {"C:\\x.rpt", false, {}},
        {"\\\\srv\\x.rpt", false, {}},
    };
    for (const Case& c : cases) {
        Dialogs::RecordingDialogs dialogs;
        // The check rewrites its argument when it accepts the name, so it gets a copy and c.typed
        // stays available for comparison.
        QString text = c.typed;
        EXPECT_EQ(ReportTemplates::checkFileLocation(text), c.accepted) << c.typed.toStdString();
        if (c.accepted) {
            EXPECT_EQ(text, c.stored);
            EXPECT_TRUE(dialogs.asked().isEmpty());
        } else {
            EXPECT_EQ(text, c.typed) << "a refused name stays as typed";
            ASSERT_EQ(dialogs.messages().size(), 1) << c.typed.toStdString();
            EXPECT_EQ(dialogs.messages().first().title, "Report Format File Error");
            EXPECT_TRUE(dialogs.messages().first().text.startsWith(
                "Error: The report format file must be kept in (or in a subfolder of) the '"));
        }
    }
    EXPECT_EQ(ReportTemplates::relativeToReports(r + "letters/", "welcome.doc"),
              "letters/welcome.doc");
}

TEST_F(ReportTemplatesTest, OnlyOneLocalTemplateFileIsTakenAsADrop)
{
    struct Case
    {
        QList<QUrl> urls;
        bool accepted;
    };
    // The ending is matched with its case, so a.rpt passes and A.RPT does not. The location plays
    // no part here: /x is not the reports folder.
    const Case cases[] = {
        {{QUrl::fromLocalFile("/x/welcome.rtf")}, true},
        {{QUrl::fromLocalFile("/x/a.rpt")}, true},
        {{QUrl::fromLocalFile("/x/A.RPT")}, false},
        {{QUrl::fromLocalFile("/x/a.rpt"), QUrl::fromLocalFile("/x/b.rpt")}, false},
        {{QUrl::fromLocalFile("/x/a.txt")}, false},
        {{QUrl("https://example.org/a.rpt")}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        QMimeData data;
        data.setUrls(c.urls);
        EXPECT_EQ(ReportTemplates::isTemplateDrop(data), c.accepted)
            << (c.urls.isEmpty() ? std::string("none") : c.urls.first().toString().toStdString());
    }
}

TEST_F(ReportTemplatesTest, ATemplateOpensAsAFileAddressAndNothingElseOpens)
{
    UrlCatcher catcher({"file"});
    Dialogs::RecordingDialogs dialogs;
    const QString welcome = templateFile("letters/welcome.rtf");
    templateFile("tools/run.sh", "#!/bin/sh\n");
    QFile outside(QDir::tempPath() + "/talvora-outside.rtf");
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();

    EXPECT_TRUE(ReportTemplates::openTemplate("letters/welcome.rtf"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.first(), QUrl::fromLocalFile(QFileInfo(welcome).absoluteFilePath()));

    // The script exists but is no template, and the second name has the right ending but no file.
    // Each refusal adds one message, giving three, while the catcher keeps its single address from
    // the success above.
    for (const char* refused :
         {"tools/run.sh", "letters/missing.rtf", "../../../../../../../tmp/talvora-outside.rtf"})
        EXPECT_FALSE(ReportTemplates::openTemplate(refused)) << refused;
    EXPECT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(dialogs.messages().size(), 3);
    outside.remove();
}

TEST_F(ReportTemplatesTest, ANewMailMergeDocumentIsMadeInTheReportsFolderAndOpened)
{
    UrlCatcher catcher({"file"});
    QWidget owner;
    dlgCreateReportTemplate dialog(&owner);
    EXPECT_EQ(dialog.Label1()->text(), "There is currently no template file associated with this "
                                       "report, what type would you like to create?");
    EXPECT_FALSE(dialog.cmdCrystal()->isEnabled()) << "no layout to make without a report";
    EXPECT_EQ(dialog.cmdCrystal()->text(), "New Report Layout");
    EXPECT_EQ(dialog.cmdWord()->text(), "New Word mail merge Template");

    // The click runs its handler before it returns, so the result can be read without running the
    // dialog's own loop.
    dialog.cmdWord()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.created(), ReportTemplates::reportsFolder() + "New template.rtf");
    QFile made(dialog.created());
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    EXPECT_TRUE(made.readAll().startsWith("{\\rtf1"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.first().toLocalFile(), dialog.created());

    // The first document is still on disk, so the next free name carries a 2 and nothing is
    // overwritten.
    dlgCreateReportTemplate second(&owner);
    second.cmdWord()->click();
    EXPECT_EQ(second.created(), ReportTemplates::reportsFolder() + "New template 2.rtf");

    dlgCreateReportTemplate cancelled(&owner);
    cancelled.CancelButton()->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    // An empty path tells the caller that no file was made.
    EXPECT_TRUE(cancelled.created().isEmpty());
}
