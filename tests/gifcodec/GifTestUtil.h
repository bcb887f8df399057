#pragma once
// Small builders shared by the codec tests.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "gifcodec/GifError.h"
#include "gifcodec/GifImage.h"
#include "gifcodec/LzwEncoder.h"
#include "platform/core/Stream.h"

namespace giftest {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const clipmint::TMemoryStream& ms) {
    return ms.Bytes();
}

// What the item, list or image writes.
template <typename T> Bytes Saved(T& writer) {
    clipmint::TMemoryStream ms;
    writer.SaveToStream(ms);
    return ms.Bytes();
}

// A memory stream holding the bytes, positioned at its start.
inline std::unique_ptr<clipmint::TMemoryStream> StreamOf(const Bytes& bytes) {
    auto ms = std::make_unique<clipmint::TMemoryStream>();
    ms->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    ms->SetPosition(0);
    return ms;
}

// A colour that tells entry i apart from the others.
inline clipmint::TColor ColorNo(int i) {
    return clipmint::RGBColor(static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                              static_cast<uint8_t>(i * 7));
}

// A frame of the image with the given pixels (rows top-down) and a local table of `colors` entries
// (none for 0); appended to the image.
inline clipmint::TGIFSubImage& AddRawFrame(clipmint::TGIFImage& image, int width, int height,
                                           const Bytes& pixels, int colors, int left = 0, int top = 0) {
    auto frame = std::make_unique<clipmint::TGIFSubImage>(&image);
    frame->ApplyFrameBounds(left, top, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame->FrameRow(y)[x] = pixels[static_cast<size_t>(y * width + x)];
    for (int i = 0; i < colors; ++i)
        frame->LocalColorMap().AppendColor(ColorNo(i));
    const int index = image.AddFrame(std::move(frame));
    return image.FrameAt(index);
}

// The image data block the encoder writes for the pixels.
template <typename Encoder>
Bytes EncodeBlock(uint8_t bits, int width, int height, bool interlaced, const Bytes& pixels, int colors) {
    clipmint::TMemoryStream out;
    Encoder encoder;
    encoder.EncodeImage(out, bits, width, height, interlaced, pixels, colors);
    return out.Bytes();
}

// The bytes as two-digit hex numbers separated by spaces.
inline std::string Hex(const Bytes& b) {
    std::string s;
    char buf[4];
    for (uint8_t v : b) {
        std::snprintf(buf, sizeof buf, "%02x ", v);
        s += buf;
    }
    if (!s.empty())
        s.pop_back();
    return s;
}

// The text of the GIFException the call raises; empty when it raises none.
inline std::string GifErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const clipmint::GIFException& e) {
        return e.what();
    }
    return "";
}

// Records the warnings of an image.
struct WarningLog {
    std::vector<std::string> texts;
    std::vector<const void*> senders;
    void Attach(clipmint::TGIFImage& image) {
        image.WarningHandler = [this](const void* sender, uint8_t, const std::string& t) {
            texts.push_back(t);
            senders.push_back(sender);
        };
    }
};

} // namespace giftest
