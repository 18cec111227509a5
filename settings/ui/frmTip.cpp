/*
 * Shows one tip at a time in a small window of fixed size. The constructor lays out the controls,
 * takes the startup choice and the first tip from the shared clsTips object, and only then
 * connects the buttons. Next Tip asks the same object for another text and passes it to
 * DisplayTip(). The check box writes its setting at the click, so OK has nothing to save and only
 * closes.
 */
#include "settings/ui/frmTip.h"

#include "core/ui/WindowKinds.h"
#include "lists/IconTheme.h"
#include "settings/ui/clsTips.h"

#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmTip::frmTip(QWidget* parent) : QDialog(parent)
{
    WindowKinds::mark(this, TipKind);
    setWindowTitle(QStringLiteral("Tip of the Day"));
    auto* Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::StyledPanel);
    Picture1->setBackgroundRole(QPalette::Base);
    Picture1->setAutoFillBackground(true);
    auto* picture = new QLabel(Picture1);
    picture->setPixmap(IconTheme::pixmap(QStringLiteral("help"), 32));
    auto* Label1 = new QLabel(QStringLiteral("Did you know"), Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont heading = Label1->font();
    heading.setBold(true);
    // The heading is scaled from the label's own font, so a 10 point font gives 13 points.
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    Label1->setFont(heading);
    lblTipText = new QLabel(Picture1);
    lblTipText->setObjectName(QStringLiteral("lblTipText"));
    lblTipText->setWordWrap(true);
    // Tips are shown literally, so angle brackets in a text are not taken for markup.
    lblTipText->setTextFormat(Qt::PlainText);
    lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTipText->setMinimumSize(300, 100);
    auto* texts = new QVBoxLayout;
    texts->addWidget(Label1);
    texts->addWidget(lblTipText, 1);
    auto* frame = new QHBoxLayout(Picture1);
    frame->addWidget(picture, 0, Qt::AlignTop);
    frame->addLayout(texts, 1);

    chkLoadTipsAtStartup = new QCheckBox(QStringLiteral("&Show Tips at Startup"), this);
    chkLoadTipsAtStartup->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));
    cmdNextTip = new QPushButton(QStringLiteral("&Next Tip"), this);
    cmdNextTip->setObjectName(QStringLiteral("cmdNextTip"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkLoadTipsAtStartup);
    buttons->addStretch(1);
    buttons->addWidget(cmdNextTip);
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Picture1, 1);
    layout->addLayout(buttons);
    // Fixed after the layouts are filled but before a tip is set, so the size follows from the
    // controls and the label's minimum of 300 by 100, not from the length of the first tip.
    setFixedSize(sizeHint());

    clsTips& tips = clsTips::shared();
    chkLoadTipsAtStartup->setChecked(tips.ShowAtStartup == 1);
    // The opening tip comes from DoNextTip() as well, so opening the window moves on by one just
    // as the button does.
    DisplayTip(tips.DoNextTip());

    // clicked comes from the user and not from setChecked(), so setting the box above writes
    // nothing back.
    connect(chkLoadTipsAtStartup, &QCheckBox::clicked, this,
            [](bool checked) { clsTips::shared().setShowAtStartup(checked); });
    connect(cmdNextTip, &QPushButton::clicked, this,
            [this] { DisplayTip(clsTips::shared().DoNextTip()); });
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

void frmTip::DisplayTip(const QString& text)
{
    lblTipText->setText(text);
}
