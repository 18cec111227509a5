// Acquiring through SANE, with its test backend as the scanner.
#include "platform/imagebox/SaneAcquirer.h"

#include "tests/support/SaneTestDevice.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(SaneAcquirer, ListsTheTestDevicesAndScansAColourPicture)
{
    SaneTestDevice sane;
    SaneAcquirer acquirer;
    QStringList names;
    for (const AcquireDevice& device : acquirer.devices())
        names << device.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("test:0"), QStringLiteral("test:1")}));

    const QImage picture = acquirer.acquire(QStringLiteral("test:1"));
    ASSERT_FALSE(picture.isNull());
    // 40 x 48 mm at 50 dpi.
    EXPECT_EQ(picture.size(), QSize(78, 94));
    QSet<QRgb> colours;
    bool coloured = false;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            colours.insert(p);
            coloured = coloured || qRed(p) != qGreen(p) || qGreen(p) != qBlue(p);
        }
    }
    EXPECT_GT(colours.size(), 2) << "the colour pattern, not one flat colour";
    EXPECT_TRUE(coloured);
}

TEST(SaneAcquirer, AnUnknownDeviceOrNoDeviceAcquiresNothing)
{
    SaneTestDevice sane;
    SaneAcquirer acquirer;
    EXPECT_TRUE(acquirer.acquire(QStringLiteral("test:9")).isNull());
    EXPECT_TRUE(acquirer.acquire(QStringLiteral("nosuchbackend:0")).isNull());
}

TEST(SaneAcquirer, ADeviceThatGivesNothingEndsTheWaitAndSaneIsUsableAfterIt)
{
    using namespace std::chrono_literals;
    {
        // The first data comes after 200 ms, far beyond a stall limit of 20 ms.
        SaneTestDevice slow("read-delay true\nread-delay-duration 200000\n");
        SaneAcquirer impatient(20ms);
        EXPECT_TRUE(impatient.acquire(QStringLiteral("test:0")).isNull());
        EXPECT_TRUE(impatient.unanswered().contains(QStringLiteral("test:0 stopped answering")))
            << impatient.unanswered().toStdString();
    }
    // The session left behind ends on its own, and the next one waits for it.
    SaneTestDevice sane;
    SaneAcquirer patient;
    EXPECT_EQ(patient.acquire(QStringLiteral("test:0")).size(), QSize(78, 94));
    EXPECT_TRUE(patient.unanswered().isEmpty());
}
