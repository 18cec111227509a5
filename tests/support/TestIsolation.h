// Every test of a program runs in one process, so each must leave it as it found it. This
// listener wraps every test, with or without a fixture: it gives the test a home, settings and
// runtime folder of its own, and afterwards puts back what a test may change (clock, dialog
// layer, session, single-instance lock, log, logging rules, environment, current folder, the
// ledger a test registered). A test that leaves a window open or the default locale changed
// fails and is told what it left.
#pragma once

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

class QTemporaryDir;
class QWidget;

namespace Dialogs {
class Provider;
}

class TestIsolation : public ::testing::EmptyTestEventListener
{
public:
    // Takes what the process holds now (after main() set it up) as the state to return to.
    TestIsolation();
    ~TestIsolation() override;

    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;

    // The home folder (TALVORA_HOME) of the running test.
    static QString home();
    // The windows open now, after the deletions already asked for: top-level widgets without a
    // parent, other than menus, tips and pop-ups.
    static QList<QWidget*> openWindows();

private:
    void closeLeftWindows();
    void restoreLocale();
    void restoreEnvironment();

    QLocale m_locale;
    Dialogs::Provider* m_dialogs = nullptr;
    QtMessageHandler m_messageHandler = nullptr;
    QString m_currentFolder;
    std::vector<std::pair<QByteArray, QByteArray>> m_environment;
    std::unique_ptr<QTemporaryDir> m_home;
};
