// Filling and sorting Gladwick's lists with a full table of 500 entries, and
// decoding a picture the size a user's photo has.
#include "desktop/fonts.h"
#include "desktop/pictureloader.h"
#include "gladwick/mainwindow.h"

#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Window {
    gw::LanguageTable language;
    gw::Settings settings;
    gw::BirthdayList list;
    gw::MainFonts fonts;
    std::unique_ptr<gw::MainWindow> window;

    Window()
    {
        settings[gw::Settings::MainWindowWidth] = "1000";
        settings[gw::Settings::MainWindowHeight] = "700";
        settings[gw::Settings::LanguageName] = "English";
        fonts = {*gw::createFont("Arial", 15, true, true), *gw::createFont("Arial", 8, true, false),
                 *gw::createFont("Arial", 12, true, false), *gw::createFont("Arial", 11, true, true)};
        for (int i = 0; i < gw::BirthdayList::capacity; ++i) {
            gw::BirthdayEntry e;
            e.name = "Person " + std::to_string((i * 7919) % 1000);
            e.birthDay = std::to_string(1 + i % 28);
            e.birthMonth = std::to_string(1 + i % 12);
            e.birthYear = std::to_string(1940 + i % 70);
            e.remindOn = i % 3 ? "1" : "0";
            e.remindArmed = "1";
            list.entries.push_back(e);
        }
        window = std::make_unique<gw::MainWindow>(
            language, settings, list, fonts,
            [] {
                return gw::CalendarDate{24, 12, 2026};
            },
            "/nonexistent/");
    }
};

Window &shared()
{
    static Window w;
    return w;
}

void BM_FillAllList(benchmark::State &state)
{
    Window &w = shared();
    for (auto _ : state)
        w.window->fillAllList();
}
BENCHMARK(BM_FillAllList)->Unit(benchmark::kMillisecond);

void BM_FillMonthList(benchmark::State &state)
{
    Window &w = shared();
    for (auto _ : state)
        w.window->fillMonthList(6);
}
BENCHMARK(BM_FillMonthList)->Unit(benchmark::kMillisecond);

void BM_SortByName(benchmark::State &state)
{
    Window &w = shared();
    w.window->fillAllList();
    QHeaderView *header = w.window->findChild<QTreeWidget *>(QStringLiteral("list0"))->header();
    for (auto _ : state)
        Q_EMIT header->sectionClicked(0);
}
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg(benchmark::State &state)
{
    QImage photo(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPG", 85);
    for (auto _ : state) {
        QImage decoded = gw::decodePicture(bytes);
        benchmark::DoNotOptimize(gw::scaledSquare(decoded, 180));
    }
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    gw::setPictureCodecModule(QStringLiteral(GLADWICK_STAGE_DIR "/modules/") +
                              QLatin1String(gw::pictureCodecModuleName));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
