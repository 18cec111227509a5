// SANE's test backend as the only scanner, for as long as the object lives: SANE reads its
// configuration from a folder of the test's own (two colour devices, test:0 and test:1,
// giving a colour pattern of 40 x 48 mm at 50 dpi), so no scanner of the machine is asked.
// More lines of the test backend's configuration may be given, such as a delay before data.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

class SaneTestDevice
{
public:
    explicit SaneTestDevice(const char* more = "")
    {
        m_previous = qgetenv("SANE_CONFIG_DIR");
        m_hadPrevious = qEnvironmentVariableIsSet("SANE_CONFIG_DIR");
        write("dll.conf", "test\n");
        write("test.conf", "number_of_devices 2\n"
                           "mode Color\n"
                           "depth 8\n"
                           "resolution 50.0\n"
                           "test-picture \"Color pattern\"\n"
                           "tl_x 0.0\ntl_y 0.0\nbr_x 40.0\nbr_y 48.0\n" +
                               QByteArray(more));
        // Without a trailing colon SANE reads this folder only.
        qputenv("SANE_CONFIG_DIR", folder().path().toLocal8Bit());
    }
    ~SaneTestDevice()
    {
        if (m_hadPrevious)
            qputenv("SANE_CONFIG_DIR", m_previous);
        else
            qunsetenv("SANE_CONFIG_DIR");
    }
    SaneTestDevice(const SaneTestDevice&) = delete;
    SaneTestDevice& operator=(const SaneTestDevice&) = delete;

private:
    void write(const char* name, const QByteArray& text)
    {
        QFile file(folder().filePath(QLatin1String(name)));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }

    // One folder for the whole process: SANE keeps the folder it first read until the process
    // ends, so a second device must be written where the first one was.
    static QTemporaryDir& folder()
    {
        static QTemporaryDir dir;
        return dir;
    }

    QByteArray m_previous;
    bool m_hadPrevious = false;
};
