#include "desktop/builtinpictures.h"

#include <QThreadPool>

#include <array>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace gw {

namespace {

constexpr std::size_t builtinCount = static_cast<std::size_t>(BuiltinPicture::Twitter) + 1;

// A shipped picture at the side it is shown at; the full-size decode is not
// kept (a 360-pixel picture alone holds half a megabyte).
struct Shipped {
    int side = 0;
    QImage square;
};

std::mutex shippedMutex;
// Filled once per path; never changes afterwards, so readers need no lock
// once the future is ready.
std::map<QString, std::shared_future<std::shared_ptr<const Shipped>>> shippedPictures;

// Kept as images in the screen's format: a pixmap made from one is a plain copy.
std::mutex builtinMutex;
std::array<QImage, builtinCount> builtinImages;

QImage builtinImage(BuiltinPicture picture)
{
    const std::lock_guard lock(builtinMutex);
    QImage &kept = builtinImages[static_cast<std::size_t>(picture)];
    if (kept.isNull())
        kept = QImage(builtinPicturePath(picture)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return kept;
}

std::shared_ptr<const Shipped> decodeShipped(const QString &path, int side)
{
    auto shipped = std::make_shared<Shipped>();
    shipped->side = side;
    shipped->square = scaledSquare(loadPicture(path), side);
    return shipped;
}

// The entry of `path`, decoded here when it is new, or on a worker that
// decodes the built-in pictures first when `onWorker` is set.
std::shared_future<std::shared_ptr<const Shipped>> shippedEntry(const QString &path, int side, bool onWorker)
{
    std::promise<std::shared_ptr<const Shipped>> promise;
    std::shared_future<std::shared_ptr<const Shipped>> entry;
    {
        const std::lock_guard lock(shippedMutex);
        if (const auto found = shippedPictures.find(path); found != shippedPictures.end())
            return found->second;
        entry = promise.get_future().share();
        shippedPictures.emplace(path, entry);
    }
    if (!onWorker) {
        promise.set_value(decodeShipped(path, side));
        return entry;
    }
    // In a pool thread Qt converts and scales on that one thread instead of
    // spreading a small picture over the pool.
    auto shared = std::make_shared<std::promise<std::shared_ptr<const Shipped>>>(std::move(promise));
    QThreadPool::globalInstance()->start([shared, path, side] {
        for (std::size_t p = 0; p < builtinCount; ++p)
            builtinImage(static_cast<BuiltinPicture>(p));
        shared->set_value(decodeShipped(path, side));
    });
    return entry;
}

} // namespace

QString builtinPicturePath(BuiltinPicture picture)
{
    switch (picture) {
    case BuiltinPicture::NewEntry:
        return QStringLiteral(":/pictures/new-entry.png");
    case BuiltinPicture::EditEntry:
        return QStringLiteral(":/pictures/edit-entry.png");
    case BuiltinPicture::DeleteEntry:
        return QStringLiteral(":/pictures/delete-entry.png");
    case BuiltinPicture::TitleLogo:
        return QStringLiteral(":/pictures/title-logo.png");
    case BuiltinPicture::Cake:
        return QStringLiteral(":/pictures/cake.png");
    case BuiltinPicture::GiftBox:
        return QStringLiteral(":/pictures/gift-box.png");
    case BuiltinPicture::MousePointer:
        return QStringLiteral(":/pictures/mouse-pointer.png");
    case BuiltinPicture::Facebook:
        return QStringLiteral(":/pictures/facebook.png");
    case BuiltinPicture::GooglePlus:
        return QStringLiteral(":/pictures/googleplus.png");
    case BuiltinPicture::Twitter:
        return QStringLiteral(":/pictures/twitter.png");
    }
    return {};
}

QPixmap builtinPicture(BuiltinPicture picture)
{
    return QPixmap::fromImage(builtinImage(picture));
}

void preparePictures(const QString &shippedPath, int side)
{
    shippedEntry(shippedPath, side, true);
}

QImage shippedPicture(const QString &path)
{
    return shippedEntry(path, pictureDisplaySide, false).get()->square;
}

QImage squareOf(const QImage &picture, int side)
{
    if (!picture.isNull()) {
        std::vector<std::shared_future<std::shared_ptr<const Shipped>>> entries;
        {
            const std::lock_guard lock(shippedMutex);
            for (const auto &[path, entry] : shippedPictures)
                entries.push_back(entry);
        }
        for (const auto &entry : entries) {
            // One still decoding cannot be the picture handed in.
            if (entry.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                continue;
            const Shipped &shipped = *entry.get();
            if (shipped.square.cacheKey() == picture.cacheKey() && shipped.side == side)
                return shipped.square;
        }
    }
    return scaledSquare(picture, side);
}

} // namespace gw
