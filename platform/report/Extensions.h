// What other parts of the program add to the report engine by name: functions that formulas
// call, and painters that draw the text of elements set in a given font (a barcode font's text
// drawn as bars, for example). A report starts with a copy of the shared set.
#pragma once

#include "platform/report/Expression.h"

#include <QFont>
#include <QHash>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;

namespace Report {

// Draws `text` into `rect` (device units of the painter) in place of the ordinary text.
using TextPainter = std::function<void(QPainter& painter, const QRectF& rect, const QString& text,
                                       const QFont& font, Qt::Alignment alignment)>;

class Extensions
{
public:
    // Names and font families match without regard to case; adding a name again replaces it.
    void addFunction(const QString& name, Function function);
    void addTextPainter(const QString& fontFamily, TextPainter painter);
    void removeFunction(const QString& name);
    void removeTextPainter(const QString& fontFamily);

    const Function* function(const QString& name) const;
    const TextPainter* textPainter(const QString& fontFamily) const;
    bool hasTextPainters() const { return !m_painters.isEmpty(); }

    // Told of the start and the end of each render (read) of a report, by a number of its own.
    using JobHook = std::function<void(quint32 job)>;
    void setJobHooks(JobHook start, JobHook end);
    void startJob(quint32 job) const;
    void endJob(quint32 job) const;

    // What every report opened from now on starts with; filled at start-up.
    static Extensions& shared();

private:
    QHash<QString, Function> m_functions;
    QHash<QString, TextPainter> m_painters;
    JobHook m_startJob;
    JobHook m_endJob;
};

} // namespace Report
