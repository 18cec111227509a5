// The photo editor on a 24-megapixel camera picture (6000 x 4000, a JPEG made here), on a
// 1920 x 1080 screen: opening the editor on it (reading the file at screen size, the refit and
// the first drawing of the view), one step of the brightness bar as the user sees it, the
// first crop (which reads the whole picture) and the levels worked out on the whole picture,
// which OK pays once.
#include "bench/support/WindowBenchMain.h"
#include "members/ui/dlgCrop.h"
#include "platform/imagebox/ImageBox.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

class CameraPicture
{
public:
    CameraPicture()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        // Gradients and edges, so that the JPEG is as hard to decode as a photograph.
        QImage picture(6000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = qRgb((x * 255) / 6000, (y * 255) / 4000, ((x ^ y) >> 3) & 0xff);
        }
        path = m_dir.filePath(QStringLiteral("camera.jpg"));
        if (!picture.save(path, "JPG", 90))
            throw std::runtime_error("the picture could not be written");
    }
    QString path;

private:
    QTemporaryDir m_dir;
};

const CameraPicture& camera()
{
    static const CameraPicture picture;
    return picture;
}

class Owner : public PhotoOwner
{
public:
    const ImageBox& workingPhoto() const override { return box; }
    void setpicture(const ImageBox&) override {}
    void resetpicture() override {}
    ImageBox box;
};

// The editor drawn as it would be on the screen.
void draw(dlgCrop& editor)
{
    QWidget* view = editor.findChild<QWidget*>(QStringLiteral("ib"));
    QImage canvas(view->size(), QImage::Format_RGB32);
    view->render(&canvas);
    benchmark::DoNotOptimize(canvas.constBits());
}

void BM_OpenEditorOnCameraPicture(benchmark::State& state)
{
    const QString path = camera().path;
    for (auto _ : state) {
        Owner owner;
        owner.box.loadFile(path);
        dlgCrop editor;
        editor.setform(&owner, false);
        draw(editor);
    }
    const QSize screen = QGuiApplication::primaryScreen()->size();
    state.SetLabel(QStringLiteral("6000 x 4000 JPEG on a %1 x %2 screen: read, refit, first "
                                  "drawing (target 1 s)")
                       .arg(screen.width())
                       .arg(screen.height())
                       .toStdString());
}
BENCHMARK(BM_OpenEditorOnCameraPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BrightnessStep(benchmark::State& state)
{
    Owner owner;
    owner.box.loadFile(camera().path);
    dlgCrop editor;
    editor.setform(&owner, false);
    draw(editor);
    auto* bar = editor.findChild<QScrollBar*>(QStringLiteral("vscbright"));
    int value = 0;
    for (auto _ : state) {
        value = value == 10 ? -10 : 10;
        bar->setValue(value);
        draw(editor);
    }
    state.SetLabel("one bar step, drawn (target 50 ms)");
}
BENCHMARK(BM_BrightnessStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirstCropOfCameraPicture(benchmark::State& state)
{
    const QString path = camera().path;
    for (auto _ : state) {
        state.PauseTiming();
        ImageBox box;
        box.loadFile(path);
        box.showRectangle(1000, 200, 4000, 3800);
        state.ResumeTiming();
        if (!box.crop())
            state.SkipWithError("nothing was cut");
        state.PauseTiming();
        box.clear();
        state.ResumeTiming();
    }
    state.SetLabel("the whole picture read and cut");
}
BENCHMARK(BM_FirstCropOfCameraPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LevelsOnTheWholePicture(benchmark::State& state)
{
    ImageBox box;
    box.loadFile(camera().path);
    box.picture(); // the whole picture read once, as the first crop or OK reads it
    int value = 0;
    for (auto _ : state) {
        value = value == 10 ? -10 : 10;
        box.setBrightness(value);
        benchmark::DoNotOptimize(box.picture().constBits());
    }
    state.SetLabel("the picture OK hands over");
}
BENCHMARK(BM_LevelsOnTheWholePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The editor reads a large picture at the size of the screen: an ordinary one.
    QTemporaryDir config;
    const QString screens = config.filePath(QStringLiteral("screens.json"));
    QFile file(screens);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1920,
                       "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 1;
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).toUtf8());
    return runWindowBenchmarks(argc, argv);
}
