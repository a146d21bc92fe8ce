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

// A shipped picture as decoded, and its copies at the sides asked for.
struct Shipped {
    QImage source;
    std::vector<std::pair<int, QImage>> squares;
};

std::mutex shippedMutex;
// Filled once per path; never changes afterwards, so readers need no lock
// once the future is ready.
std::map<QString, std::shared_future<std::shared_ptr<const Shipped>>> shippedPictures;

std::shared_ptr<const Shipped> decodeShipped(const QString &path, int side)
{
    auto shipped = std::make_shared<Shipped>();
    shipped->source = loadPicture(path);
    if (side > 0 && !shipped->source.isNull())
        shipped->squares.emplace_back(side, scaledSquare(shipped->source, side));
    return shipped;
}

// The entry of `path`, started on a worker when it is new and `onWorker` is set.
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
    QThreadPool::globalInstance()->start(
        [shared, path, side] { shared->set_value(decodeShipped(path, side)); });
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
    // Kept as images in the screen's format: a pixmap made from one is a plain copy.
    static std::mutex mutex;
    static std::array<QImage, builtinCount> decoded;
    QImage kept;
    {
        const std::lock_guard lock(mutex);
        QImage &slot = decoded[static_cast<std::size_t>(picture)];
        if (slot.isNull())
            slot = QImage(builtinPicturePath(picture)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        kept = slot;
    }
    return QPixmap::fromImage(kept);
}

void prepareShippedPicture(const QString &path, int side)
{
    shippedEntry(path, side, true);
}

QImage shippedPicture(const QString &path)
{
    return shippedEntry(path, pictureDisplaySide, false).get()->source;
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
            if (shipped.source.cacheKey() != picture.cacheKey())
                continue;
            for (const auto &[at, square] : shipped.squares) {
                if (at == side)
                    return square;
            }
        }
    }
    return scaledSquare(picture, side);
}

} // namespace gw
