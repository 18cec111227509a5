// Helpers of the report engine tests: a scratch database whose queries become bound rows,
// templates read from text, the texts a document places page by page, and a document written
// to PDF and read back with pdftotext.
#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/report/Report.h"
#include "tests/support/PdfText.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

class ReportFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_db.open(m_dir.filePath(QStringLiteral("data.db")));
    }

    Db::Connection& db() { return m_db; }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    std::shared_ptr<Db::Recordset> rows(const QString& sql, const QVariantList& params = {})
    {
        return std::shared_ptr<Db::Recordset>(m_db.openNative(sql, params).release());
    }

    static Report::Report fromText(const QByteArray& xml)
    {
        return Report::Report(Report::TemplateReader::readBytes(xml, QStringLiteral("test.rpt")));
    }

    // Binds every table, of sub-reports too, to the rows named by its location.
    static void bindByLocation(Report::Report& report,
                               const QMap<QString, std::shared_ptr<Db::Recordset>>& sources)
    {
        for (const Report::TableEntry& t : report.tables())
            t.part->bind(t.index, sources.value(t.location));
    }

    // The texts of each page, top to bottom, then left to right.
    static QList<QStringList> pageTexts(const Report::Document& document)
    {
        QList<QStringList> pages;
        for (int p = 0; p < document.pageCount(); ++p) {
            std::vector<Report::PlacedItem> items;
            for (const auto& item : document.page(p))
                if (item.kind == Report::PlacedItem::Text)
                    items.push_back(item);
            std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
                return a.rect.y() != b.rect.y() ? a.rect.y() < b.rect.y() : a.rect.x() < b.rect.x();
            });
            QStringList texts;
            for (const auto& item : items)
                texts << item.text;
            pages << texts;
        }
        return pages;
    }

    static QStringList allTexts(const Report::Document& document)
    {
        QStringList texts;
        for (const QStringList& page : pageTexts(document))
            texts += page;
        return texts;
    }

    // The document as a PDF file, read back page by page by pdftotext.
    QStringList pdfPages(const Report::Document& document,
                         const QString& name = QStringLiteral("out.pdf"))
    {
        document.writePdf(path(name));
        return PdfText::pages(path(name));
    }

    int pdfPageCount(const QString& name = QStringLiteral("out.pdf"))
    {
        return PdfText::pageCount(path(name));
    }

private:
    QTemporaryDir m_dir;
    Db::Connection m_db;
};
