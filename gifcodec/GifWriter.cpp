/*
 * TGIFStream raises the class library's exception for every stream operation that its subclasses
 * do not supply. TGIFWriter packs the bytes written to it into GIF data sub-blocks, each a length
 * byte followed by that many data bytes. A sub-block is sent to the target whenever the buffer
 * fills, and the rest is sent by Finish.
 */
#include "gifcodec/GifWriter.h"

#include <algorithm>
#include <cstring>

#include "gifcodec/GifError.h"
#include "platform/core/Exceptions.h"

namespace clipmint {

namespace {
[[noreturn]] void RaiseInvalidStreamOperation() {
    // The class library's general exception, not the codec's.
    throw Exception(gifmsg::sInvalidStream);
}
} // namespace

int64_t TGIFStream::Read(void*, int64_t) {
    RaiseInvalidStreamOperation();
}
int64_t TGIFStream::Write(const void*, int64_t) {
    RaiseInvalidStreamOperation();
}
int64_t TGIFStream::Seek(int64_t, TSeekOrigin) {
    RaiseInvalidStreamOperation();
}
int64_t TGIFStream::Size() const {
    RaiseInvalidStreamOperation();
}
void TGIFStream::SetSize(int64_t) {
    RaiseInvalidStreamOperation();
}

int64_t TGIFWriter::Write(const void* buffer, int64_t count) {
    if (count <= 0)
        return 0;
    const auto* src = static_cast<const uint8_t*>(buffer);
    int64_t left = count;
    while (left > 0) {
        // Takes no more than the room left in the buffer, so a long write is split across several
        // sub-blocks.
        const int take = static_cast<int>(std::min<int64_t>(left, kBufferSize - fillCount_));
        std::memcpy(buffer_.data() + fillCount_, src, static_cast<size_t>(take));
        fillCount_ += take;
        src += take;
        left -= take;
        if (fillCount_ == kBufferSize)
            FlushSubBlock();
    }
    return count;
}

void TGIFWriter::Finish() {
    // A fill count of 1 means only the length slot is in use, so no empty sub-block is written.
    if (fillCount_ > 1)
        FlushSubBlock();
}

void TGIFWriter::FlushSubBlock() {
    // Slot 0 is kept for the length, so the data count is one less than the fill count.
    buffer_[0] = static_cast<uint8_t>(fillCount_ - 1);
    target_.WriteBuffer(buffer_.data(), fillCount_);
    fillCount_ = 1;
}

} // namespace clipmint
