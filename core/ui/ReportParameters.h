// What the report runner asks of the window a report is run from: the SQL condition that stands
// for a parameter placeholder, made from the window's current selection.
#pragma once

#include <QObject>
#include <QString>

class ReportParameterSource
{
public:
    virtual ~ReportParameterSource() = default;
    // The condition on `field` for the parameter `name`; "(True)" for a name the window does
    // not answer.
    virtual QString makesqlparam(const QString& name, const QString& field) const = 0;
};

Q_DECLARE_INTERFACE(ReportParameterSource, "org.talvora.ReportParameterSource")
