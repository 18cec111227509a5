// The property dialog and the about box.
#include "controls/spanbar/SpanbarAboutBox.h"
#include "controls/spanbar/SpanbarPropertyDialog.h"
#include "tests/controls/spanbar/SpanbarFixture.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

TEST_F(SpanbarFixture, TheGeneralPageSetsTheTwoSwitches)
{
    Spanbar bar(barDay(), clock24NoZero());
    SpanbarPropertyDialog dialog(bar);
    const auto* tabs = dialog.findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("General"));
    // The controls are found by object name, so renaming one in the dialog makes the lookup return
    // null here.
    auto* merging = dialog.findChild<QCheckBox*>(QStringLiteral("MergingIsAllowed"));
    auto* multiple = dialog.findChild<QCheckBox*>(QStringLiteral("MultiplySelection"));
    ASSERT_TRUE(merging && multiple);
    EXPECT_EQ(merging->text(), QStringLiteral("Allow Automatic &Merging"));
    EXPECT_EQ(multiple->text(), QStringLiteral("Allow Multiply &Intervals Selection"));
    EXPECT_TRUE(merging->isChecked());
    EXPECT_FALSE(multiple->isChecked());

    merging->setChecked(false);
    multiple->setChecked(true);
    // Ticking the boxes alone must not reach the bar: after Cancel it still has merging on and
    // several intervals off.
    dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    EXPECT_TRUE(bar.MergingIsAllowed());
    EXPECT_FALSE(bar.MultiplySelection());

    // A second dialog on the same bar makes the same two changes, so only the button pressed
    // differs from the cancelled run.
    SpanbarPropertyDialog again(bar);
    again.findChild<QCheckBox*>(QStringLiteral("MergingIsAllowed"))->setChecked(false);
    again.findChild<QCheckBox*>(QStringLiteral("MultiplySelection"))->setChecked(true);
    again.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    EXPECT_FALSE(bar.MergingIsAllowed());
    EXPECT_TRUE(bar.MultiplySelection());
}

TEST_F(SpanbarFixture, TheColoursPageSetsOnlyTheColoursPicked)
{
    Spanbar bar(barDay(), clock24NoZero());
    SpanbarPropertyDialog dialog(bar);
    auto* property = dialog.findChild<QComboBox*>(QStringLiteral("cboProperty"));
    auto* picker = dialog.findChild<QColorDialog*>(QStringLiteral("clrPicker"));
    ASSERT_TRUE(property && picker);
    EXPECT_EQ(picker->currentColor(), QColor(255, 255, 128));

    property->setCurrentText(QStringLiteral("BackgroundColor"));
    // With no background colour set yet, the picker shows what the bar really paints with, the
    // palette's button colour.
    EXPECT_EQ(picker->currentColor(), bar.palette().color(QPalette::Button));
    // Setting the colour from code counts as picking it, just as a choice by hand would; Apply
    // then writes it to the property selected in the combo box.
    picker->setCurrentColor(QColor(212, 208, 200));
    dialog.findChild<QPushButton*>(QStringLiteral("cmdApply"))->click();
    // The bar keeps red in the lowest byte: 212, 208, 200 is D4, D0, C8 in hex and is stored as
    // 0x00C8D0D4. The interval colour, though shown first in the picker, and the foreground keep
    // their defaults, since neither was picked.
    EXPECT_EQ(bar.BackgroundColor(), 0x00C8D0D4u);
    EXPECT_EQ(bar.IntervalColor(), Spanbar::DefaultIntervalColor);
    EXPECT_EQ(bar.ForegroundColor(), SpanbarColor::ButtonText);
}

TEST_F(SpanbarFixture, TheAboutBoxOpensTheWebSiteOrSaysItCannot)
{
    SpanbarAboutBox box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Spanbar Control"));
    EXPECT_EQ(box.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
              QStringLiteral("Spanbar Control. Version ") + SpanbarAboutBox::version());
    EXPECT_NE(SpanbarAboutBox::version(), QStringLiteral("unknown"));
    QList<QUrl> opened;
    bool opens = true;
    // The opener stands in for the real browser. It captures opens by reference, so clearing that
    // flag later makes the second click report a failure without installing another opener.
    box.setUrlOpener([&](const QUrl& url) {
        opened << url;
        return opens;
    });
    auto* link = box.findChild<QPushButton*>(QStringLiteral("cmdLink"));
    ASSERT_TRUE(link);
    link->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).scheme(), QStringLiteral("https"));
    EXPECT_FALSE(box.findChild<QMessageBox*>());

    opens = false;
    link->click();
    const auto* message = box.findChild<QMessageBox*>();
    // The message has to exist as a child of the box once click() has returned, so it can't be
    // shown by a call that blocks until it is closed.
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), QStringLiteral("Can't open URL."));
}
