#pragma once

namespace gw {

// Qt's raster engine splits large fills over the global thread pool and
// waits for them, so a window's first paint starts the pool's threads itself,
// one by one on the main thread. This starts them beforehand from a pool
// thread and returns at once; they stay idle until the paint wants them and
// end after the pool's usual idle time.
void startPaintThreads();

} // namespace gw
