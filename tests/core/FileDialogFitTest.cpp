// Every file chooser, the program's own and the one Qt's print dialog opens, shows its list's
// column headers, sizes, types and dates whole and its longest filter uncut, on a screen no
// larger than a small desk's.
#include "core/ui/QtDialogs.h"
#include "core/ui/ScreenFit.h"
#include "tests/support/FileDialogListed.h"
#include "tests/support/TalvoraTest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <functional>

namespace {

const QString kLongFilter =
    QStringLiteral("Image Files (*.bmp *.gif *.jpg *.jpeg *.png *.wbmp *.wbm *.tif *.tiff)");

struct ChooserCase
{
    const char* name;
    bool foldersOnly;
    std::function<void(const QString& folder)> open;
};

const ChooserCase kChoosers[] = {
    {"open", false,
     [](const QString& folder) {
         Dialogs::QtDialogs().openFile({QStringLiteral("Open"), folder, kLongFilter, QString()});
     }},
    {"save", false,
     [](const QString& folder) {
         Dialogs::QtDialogs().saveFile(
             {QStringLiteral("Export to File"), folder, kLongFilter, QStringLiteral("list.png")});
     }},
    {"folder", true,
     [](const QString& folder) {
         Dialogs::QtDialogs().chooseFolder(QStringLiteral("Choose a folder"), folder);
     }},
    {"print's own", false,
     [](const QString& folder) {
         QFileDialog::getSaveFileName(nullptr, QStringLiteral("Print To File ..."),
                                      folder + QStringLiteral("/print.pdf"), kLongFilter);
     }},
};

// What a column needs to show its header and every cell whole.
int neededWidth(const QTreeView& list, int column)
{
    return std::max(list.header()->sectionSizeHint(column),
                    static_cast<const QAbstractItemView&>(list).sizeHintForColumn(column));
}

class FileDialogFitTest : public TalvoraTest
{
protected:
    // The program's screen fit, which widens every chooser and bounds it by the screen.
    void SetUp() override
    {
        TalvoraTest::SetUp();
        ScreenFit::installForApplication();
    }
    void TearDown() override
    {
        ScreenFit::uninstallForApplication();
        TalvoraTest::TearDown();
    }
};

TEST_F(FileDialogFitTest, EveryChooserShowsItsColumnsAndLongestFilterWhole)
{
    const QString folder = homeFile(QStringLiteral("chooser"));
    QDir().mkpath(folder + QStringLiteral("/Gradings and results of the spring term"));
    const QStringList files{folder + QStringLiteral("/Grading photographs of the spring term.jpeg"),
                            folder + QStringLiteral("/logo.tiff")};
    for (const QString& file : files) {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.write("x");
    }
    const QStringList folders{folder + QStringLiteral("/Gradings and results of the spring term")};

    for (const ChooserCase& c : kChoosers) {
        SCOPED_TRACE(c.name);
        QStringList types;
        bool looked = false;
        cancelOnceListed(c.foldersOnly ? folders : files, types, [&](QFileDialog& dialog) {
            looked = true;
            const auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(list, nullptr);
            const QHeaderView* header = list->header();
            // The header lays its sections out after the rows come in; what it never reaches
            // is found below.
            static_cast<void>(QTest::qWaitFor([&] {
                for (int column = 1; column < header->count(); ++column)
                    if (header->sectionSize(column) < neededWidth(*list, column))
                        return false;
                return true;
            }));
            for (int column = 0; column < header->count(); ++column) {
                SCOPED_TRACE(column);
                const int needed =
                    column == 0 ? header->sectionSizeHint(0) : neededWidth(*list, column);
                EXPECT_GE(header->sectionSize(column), needed);
            }
            EXPECT_LE(header->length(), list->viewport()->width());
            const auto* filters = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(filters, nullptr);
            if (filters->isVisible()) {
                EXPECT_GE(filters->width(), filters->sizeHint().width());
            }
        });
        c.open(folder);
        EXPECT_TRUE(looked);
        EXPECT_FALSE(types.contains(QString())) << types.join(QLatin1Char('|')).toStdString();
    }
}

} // namespace
