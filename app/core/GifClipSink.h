#pragma once
// Clipmint's sink of the clip-frame source: each kept picture becomes an 8-bit paletted frame (scale
// or crop, watermark, colour reduction; built on worker threads while decoding goes on) of a GIF image
// with its delay and loop blocks; Finish optimises the GIF and writes it safely.
#include <cstddef>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/core/ClipFrameSource.h"
#include "app/core/Conversion.h"
#include "gifcodec/GifImage.h"
#include "platform/core/Bitmap.h"

namespace clipmint {

class TGifClipSink final : public IClipFrameSink {
  public:
    // The options are taken as they are (clamp them first); the watermark must outlive the sink.
    TGifClipSink(const TGifOptions& options, const TWatermark& watermark);
    ~TGifClipSink() override;

    void AddPicture(const TFrameBitmap& picture, bool atEnd, double displayMs) override;
    // Adds the frames still in the making, optimises the GIF and writes it (a temporary file beside
    // the target that replaces it only when the whole file is written), with the host's progress.
    void Finish(IConversionHost& host, const std::string& fileName, TConversionStats* stats);

  private:
    // The buffers a kept picture is built in; used again for a later picture once its frame is added,
    // so that a conversion does not fault in fresh memory for every picture.
    struct TFrameBuffers {
        TFrameBitmap picture;
        TImageBitmap scratch;
    };
    // A kept picture on its way into the GIF: built on a worker thread, added in picture order.
    struct TPendingFrame {
        std::unique_ptr<TFrameBuffers> buffers; // declared before the task that reads them: outlive it
        std::future<TBitmap> built;
        bool atEnd = false;
        uint16_t delay = 0;
    };
    // Adds the oldest pending frame to the GIF with its loop and delay blocks; its buffers go to spare.
    void AddOldest();

    TGifOptions options_;
    const TWatermark& watermark_;
    TFrameDelayClock delays_;
    TGIFImage gif_;
    std::vector<std::unique_ptr<TFrameBuffers>> spare_;
    std::deque<TPendingFrame> pending_; // after the GIF and spare: waited for before they go
    size_t inFlight_ = 0;               // decided by the size of the first picture
};

} // namespace clipmint
