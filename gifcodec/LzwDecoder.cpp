#include "LzwDecoder.h"

#include <algorithm>

#include "GifError.h"
#include "StreamPrimitives.h"

namespace clipmint {

void TLZWDecoder::Warn(const char* text) {
    if (OnWarning) OnWarning(1, text);
}

void TLZWDecoder::Push(int value) {
    // A string is at most 4096 values long plus one (a code not yet in the table), and the stack
    // is only filled when it is empty, so this bound holds for any input.
    if (stackTop_ < kStackSize) stack_[static_cast<size_t>(stackTop_++)] = static_cast<uint8_t>(value);
}

int TLZWDecoder::ReadCodeBits(int width) {
    if (initialClear_) {
        initialClear_ = false;
        return clearCode_;
    }
    if (bitPos_ + width >= bitEnd_) {
        if (terminatorSeen_) {
            if (bitPos_ >= bitEnd_) Warn(gifmsg::sDecodeTooFewBits);
            return -1;
        }
        bits_[0] = bits_[static_cast<size_t>(validBytes_ - 2)];
        bits_[1] = bits_[static_cast<size_t>(validBytes_ - 1)];
        uint8_t n = 0;
        if (!TryGetByte(*stream_, n)) return -1;
        if (n == 0) terminatorSeen_ = true;
        const int64_t left = std::max<int64_t>(0, stream_->Size() - stream_->Position());
        if (n > left) {
            Warn(gifmsg::sOutOfData);
            n = static_cast<uint8_t>(left);
        }
        if (n > 0) ReadExactly(*stream_, bits_.data() + 2, n);
        validBytes_ = n + 2;
        bitPos_ = bitPos_ - bitEnd_ + 16;
        bitEnd_ = validBytes_ * 8;
        // The data ended inside this code: no code is made up from stale bytes.
        if (bitPos_ + width > bitEnd_) {
            Warn(gifmsg::sDecodeTooFewBits);
            return -1;
        }
    }
    const int s = bitPos_ / 8, e = (bitPos_ + width) / 8;
    uint32_t v = bits_[static_cast<size_t>(s)];
    if (e - s >= 1 && s + 1 < static_cast<int>(bits_.size())) v |= uint32_t{bits_[static_cast<size_t>(s + 1)]} << 8;
    if (e - s >= 2 && s + 2 < static_cast<int>(bits_.size())) v |= uint32_t{bits_[static_cast<size_t>(s + 2)]} << 16;
    v = (v >> (bitPos_ & 7)) & ((1u << width) - 1);
    bitPos_ += width;
    return static_cast<int>(v);
}

void TLZWDecoder::SkipRemainingBlocks() {
    uint8_t n = 0;
    while (TryGetByte(*stream_, n) && n != 0) {
        const int64_t left = std::max<int64_t>(0, stream_->Size() - stream_->Position());
        stream_->Seek(std::min<int64_t>(n, left), TSeekOrigin::soCurrent);
    }
}

int TLZWDecoder::DecodeNextString() {
    int code = ReadCodeBits(codeWidth_);
    if (code < 0) return code;
    if (code == clearCode_) {
        for (int k = 0; k < kTableSize; ++k) {
            prefix_[static_cast<size_t>(k)] = 0;
            suffix_[static_cast<size_t>(k)] = static_cast<uint8_t>(k < clearCode_ ? k : 0);
        }
        codeWidth_ = codeSize_ + 1;
        widthLimit_ = 2 * clearCode_;
        nextFree_ = clearCode_ + 2;
        stackTop_ = 0;
        do {
            code = ReadCodeBits(codeWidth_);
        } while (code == clearCode_);
        firstValue_ = code;
        previousCode_ = code;
        return code;
    }
    if (code == endCode_) {
        if (!terminatorSeen_) SkipRemainingBlocks();
        terminatorSeen_ = true;
        return -2;
    }
    const int incoming = code;
    if (code >= nextFree_) {
        Push(firstValue_);
        code = previousCode_;
    }
    for (int steps = 0; code >= clearCode_; ++steps) {
        if (code >= kTableSize || steps > kTableSize) RaiseGifError(gifmsg::sDecodeCircular);
        Push(suffix_[static_cast<size_t>(code)]);
        if (prefix_[static_cast<size_t>(code)] == code) RaiseGifError(gifmsg::sDecodeCircular);
        code = prefix_[static_cast<size_t>(code)];
    }
    firstValue_ = suffix_[static_cast<size_t>(code)];
    Push(firstValue_);
    if (nextFree_ <= 4095) {
        prefix_[static_cast<size_t>(nextFree_)] = static_cast<uint16_t>(std::clamp(previousCode_, 0, kTableSize - 1));
        suffix_[static_cast<size_t>(nextFree_)] = static_cast<uint8_t>(firstValue_);
        ++nextFree_;
        if (nextFree_ >= widthLimit_ && widthLimit_ <= 4095) {
            widthLimit_ *= 2;
            ++codeWidth_;
        }
    }
    previousCode_ = incoming;
    return stack_[static_cast<size_t>(--stackTop_)];
}

int TLZWDecoder::NextDecodedValue() {
    if (stackTop_ > 0) return stack_[static_cast<size_t>(--stackTop_)];
    return DecodeNextString();
}

void TLZWDecoder::DecodeImage(TStream& stream, int width, int height, bool interlaced, std::span<uint8_t> pixels) {
    stream_ = &stream;
    uint8_t size = 0;
    if (!TryGetByte(stream, size)) return;
    codeSize_ = std::min<int>(size, 8);
    codeWidth_ = codeSize_ + 1;
    clearCode_ = 1 << codeSize_;
    endCode_ = clearCode_ + 1;
    widthLimit_ = 2 * clearCode_;
    nextFree_ = clearCode_ + 2;
    bitPos_ = bitEnd_ = 0;
    validBytes_ = 2;
    terminatorSeen_ = false;
    initialClear_ = true;
    stackTop_ = 0;
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
        NextDecodedValue(); // an empty frame: only the rest of the block is consumed
        NextDecodedValue();
        return;
    }
    auto fillRow = [&](int row) {
        uint8_t* p = pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            const int v = NextDecodedValue();
            if (v < 0) return false;
            p[x] = static_cast<uint8_t>(v);
        }
        return true;
    };
    try {
        if (!interlaced) {
            for (int row = 0; row < height; ++row)
                if (!fillRow(row)) break;
        } else {
            int row = 0, pass = 0, step = 8;
            for (int i = 0; i < height; ++i) {
                if (!fillRow(row)) break;
                row += step;
                while (row >= height && pass < 3) {
                    if (pass > 0) step /= 2;
                    ++pass;
                    row = step / 2;
                }
            }
        }
    } catch (...) {
        try {
            NextDecodedValue();
        } catch (...) {
            // The first error is the one to report.
        }
        throw;
    }
    // For a whole block this reads the end code, which consumes the rest of the block.
    NextDecodedValue();
    // Data that ended early or went astray: the next block starts behind this one's terminator.
    if (!terminatorSeen_) SkipRemainingBlocks();
}

} // namespace clipmint
