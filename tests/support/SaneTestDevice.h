// SANE's test backend as the only scanner, for as long as the object lives: SANE reads its
// configuration from a folder of the test's own (two colour devices, test:0 and test:1,
// giving a colour pattern of 40 x 48 mm at 50 dpi), so no scanner of the machine is asked.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

class SaneTestDevice
{
public:
    SaneTestDevice()
    {
        m_previous = qgetenv("SANE_CONFIG_DIR");
        m_hadPrevious = qEnvironmentVariableIsSet("SANE_CONFIG_DIR");
        write("dll.conf", "test\n");
        write("test.conf", "number_of_devices 2\n"
                           "mode Color\n"
                           "depth 8\n"
                           "resolution 50.0\n"
                           "test-picture \"Color pattern\"\n"
                           "tl_x 0.0\ntl_y 0.0\nbr_x 40.0\nbr_y 48.0\n");
        // Without a trailing colon SANE reads this folder only.
        qputenv("SANE_CONFIG_DIR", m_dir.path().toLocal8Bit());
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
    void write(const char* name, const char* text)
    {
        QFile file(m_dir.filePath(QLatin1String(name)));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }

    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};
