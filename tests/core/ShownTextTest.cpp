// Text from the school's file shown as it stands: the dialog layer's boxes with markup in each of
// their parts and too long for a box, labels and tips of any window, and no file opened because a
// text names it.
#include "platform/base/ShownText.h"

#include "core/ui/PlainTextGuard.h"
#include "core/ui/QtDialogs.h"
#include "tests/support/ShownAsText.h"
#include "tests/support/TalvoraTest.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

namespace {

using Dialogs::Message;
using ShownAsText::shownBy;

struct CutCase
{
    const char* what;
    QString text;
    qsizetype characters;
    qsizetype lines;
    QString expected;
};

class ShownTextCuts : public ::testing::TestWithParam<CutCase>
{
};

TEST_P(ShownTextCuts, CutsAtTheLimitWithAnEllipsis)
{
    const CutCase& c = GetParam();
    EXPECT_EQ(ShownText::cut(c.text, c.characters, c.lines), c.expected) << c.what;
    EXPECT_EQ(ShownText::isCut(c.text, c.characters, c.lines), c.expected != c.text) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ShownTextCuts,
    ::testing::Values(
        CutCase{"short stays", QStringLiteral("Anna"), 10, 2, QStringLiteral("Anna")},
        CutCase{"exactly the limit stays", QStringLiteral("Anna"), 4, 1, QStringLiteral("Anna")},
        CutCase{"long is cut", QStringLiteral("Annabelle"), 4, 1, QStringLiteral("Anna…")},
        CutCase{"too many lines", QStringLiteral("a\nb\nc"), 10, 2, QStringLiteral("a\nb…")},
        CutCase{"a last line without its break stays", QStringLiteral("a\nb"), 10, 2,
                QStringLiteral("a\nb")},
        CutCase{"a pair of code units is never split", QStringLiteral("ab\U0001F94B"), 3, 1,
                QStringLiteral("ab…")}));

struct OneLineCase
{
    const char* what;
    QString text;
    QString expected;
};

TEST(ShownTextOneLine, ShowsBreaksAsSpacesAndCutsToTheLength)
{
    struct Case
    {
        const char* what;
        QString text;
        qsizetype characters;
        QString expected;
    };
    const Case cases[] = {
        {"short stays", QStringLiteral("Tom & Jerry [*]"), 20, QStringLiteral("Tom & Jerry [*]")},
        {"breaks and a tab", QStringLiteral("a\nb\r\tc\u2029d\u2028e"), 20,
         QStringLiteral("a b  c d e")},
        {"long is cut", QStringLiteral("Montgomery"), 5, QStringLiteral("Montg…")},
        {"a break past the cut stays out", QStringLiteral("Kim Lee\n"), 7,
         QStringLiteral("Kim Lee…")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownText::oneLine(c.text, c.characters), c.expected) << c.what;
}

// A tip's lines fit the width they are given, broken at a space where a line has one; read
// without the breaks it is the value as a tip cuts it.
TEST(ShownTextTipLines, EachLineFitsTheWidthAndNothingElseIsLost)
{
    const QFontMetrics metrics(QApplication::font());
    const int width = 20 * metrics.horizontalAdvance(QLatin1Char('W'));
    const OneLineCase cases[] = {
        {"one long word", QString(250, QLatin1Char('W')), {}},
        {"words",
         QStringLiteral("Montgomery-Fitzwilliam-Worthington and the Pemberton-Smythe "
                        "family of the Upper Valley Karate Association"),
         {}},
        {"lines of their own",
         QStringLiteral("First line\n\n") + QString(60, QLatin1Char('i')),
         {}},
        {"a megabyte", ShownAsText::megabyte(), {}},
        {"pairs of code units", QStringLiteral("\U0001F94B").repeated(40), {}},
    };
    for (const OneLineCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString shown = ShownText::tip(c.text, metrics, width);
        const QStringList lines = shown.split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
            if (!line.isEmpty()) {
                EXPECT_FALSE(line.front().isLowSurrogate()) << "a pair of code units split";
            }
        }
        EXPECT_GT(lines.size(), 1);
        QString rejoined = shown;
        QString wanted = ShownText::tip(c.text);
        EXPECT_EQ(rejoined.remove(QLatin1Char('\n')), wanted.remove(QLatin1Char('\n')));
        if (c.text.contains(QLatin1Char(' ')) && !c.text.contains(QLatin1Char('\n'))) {
            EXPECT_TRUE(lines.front().endsWith(QLatin1Char(' '))) << "broken at a space";
        }
    }
}

class ShownTextTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        ASSERT_TRUE(PlainTextGuard::isInstalled());
        m_picture = homeFile(QStringLiteral("watched.png"));
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(m_picture));
        m_watch = std::make_unique<FileOpenWatch>(m_picture);
    }

    void TearDown() override
    {
        ShownAsText::closeTips();
        m_watch.reset();
        TalvoraTest::TearDown();
    }

    QList<ShownAsText::Sample> samples() const { return ShownAsText::markedUp(m_picture); }

    static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // A box fits the screen with its details hidden and shown. On a screen as narrow as the
    // test's, a box of long text is as wide as the screen, its frame left to the desktop.
    static void expectFits(QMessageBox& box, const char* what)
    {
        const QSize room = screenArea().size();
        EXPECT_TRUE(box.width() <= room.width() && box.height() <= room.height())
            << what << ": " << box.width() << "x" << box.height();
        for (QAbstractButton* button : box.buttons()) {
            if (box.buttonRole(button) == QMessageBox::ActionRole)
                button->click(); // Show Details...
        }
        EXPECT_TRUE(box.width() <= room.width() && box.height() <= room.height())
            << what << " with its details: " << box.width() << "x" << box.height();
    }

    QString m_picture;
    std::unique_ptr<FileOpenWatch> m_watch;
};

QLabel* textLabelOf(QMessageBox& box)
{
    return box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
}

QString detailsShownBy(QMessageBox& box)
{
    auto* details = box.findChild<QTextEdit*>();
    return details ? details->toPlainText() : QString();
}

TEST_F(ShownTextTest, ABoxShowsMarkupInItsTitleTextAndDetailsAsItStands)
{
    for (const ShownAsText::Sample& sample : samples()) {
        for (const char* part : {"title", "text", "details"}) {
            SCOPED_TRACE(std::string(sample.what) + " in the " + part);
            Message message{QStringLiteral("Members"), QStringLiteral("Save changes?"),
                            Dialogs::Icon::Question, Dialogs::Yes | Dialogs::No};
            message.details = QStringLiteral("Nothing more.");
            const QString part_ = QLatin1String(part);
            (part_ == QLatin1String("title")  ? message.title
             : part_ == QLatin1String("text") ? message.text
                                              : message.details) = sample.text;
            const std::unique_ptr<QMessageBox> box =
                Dialogs::QtDialogs::messageBox(message, nullptr);
            box->show();
            EXPECT_EQ(box->windowTitle(), message.title);
            ASSERT_NE(textLabelOf(*box), nullptr);
            EXPECT_EQ(shownBy(*textLabelOf(*box)), message.text);
            EXPECT_EQ(detailsShownBy(*box), message.details);
            for (const QLabel* label : box->findChildren<QLabel*>())
                EXPECT_FALSE(ShownAsText::readsAsMarkup(*label)) << label->text().toStdString();
            expectFits(*box, sample.what);
        }
    }
    EXPECT_EQ(m_watch->opens(), 0);
}

TEST_F(ShownTextTest, ATextTooLongForABoxIsCutWithTheWholeOfItInTheDetails)
{
    const QString name = ShownAsText::megabyte();
    QString manyLines;
    for (int line = 0; line < 2000; ++line)
        manyLines += QStringLiteral("Line %1 of the notes\n").arg(line);
    const QString longWord(50'000, QLatin1Char('W'));
    struct Case
    {
        const char* what;
        Message message;
        const QString& whole;
        bool wholeInDetails; // else as much of it as details hold
    };
    const Case cases[] = {
        {"a megabyte's name in the text",
         {QStringLiteral("Members"), QStringLiteral("Save changes to ") + name + u'?'},
         name,
         false},
        {"a long word in the text", {QStringLiteral("Members"), longWord}, longWord, true},
        {"thousands of lines in the text", {QStringLiteral("Notes"), manyLines}, manyLines, true},
        {"a megabyte's name in the title", {name, QStringLiteral("Save changes?")}, name, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<QMessageBox> box = Dialogs::QtDialogs::messageBox(c.message, nullptr);
        box->show();
        const QString title = box->windowTitle();
        const QString text = shownBy(*textLabelOf(*box));
        const bool titleCut = title != c.message.title;
        const QString& cutOne = titleCut ? c.message.title : c.message.text;
        const QString& shown = titleCut ? title : text;
        EXPECT_LT(shown.size(), 2100);
        EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
        EXPECT_TRUE(cutOne.startsWith(shown.chopped(1)));
        const QString details = detailsShownBy(*box);
        if (c.wholeInDetails) {
            EXPECT_TRUE(details.contains(c.whole));
        } else {
            EXPECT_GT(details.size(), 90'000);
            EXPECT_TRUE(c.whole.contains(details.chopped(1).right(1000)));
        }
        expectFits(*box, c.what);
    }
}

// A box sizes itself to its text: a sentence of a few lines is read whole, not cut to the
// box's least width by the rule that lets a long line in a window be narrower than it asks.
TEST_F(ShownTextTest, ABoxIsWideEnoughToShowItsWholeText)
{
    const QString sentence = QStringLiteral(
        "The database was replaced or copied over while Talvora had it open: nothing more is "
        "written to it. Close Talvora and start it again to open the file now there.");
    for (const QString& text : {sentence, sentence + u' ' + sentence + u' ' + sentence}) {
        SCOPED_TRACE(text.size());
        const std::unique_ptr<QMessageBox> box = Dialogs::QtDialogs::messageBox(
            {QStringLiteral("Talvora"), text, Dialogs::Icon::Warning, Dialogs::Ok}, nullptr);
        box->show();
        QLabel* label = textLabelOf(*box);
        ASSERT_NE(label, nullptr);
        if (label->wordWrap())
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        else
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(text));
        EXPECT_GT(label->width(), box->width() / 3);
        expectFits(*box, "a sentence");
    }
    const std::unique_ptr<QInputDialog> input =
        Dialogs::QtDialogs::inputBox(QStringLiteral("Talvora"), sentence, QString(), nullptr);
    input->show();
    const QLabel* prompt = input->findChild<QLabel*>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_GE(prompt->width(),
              prompt->wordWrap() ? 1 : prompt->fontMetrics().horizontalAdvance(sentence));
}

// A window manager's bar cuts a title it has no room for: a question of a few words keeps its
// box wide enough for the title in a bold bar font beside the bar's icon and three buttons
// (about 80 px under openbox), and a long title still leaves the box inside the screen.
TEST_F(ShownTextTest, ABoxIsWideEnoughForItsTitleInTheWindowManagersBar)
{
    QFont bar = QApplication::font("QMdiSubWindowTitleBar");
    bar.setBold(true);
    for (const QString& title :
         {QStringLiteral("Confirm new family"),
          QStringLiteral("Delete the grading event and every entrant's result?"),
          QString(400, QLatin1Char('W'))}) {
        SCOPED_TRACE(title.size());
        const std::unique_ptr<QMessageBox> box =
            Dialogs::QtDialogs::messageBox({title, QStringLiteral("Create new family 'Lee' ?"),
                                            Dialogs::Icon::None, Dialogs::Yes | Dialogs::No},
                                           nullptr);
        box->show();
        const int needed = QFontMetrics(bar).horizontalAdvance(box->windowTitle()) + 80;
        if (needed <= screenArea().width() / 2) {
            EXPECT_GE(box->width(), needed) << box->width() << " px";
        }
        expectFits(*box, "a title");
    }
}

TEST_F(ShownTextTest, AnInputBoxShowsMarkupInItsPromptAsItStands)
{
    for (const ShownAsText::Sample& sample : samples()) {
        SCOPED_TRACE(sample.what);
        const std::unique_ptr<QInputDialog> box = Dialogs::QtDialogs::inputBox(
            sample.text, QStringLiteral("New name for ") + sample.text, sample.text, nullptr);
        box->show();
        EXPECT_EQ(box->windowTitle(), sample.text);
        QStringList shown;
        for (const QLabel* label : box->findChildren<QLabel*>())
            shown << shownBy(*label);
        EXPECT_EQ(shown, QStringList(QStringLiteral("New name for ") + sample.text));
    }
    EXPECT_EQ(m_watch->opens(), 0);
}

// Any label of any window: one left to guess shows its text as it stands, one rich on purpose
// keeps its markup, and neither loads the picture a text names.
TEST_F(ShownTextTest, ALabelShowsDataAsItStandsUnlessItIsRichOnPurpose)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QList<QLabel*> labels;
    for (const ShownAsText::Sample& sample : samples()) {
        labels << new QLabel(sample.text, &window);
        layout->addWidget(labels.back());
    }
    auto* caption = new QLabel(&window);
    caption->setTextFormat(Qt::RichText);
    const QString name = samples().front().text;
    caption->setText(QStringLiteral("<b>Member:</b> ") + name.toHtmlEscaped());
    layout->addWidget(caption);
    window.show();
    // Added once the window shows.
    auto* later = new QLabel(samples().front().text, &window);
    layout->addWidget(later);
    later->show();

    for (int i = 0; i < labels.size(); ++i)
        EXPECT_EQ(shownBy(*labels[i]), samples()[i].text) << samples()[i].what;
    EXPECT_EQ(shownBy(*later), samples().front().text);
    EXPECT_EQ(shownBy(*caption), QStringLiteral("Member: ") + name);
    EXPECT_TRUE(ShownAsText::readsAsMarkup(*caption));
    EXPECT_LT(window.sizeHint().width(), screenArea().width());
    EXPECT_EQ(m_watch->opens(), 0);
}

TEST_F(ShownTextTest, ATipShowsDataAsItStandsAndALongOneCut)
{
    QWidget window;
    window.show();
    QList<ShownAsText::Sample> tips = samples();
    tips.append({"a megabyte", ShownAsText::megabyte()});
    for (const ShownAsText::Sample& sample : tips) {
        SCOPED_TRACE(sample.what);
        window.setToolTip(sample.text);
        QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), window.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&window, &hover);
        const QLabel* tip = ShownAsText::shownTip();
        ASSERT_NE(tip, nullptr);
        // Broken into lines that fit the screen: read without the breaks, the start of the value.
        const QString shown = QString(shownBy(*tip)).remove(QLatin1Char('\n'));
        if (sample.text.size() <= ShownText::kTipCharacters) {
            EXPECT_EQ(shown, sample.text);
        } else {
            EXPECT_EQ(shown.size(), ShownText::kTipCharacters + 1);
            EXPECT_TRUE(sample.text.startsWith(shown.chopped(1)));
        }
        EXPECT_LE(tip->sizeHint().width(), screenArea().width());
        EXPECT_LE(tip->sizeHint().height(), screenArea().height());
        ShownAsText::closeTips();
    }
    EXPECT_EQ(m_watch->opens(), 0);
}

// A title bar shows the title as it was typed, "[*]" too, on one line and cut to what a title
// bar can show; the window keeps its whole title.
TEST_F(ShownTextTest, ATitleBarShowsTheTitleAsTypedAndALongOneCut)
{
    QWidget window;
    window.show();
    const QString huge = QString(2 << 20, QLatin1Char('S'));
    const OneLineCase cases[] = {
        {"the modified mark's placeholder", QStringLiteral("Kim [*] Lee"),
         QStringLiteral("Kim [*] Lee")},
        {"two of them", QStringLiteral("[*][*]"), QStringLiteral("[*][*]")},
        {"a tab and a break", QStringLiteral("Tom\t&\nJerry"), QStringLiteral("Tom & Jerry")},
        {"two megabytes", huge, huge.left(ShownText::kTitleCharacters) + QChar(0x2026)},
    };
    for (const OneLineCase& c : cases) {
        SCOPED_TRACE(c.what);
        window.setWindowTitle(c.text);
        EXPECT_EQ(window.windowTitle(), c.text);
        ASSERT_NE(window.windowHandle(), nullptr);
        EXPECT_EQ(window.windowHandle()->title(), c.expected);
        window.setWindowModified(true);
        EXPECT_EQ(window.windowHandle()->title(), c.expected);
        window.setWindowModified(false);
    }
    // Set before the window shows, it is shown so when it does.
    QWidget later;
    later.setWindowTitle(QStringLiteral("Ann [*]"));
    later.show();
    EXPECT_EQ(later.windowHandle()->title(), QStringLiteral("Ann [*]"));
}

// A combo sized by its items, holding one very long name, leaves its window inside the screen.
TEST_F(ShownTextTest, ACombosLongestItemNeverWidensItsWindowPastTheScreen)
{
    for (const QComboBox::SizeAdjustPolicy policy :
         {QComboBox::AdjustToContents, QComboBox::AdjustToContentsOnFirstShow}) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* combo = new QComboBox(&window);
        combo->setSizeAdjustPolicy(policy);
        combo->addItems({QStringLiteral("Smith"), QString(4000, QLatin1Char('W'))});
        layout->addWidget(combo);
        window.show();
        EXPECT_LE(window.frameGeometry().width(), screenArea().width()) << int(policy);
        EXPECT_LE(window.minimumSizeHint().width(), screenArea().width()) << int(policy);
        // Its list shows the whole name, no wider than the screen.
        combo->showPopup();
        const QWidget* popup = combo->view()->window();
        EXPECT_TRUE(popup->isVisible());
        EXPECT_LE(popup->frameGeometry().width(), screenArea().width()) << int(policy);
        EXPECT_EQ(combo->view()->model()->index(1, 0).data().toString(), combo->itemText(1));
        combo->hidePopup();
    }
}

// A combo of a form filled with a long name, before its window shows or after, never holds the
// window wider than the screen: a cap on its width holds its least width too.
TEST_F(ShownTextTest, ALongNameInAFormsComboNeverHoldsItsWindowWiderThanTheScreen)
{
    const QString huge = QString(1006, QLatin1Char('W'));
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "filled once the window shows" : "filled before");
        QWidget window;
        auto* form = new QFormLayout(&window);
        window.ensurePolished(); // as a window is that asks its style before its boxes are made
        auto* venue = new QComboBox(&window);
        auto* other = new QLineEdit(&window);
        form->addRow(QStringLiteral("Current Location:"), venue);
        form->addRow(QStringLiteral("Notes:"), other);
        venue->addItem(QStringLiteral("Northside"));
        if (!later)
            venue->addItem(huge);
        window.show();
        if (later) {
            venue->addItem(huge);
            QCoreApplication::processEvents(); // the layout made again
        }
        EXPECT_LE(window.minimumSizeHint().width(), screenArea().width());
        EXPECT_LE(window.frameGeometry().width(), screenArea().width());
        EXPECT_LE(venue->width(), PlainTextGuard::mostComboWidth(venue));
        // Short names again, and the combo asks for no more than they need.
        venue->removeItem(1);
        QCoreApplication::processEvents();
        EXPECT_LT(window.minimumSizeHint().width(), screenArea().width() / 2);
    }
}

// A label given a long name, before its window shows or after, never holds the window wider than
// the screen, and the captions beside it keep their whole width.
TEST_F(ShownTextTest, ALongNameInALabelNeverHoldsItsWindowWiderThanTheScreen)
{
    const QString huge = QString(4000, QLatin1Char('W'));
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "given once the window shows" : "given before");
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* caption = new QLabel(QStringLiteral("Payer:"), &window);
        auto* payer = new QLabel(later ? QString() : huge, &window);
        layout->addWidget(caption);
        layout->addWidget(payer);
        window.show();
        if (later) {
            payer->setText(huge);
            QCoreApplication::processEvents(); // the layout made again
        }
        EXPECT_LE(window.minimumSizeHint().width(), screenArea().width());
        EXPECT_LE(window.frameGeometry().width(), screenArea().width());
        window.resize(window.minimumSizeHint());
        QCoreApplication::processEvents();
        EXPECT_GE(caption->width(), caption->sizeHint().width());
        // A name short again asks for its whole width again.
        payer->setText(QStringLiteral("Ann Lee"));
        QCoreApplication::processEvents();
        EXPECT_GE(window.minimumSizeHint().width(), payer->sizeHint().width());
        EXPECT_EQ(payer->minimumWidth(), 0);
    }
}

} // namespace
