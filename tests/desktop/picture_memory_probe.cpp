// Decodes one picture as Gladwick and Reminder do for showing and prints
// "<peak resident KiB> <width> <height> <milliseconds>". Built without the
// sanitizers, whose shadow memory would swamp the figure, and with the codecs
// linked in; the test that runs it sets the address-space limit.
#include "desktop/picturedecoding.h"
#include "desktop/pictureloader.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    gw::picturedecoding::useLinkedPictureCodecs(&gladwick_decode_picture_1);
    gw::PictureLimits limits;
    limits.displaySide = argc > 2 ? std::atoi(argv[2]) : gw::pictureDisplaySide;
    QElapsedTimer clock;
    clock.start();
    const QImage image = gw::loadPicture(QString::fromLocal8Bit(argv[1]), limits);
    const qint64 elapsed = clock.elapsed();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld %d %d %lld\n", usage.ru_maxrss, image.width(), image.height(),
                static_cast<long long>(elapsed));
    return 0;
}
