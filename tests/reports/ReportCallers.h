// Windows a report is run from, as the report road sees them: one that answers parameters and
// rebuilds the attendance matrix, recording every call in order, and a window that only answers
// parameters (every one with "(True)").
#pragma once

#include "core/ui/ReportParameters.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QWidget>

class RecordingCaller : public QObject, public ReportParameterSource, public AttendanceMatrixSource
{
    Q_OBJECT
    Q_INTERFACES(ReportParameterSource AttendanceMatrixSource)
public:
    // What makesqlparam answers for a field; a field without one answers "(True)". A list of
    // answers is used one per call, the last one repeated.
    mutable QMap<QString, QStringList> answers;
    // "ask <kind>|<field>" and "rebuild", in the order they came.
    mutable QStringList calls;

    QString makesqlparam(const QString& kind, const QString& field) const override
    {
        calls << QStringLiteral("ask %1|%2").arg(kind, field);
        QStringList& left = answers[field];
        if (left.isEmpty())
            return QStringLiteral("(True)");
        return left.size() > 1 ? left.takeFirst() : left.first();
    }
    void rebuildAttendMatrix() override { calls << QStringLiteral("rebuild"); }
};

class ParametersOnlyCaller : public QWidget, public ReportParameterSource
{
    Q_OBJECT
    Q_INTERFACES(ReportParameterSource)
public:
    QString makesqlparam(const QString&, const QString&) const override
    {
        return QStringLiteral("(True)");
    }
};
