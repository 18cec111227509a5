#include "tests/support/ChildTest.h"

#include <QCoreApplication>

namespace ChildTest {

QProcessEnvironment environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys()) {
        if (name.startsWith(QLatin1String("GTEST_")))
            env.remove(name);
    }
    return env;
}

void start(QProcess& child, const QString& filter, const QProcessEnvironment& environment)
{
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + filter});
}

} // namespace ChildTest
