#include "gifcodec/LzwDecoder.h"

#include <algorithm>
#include <cstring>

#include "gifcodec/GifError.h"
#include "gifcodec/Interlace.h"
#include "gifcodec/StreamPrimitives.h"

namespace clipmint {

bool TLZWDecoder::BeginBlock(TStream& stream) {
    stream_ = &stream;
    uint8_t size = 0;
    if (!TryGetByte(stream, size))
        return false;
    codeSize_ = size > 8 ? 8 : size;
    clearCode_ = 1 << codeSize_;
    endCode_ = clearCode_ + 1;
    codeWidth_ = codeSize_ + 1;
    widthLimit_ = 2 * clearCode_;
    nextFreeCode_ = clearCode_ + 2;
    bitPosition_ = 0;
    bitEnd_ = 0;
    validBytes_ = 0;
    terminatorSeen_ = false;
    initialClear_ = true;
    tableReady_ = false;
    stackTop_ = 0;
    return true;
}

void TLZWDecoder::PassOverAfterError() noexcept {
    // The rest of the block is still passed over where it can be; the first error is the one that
    // counts.
    try {
        NextDecodedValue();
    } catch (...) {
    }
}

void TLZWDecoder::EndBlock() {
    // For a complete block this reads the end code, which skips what is left of the block. A block
    // that holds more codes than the frame has pixels is passed over up to its terminator as well, so
    // that the next block is read from its own first byte.
    NextDecodedValue();
    if (!terminatorSeen_)
        SkipRemainingBlocks();
}

void TLZWDecoder::DecodePixels(TStream& stream, int32_t width, int32_t height, bool interlaced,
                               std::span<uint8_t> pixels) {
    const int64_t count = width > 0 && height > 0 ? static_cast<int64_t>(width) * height : 0;
    if (static_cast<int64_t>(pixels.size()) < count)
        RaiseGifError(gifmsg::sInvalidImageDimensions);
    if (!BeginBlock(stream))
        return;

    auto fill = [&] {
        if (count == 0)
            return;
        if (!interlaced) {
            for (int64_t i = 0; i < count; ++i) {
                const int v = NextDecodedValue();
                if (v < 0)
                    return;
                pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
            }
            return;
        }
        int pass = 0;
        for (int32_t row = 0; row >= 0; row = NextInterlacedRow(row, pass, height)) {
            uint8_t* line = pixels.data() + static_cast<int64_t>(row) * width;
            for (int32_t x = 0; x < width; ++x) {
                const int v = NextDecodedValue();
                if (v < 0)
                    return;
                line[x] = static_cast<uint8_t>(v);
            }
        }
    };
    try {
        fill();
    } catch (...) {
        PassOverAfterError();
        throw;
    }
    EndBlock();
}

int64_t TLZWDecoder::PassOverSubBlocks(TStream& stream) {
    int64_t bytes = 0;
    uint8_t n = 0;
    while (TryGetByte(stream, n) && n != 0) {
        bytes += n;
        stream.Seek(n, TSeekOrigin::soCurrent);
    }
    return bytes;
}

int64_t TLZWDecoder::CodeBytesAhead(TStream& stream) {
    const int64_t start = stream.Position();
    const int64_t size = stream.Size();
    const int64_t bytes = PassOverSubBlocks(stream);
    stream.SetPosition(start);
    return std::min(bytes, size - start);
}

int64_t TLZWDecoder::DecodeSequence(TStream& stream, int64_t count, std::vector<uint8_t>& out) {
    out.clear();
    if (!BeginBlock(stream))
        return 0;
    // Room for every pixel is set aside once, so that no pixel is ever copied to a larger buffer. The
    // buffer's size follows the data a chunk ahead: the memory behind it is only touched, and taken,
    // as pixels arrive, so data that end early cost no more than they hold. The room is no more than
    // the block's codes can fill (each takes at least a bit and gives at most a stack's worth of
    // values): a few bytes that claim a billion pixels set aside no gigabyte. Only a frame whose room
    // would be large looks ahead: the walk costs a file a size query and, for a large frame, a second
    // read of its data.
    const int64_t reach =
        count > kLookAheadPixels ? std::min(count, (CodeBytesAhead(stream) * 8 + 1) * kStackSize) : count;
    out.reserve(static_cast<size_t>(reach));
    constexpr int64_t kChunk = 64 * 1024;
    int64_t n = 0;
    auto room = [&](int64_t wanted) {
        if (wanted > static_cast<int64_t>(out.size()))
            out.resize(static_cast<size_t>(std::min(count, std::max(wanted, std::min(n + kChunk, reach)))));
    };
    try {
        while (n < count) {
            if (stackTop_ > 0) {
                // The rest of a string cut by the general way waits on the stack, last value first.
                const int64_t take = std::min<int64_t>(stackTop_, count - n);
                room(n + take);
                uint8_t* dst = out.data() + n;
                for (int64_t k = 0; k < take; ++k)
                    dst[k] = stack_[static_cast<size_t>(--stackTop_)];
                n += take;
                continue;
            }
            int code = ReadCodeBits(codeWidth_);
            if (code < 0)
                break;
            if (code == clearCode_ || code == endCode_) {
                const int v = DecodeCode(code);
                if (v < 0)
                    break;
                room(n + 1);
                out[static_cast<size_t>(n++)] = static_cast<uint8_t>(v);
                continue;
            }
            // The string goes straight into place, last value first; a chain that does not end at
            // a root after exactly its length takes the general way.
            const bool known = code < nextFreeCode_;
            const int chainStart = known ? code : previousCode_;
            const int length = chainStart >= 0 && chainStart < kMaxCodes
                                   ? length_[static_cast<size_t>(chainStart)] + (known ? 0 : 1)
                                   : 0;
            if (length > 0 && n + length <= count) {
                room(n + length);
                uint8_t* last = out.data() + n + length - 1;
                uint8_t* p = last;
                int c = chainStart;
                if (!known)
                    --p; // the last value is the string's own first value, set below
                while (c >= clearCode_ && p > out.data() + n) {
                    *p-- = suffix_[static_cast<size_t>(c)];
                    c = prefix_[static_cast<size_t>(c)];
                }
                if (c < clearCode_ && p == out.data() + n) {
                    if (!known)
                        *last = static_cast<uint8_t>(firstValue_);
                    firstValue_ = suffix_[static_cast<size_t>(c)];
                    *p = static_cast<uint8_t>(firstValue_);
                    AddEntry();
                    previousCode_ = code;
                    n += length;
                    continue;
                }
            }
            const int v = DecodeString(code);
            room(n + 1);
            out[static_cast<size_t>(n++)] = static_cast<uint8_t>(v);
        }
    } catch (...) {
        PassOverAfterError();
        throw;
    }
    EndBlock();
    out.resize(static_cast<size_t>(n));
    return n;
}

int TLZWDecoder::ReadCodeBits(int width) {
    if (initialClear_) {
        initialClear_ = false;
        return clearCode_;
    }
    if (bitPosition_ + width >= bitEnd_) {
        if (terminatorSeen_) {
            if (bitPosition_ >= bitEnd_)
                Warn(gifmsg::sDecodeTooFewBits);
            return kNoData;
        }
        // The unread bytes move to the front and the next sub-block follows them, as often as it
        // takes: a code may straddle several short sub-blocks.
        do {
            const int from = bitPosition_ >> 3;
            const int keep = validBytes_ - from;
            std::memmove(bitBuffer_.data(), bitBuffer_.data() + from, static_cast<size_t>(keep));
            uint8_t n = 0;
            if (!TryGetByte(*stream_, n))
                return kNoData;
            if (n == 0)
                terminatorSeen_ = true;
            // A sub-block that runs past the end of the stream gives what is there. (Asking the
            // stream for its size and position instead would cost a file two system calls a block.)
            if (n > 0) {
                const int64_t got = stream_->Read(bitBuffer_.data() + keep, n);
                if (got < n) {
                    Warn(gifmsg::sOutOfData);
                    n = static_cast<uint8_t>(got > 0 ? got : 0);
                }
            }
            validBytes_ = keep + n;
            bitPosition_ -= 8 * from;
            bitEnd_ = validBytes_ * 8;
        } while (bitPosition_ + width > bitEnd_ && !terminatorSeen_);
        // Data that end inside a code: the bits past them are not data.
        if (bitPosition_ + width > bitEnd_) {
            Warn(gifmsg::sDecodeTooFewBits);
            return kNoData;
        }
    }
    // A code of up to 12 bits lies within three bytes, whatever its first bit.
    const size_t s = static_cast<size_t>(bitPosition_ >> 3);
    const uint32_t bytes = bitBuffer_[s] | (bitBuffer_[s + 1] << 8) | (bitBuffer_[s + 2] << 16);
    const int shift = bitPosition_ & 7;
    bitPosition_ += width;
    return static_cast<int>((bytes >> shift) & ((1u << width) - 1));
}

void TLZWDecoder::ResetTable() {
    // The whole table is set up once a block; later clears only undo the entries made since, which
    // spares broken data full of clear codes 4096 writes a code. The lengths need no reset: a string
    // is only written from its length after its chain has been checked.
    if (!tableReady_)
        for (int k = 0; k < clearCode_; ++k) {
            suffix_[static_cast<size_t>(k)] = static_cast<uint8_t>(k);
            length_[static_cast<size_t>(k)] = 1;
        }
    const int first = clearCode_;
    const int to = tableReady_ ? highestEntry_ : kMaxCodes;
    if (to > first) {
        const size_t n = static_cast<size_t>(to - first);
        std::memset(prefix_.data() + first, 0, n * sizeof(prefix_[0]));
        std::memset(suffix_.data() + first, 0, n * sizeof(suffix_[0]));
    }
    tableReady_ = true;
    highestEntry_ = clearCode_ + 2;
    codeWidth_ = codeSize_ + 1;
    widthLimit_ = 2 * clearCode_;
    nextFreeCode_ = clearCode_ + 2;
    stackTop_ = 0;
}

void TLZWDecoder::SkipRemainingBlocks() {
    PassOverSubBlocks(*stream_);
    terminatorSeen_ = true;
}

int TLZWDecoder::DecodeNextString() {
    const int code = ReadCodeBits(codeWidth_);
    if (code < 0)
        return code;
    return DecodeCode(code);
}

int TLZWDecoder::DecodeCode(int code) {
    if (code == clearCode_) {
        ResetTable();
        do {
            code = ReadCodeBits(codeWidth_);
        } while (code == clearCode_);
        // The first code after a clear is a pixel of its own, taken as it stands.
        firstValue_ = code;
        previousCode_ = code;
        return code;
    }
    if (code == endCode_) {
        if (!terminatorSeen_)
            SkipRemainingBlocks();
        return kEndOfData;
    }
    return DecodeString(code);
}

int TLZWDecoder::DecodeString(int code) {
    const int incoming = code;
    if (code >= nextFreeCode_) {
        // A string not in the table yet: the previous string followed by its own first value.
        stack_[static_cast<size_t>(stackTop_++)] = static_cast<uint8_t>(firstValue_);
        code = previousCode_;
    }
    for (int steps = 0; code >= clearCode_; ++steps) {
        const size_t k = static_cast<size_t>(code);
        stack_[static_cast<size_t>(stackTop_++)] = suffix_[k];
        // Only a chain that loops can be longer than the table.
        if (prefix_[k] == code || steps >= kMaxCodes)
            RaiseGifError(gifmsg::sDecodeCircular);
        code = prefix_[k];
    }
    firstValue_ = suffix_[static_cast<size_t>(code)];
    stack_[static_cast<size_t>(stackTop_++)] = static_cast<uint8_t>(firstValue_);
    AddEntry();
    previousCode_ = incoming;
    return stack_[static_cast<size_t>(--stackTop_)];
}

void TLZWDecoder::AddEntry() {
    if (nextFreeCode_ > kMaxCodes - 1)
        return;
    const size_t k = static_cast<size_t>(nextFreeCode_);
    prefix_[k] = static_cast<uint16_t>(previousCode_);
    suffix_[k] = static_cast<uint8_t>(firstValue_);
    const int previousLength =
        previousCode_ >= 0 && previousCode_ < kMaxCodes ? length_[static_cast<size_t>(previousCode_)] : 1;
    length_[k] = static_cast<uint16_t>(std::min(previousLength + 1, kMaxCodes + 1));
    ++nextFreeCode_;
    highestEntry_ = std::max(highestEntry_, nextFreeCode_);
    if (nextFreeCode_ >= widthLimit_ && widthLimit_ <= kMaxCodes - 1) {
        widthLimit_ *= 2;
        ++codeWidth_;
    }
}

int TLZWDecoder::NextDecodedValue() {
    if (stackTop_ > 0)
        return stack_[static_cast<size_t>(--stackTop_)];
    return DecodeNextString();
}

void TLZWDecoder::Warn(const char* text) {
    if (OnWarning)
        OnWarning(1, text);
}

} // namespace clipmint
