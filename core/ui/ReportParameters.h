// What the report runner asks of the window a report is run from: the SQL condition that stands
// for a parameter placeholder, made from the window's current selection, and the refill of the
// attendance matrix that attendance reports read.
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

// A window whose reports may read the attendance matrix: refills the working table `attendprint`
// for what the window shows, before such a report's extracts are opened.
class AttendanceMatrixSource
{
public:
    virtual ~AttendanceMatrixSource() = default;
    virtual void rebuildAttendMatrix() = 0;
};

Q_DECLARE_INTERFACE(ReportParameterSource, "org.talvora.ReportParameterSource")
Q_DECLARE_INTERFACE(AttendanceMatrixSource, "org.talvora.AttendanceMatrixSource")
