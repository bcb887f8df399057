#pragma once
// Write-only streams that cut a GIF code stream into data sub-blocks: a length byte of 1 to 255
// followed by that many bytes. The encoders write their packed codes through a TGIFWriter.
#include <array>
#include <cstdint>

#include "platform/core/Stream.h"

namespace clipmint {

// A stream that only passes data on to a target stream it borrows. Reading, seeking and size or
// position queries raise Exception "Invalid stream operation"; so does writing, unless a subclass
// says how the data leave.
class TGIFStream : public TStream {
  public:
    explicit TGIFStream(TStream& target) : target_(target) {}

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() const override;
    void SetSize(int64_t newSize) override;

  protected:
    static constexpr int kBufferSize = 256;

    TStream& target_;
    // Byte 0 is kept for the length of the sub-block being gathered.
    std::array<uint8_t, kBufferSize> buffer_{};
    // Bytes used in buffer_, length byte included: 1 when no data is waiting.
    int fillCount_ = 1;
};

// Gathers what is written into sub-blocks of 255 bytes and writes each to the target as soon as it is
// full. Finish writes what is left as a last, shorter sub-block; an empty sub-block never arises.
class TGIFWriter final : public TGIFStream {
  public:
    explicit TGIFWriter(TStream& target) : TGIFStream(target) {}
    // Dropping the writer without Finish loses the data still gathered; it never writes, so it never
    // throws.
    ~TGIFWriter() override = default;

    // Takes all count bytes; EWriteError when the target does not take a whole sub-block.
    int64_t Write(const void* buffer, int64_t count) override;
    // Writes the gathered bytes as the last sub-block (nothing when none are waiting).
    void Finish();

  private:
    void FlushSubBlock();
};

} // namespace clipmint
