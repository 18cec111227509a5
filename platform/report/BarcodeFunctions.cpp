/*
 * Adds the Code 128 functions to the report engine and draws their output as bars. The functions
 * share one link to an external library, which is loaded at the first call with a non-null value.
 * Render start and end reach the same link through job hooks; a job begun before loading is
 * remembered and announced once the library is ready. Each call checks its argument, passes it in
 * a parameter block and returns the library's text, and failures are raised as expression faults.
 */
#include "platform/report/BarcodeFunctions.h"

#include "barvolt/barvolt_abi.h"
#include "platform/report/Code128Bars.h"
#include "platform/report/ReportError.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <cmath>
#include <memory>
#include <optional>

namespace Report {

namespace {

// The loaded library and its entry points; loaded once, on first use.
class BarvoltLink
{
public:
    explicit BarvoltLink(QString file) : m_library(std::move(file)) {}

    bool loaded() const { return m_ready; }
    // Raises when the library cannot be loaded or is not the version this engine speaks.
    void load(const QString& forFunction)
    {
        // Set only after every check below has passed, so a failed load is tried again, and raises
        // again, at the next barcode.
        if (m_ready)
            return;
        const QString name = QFileInfo(m_library.fileName()).fileName();
        const QString folder = QDir::toNativeSeparators(QFileInfo(m_library.fileName()).path());
        if (!m_library.load())
            throw talvora::Error(QStringLiteral("The barcode function %1 needs the library %2, "
                                                "which could not be loaded from %3 (%4). "
                                                "Reinstall Talvora to put it back.")
                                     .arg(forFunction, name, folder, m_library.errorString()),
                                 ExpressionFault);
        m_version = reinterpret_cast<decltype(m_version)>(m_library.resolve("UFGetVersion"));
        m_start = reinterpret_cast<decltype(m_start)>(m_library.resolve("UFStartJob"));
        m_end = reinterpret_cast<decltype(m_end)>(m_library.resolve("UFEndJob"));
        m_recovery = reinterpret_cast<decltype(m_recovery)>(m_library.resolve("UFErrorRecovery"));
        // The order matters: the version is asked for only once all four entry points are known to
        // be non-null.
        if (!m_version || !m_start || !m_end || !m_recovery ||
            m_version() != BARVOLT_INTERFACE_VERSION)
            throw talvora::Error(QStringLiteral("The library %1 in %2 is not the barcode library "
                                                "this version of Talvora uses. Reinstall Talvora.")
                                     .arg(name, folder),
                                 ExpressionFault);
        m_ready = true;
        // A render already in progress is announced here, before function() hands out an entry
        // point, so the library hears of the job ahead of its first barcode.
        announce();
    }

    BarvoltFunction function(const char* name)
    {
        // Loading first guarantees the version check has passed before any function is looked up
        // by name.
        load(QString::fromLatin1(name));
        auto* f = reinterpret_cast<BarvoltFunction>(m_library.resolve(name));
        if (!f)
            throw talvora::Error(
                QStringLiteral("The barcode library %1 has no function %2. "
                               "Reinstall Talvora.")
                    .arg(QFileInfo(m_library.fileName()).fileName(), QString::fromLatin1(name)),
                ExpressionFault);
        return f;
    }

    // The job of the render in progress is announced when the library is loaded, which may be
    // at the render's first barcode.
    void startJob(quint32 id)
    {
        m_job = id;
        m_announced = false;
        // Does nothing while the library is not loaded; load() then makes the announcement if a
        // barcode turns up.
        announce();
    }
    void endJob(quint32 id)
    {
        // The library is told of the end only if it was told of the start, so a render without
        // barcodes in an unloaded library ends silently. The state is cleared either way, ready
        // for the next render.
        if (m_announced && m_job == id)
            m_end(id);
        m_job.reset();
        m_announced = false;
    }
    QString message(BarvoltBlock& block) const
    {
        // Takes the same block the failed call was given, so it has to be called while that block
        // and the buffers it points to still exist.
        return QString::fromLatin1(m_recovery(&block, nullptr));
    }

private:
    void announce()
    {
        // Called from both load() and startJob(), whichever comes last; the flag keeps one job
        // from being started twice.
        if (m_ready && m_job && !m_announced) {
            m_start(*m_job);
            m_announced = true;
        }
    }

    QLibrary m_library;
    // Empty between renders. Being optional, it lets 0 serve as an ordinary job ID.
    std::optional<quint32> m_job;
    bool m_announced = false;
    bool m_ready = false;
    uint16_t (*m_version)() = nullptr;
    void* (*m_start)(uint32_t) = nullptr;
    void (*m_end)(uint32_t) = nullptr;
    const char* (*m_recovery)(BarvoltBlock*, void*) = nullptr;
};

// Runs one barcode function on its single argument; `number` chooses whether the value is passed
// as a 32-bit integer or as Latin-1 text.
QVariant barvoltCall(BarvoltLink& link, const char* name, bool number, const QVariantList& args)
{
    const QString function = QString::fromLatin1(name);
    if (args.size() != 1)
        throw talvora::Error(QStringLiteral("%1 takes one value.").arg(function), ExpressionFault);
    const QVariant& value = args.first();
    // A null value gives a null result, and returning before the lookup means it does not load the
    // library.
    if (value.isNull())
        return {};
    BarvoltFunction call = link.function(name);

    BarvoltParameter parameter{};
    // Declared outside the branch because the parameter keeps a bare pointer into it, which must
    // stay valid until the call and any error message are done.
    QByteArray text;
    if (number) {
        bool ok = false;
        const double n = value.toDouble(&ok);
        // A fraction or NaN would print another number than the one the report holds.
        if (!ok || !std::isfinite(n) || n != std::trunc(n) || std::abs(n) > 2147483647.0)
            throw talvora::Error(QStringLiteral("%1 needs a whole number, not \"%2\".")
                                     .arg(function, displayText(value)),
                                 ExpressionFault);
        // The checks above make this cast exact: 12.5 is refused, 2147483647 passes and 2147483648
        // is refused.
        parameter.value.number = int32_t(n);
    } else {
        const QString shown = displayText(value);
        for (const QChar c : shown) {
            // Latin-1 holds one byte per character, up to 0xFF: "é" (U+00E9) passes, while "€"
            // (U+20AC) is refused here instead of being lost in toLatin1.
            if (c.unicode() > 0xFF)
                throw talvora::Error(QStringLiteral("%1 of \"%2\": the character \"%3\" cannot "
                                                    "be printed in a barcode.")
                                         .arg(function, shown, QString(c)),
                                     ExpressionFault);
        }
        text = shown.toLatin1();
        parameter.value.text = text.constData();
    }
    // The library writes its text into this caller-owned buffer; the result is copied into a
    // QString before the buffer goes out of scope.
    char result[BARVOLT_RESULT_SIZE] = {};
    BarvoltBlock block{};
    block.out.result = result;
    block.first = &parameter;
    switch (call(&block)) {
    case BARVOLT_DONE:
        return QString::fromLatin1(result);
    case BARVOLT_ERROR:
        throw talvora::Error(QStringLiteral("%1 of \"%2\": %3.")
                                 .arg(function, displayText(value), link.message(block)),
                             ExpressionFault);
    default:
        throw talvora::Error(QStringLiteral("%1 was given no value.").arg(function),
                             ExpressionFault);
    }
}

} // namespace

QString barvoltFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("libbarvolt.so"));
}

void installBarcodes(Extensions& extensions, const QString& libraryFile)
{
    // The functions and job hooks hold shared ownership of one link, so they see the same job
    // state and the library object lives as long as any of them.
    auto link = std::make_shared<BarvoltLink>(libraryFile);
    for (const auto& [name, number] : {std::pair{"StringToCode128A", false},
                                       {"StringToCode128B", false},
                                       {"StringToCode128C", false},
                                       {"NumberToCode128C", true}})
        extensions.addFunction(QString::fromLatin1(name),
                               [link, name = name, number = number](const QVariantList& args) {
                                   return barvoltCall(*link, name, number, args);
                               });
    // A render is a print job to the library; a report without barcodes does not load it.
    extensions.setJobHooks([link](quint32 id) { link->startJob(id); },
                           [link](quint32 id) { link->endJob(id); });
    // Text in this font family is drawn as bars by the painter registered here, which ignores the
    // font and alignment it is passed.
    extensions.addTextPainter(Code128Bars::kFontFamily,
                              [](QPainter& painter, const QRectF& rect, const QString& text,
                                 const QFont&,
                                 Qt::Alignment) { Code128Bars::paint(painter, rect, text); });
}

} // namespace Report
