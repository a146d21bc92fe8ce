#pragma once

#include <QStringList>

#include <thread>

namespace gw {

// Loads fontconfig's configuration and caches on a thread of its own while
// Qt connects to the display: the first font Qt resolves would otherwise wait
// for it on the main thread. Then resolves `faces` there for createFont.
// Made before the QApplication, waited for once it stands (Qt asks fontconfig
// nothing before its first font).
class FontConfigWarmUp {
public:
    explicit FontConfigWarmUp(QStringList faces = {});
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

    void wait();

private:
    std::thread thread_;
};

} // namespace gw
