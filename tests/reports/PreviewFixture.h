// The report preview's tests: a school database with a log, templates written into the
// reports folder, extracts made in memory, the user set, and the Shift key held through the
// window system while a test needs it.
#pragma once

#include "core/Log.h"
#include "core/RoutinesUser.h"
#include "reports/cReportTables.h"
#include "reports/ui/frmReportPreview.h"
#include "tests/support/SchemaTest.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QWindow>

class PreviewFixture : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        Log::install();
        Log::reopen();
        m_previousUser = Routines::gUser();
        Routines::setUser(QStringLiteral("HQ.7"));
        QDir().mkpath(homeFile(QStringLiteral("reports")));
    }
    void TearDown() override
    {
        holdShift(false);
        Routines::setUser(m_previousUser);
        Log::uninstall();
        SchemaTest::TearDown();
    }

    // Writes a template into the reports folder; its full path.
    QString writeTemplate(const QString& name, const QString& xml)
    {
        const QString path = homeFile(QStringLiteral("reports/") + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml.toUtf8());
        return path;
    }

    // Extracts by name and SQL, not saved.
    static std::shared_ptr<cReportTables> extracts(const QList<QPair<QString, QString>>& namedSql)
    {
        auto tables = std::make_shared<cReportTables>();
        for (const auto& [name, sql] : namedSql) {
            int index = -1;
            tables->queryUpdate(index, QString(), name, sql, QString());
        }
        return tables;
    }

    // The texts the preview paints, page after page, top to bottom.
    static QStringList shownTexts(const frmReportPreview& preview)
    {
        QStringList texts;
        for (int p = 0; p < preview.pages().pageCount(); ++p) {
            auto items = preview.pages().page(p);
            std::stable_sort(items.begin(), items.end(),
                             [](const auto& a, const auto& b) { return a.rect.y() < b.rect.y(); });
            for (const auto& item : items)
                if (item.kind == Report::PlacedItem::Text)
                    texts << item.text;
        }
        return texts;
    }

    static QByteArray logText()
    {
        QFile file(Log::filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Presses or releases Shift as the window system reports it.
    void holdShift(bool down)
    {
        if (down == m_shiftDown)
            return;
        if (!m_keyWindow) {
            m_keyWindow = std::make_unique<QWindow>();
            m_keyWindow->show();
        }
        if (down)
            QTest::keyPress(m_keyWindow.get(), Qt::Key_Shift, Qt::ShiftModifier);
        else
            QTest::keyRelease(m_keyWindow.get(), Qt::Key_Shift, Qt::NoModifier);
        m_shiftDown = down;
        if (!down)
            m_keyWindow.reset();
    }

private:
    QString m_previousUser;
    std::unique_ptr<QWindow> m_keyWindow;
    bool m_shiftDown = false;
};
