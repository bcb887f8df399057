#pragma once
// The per-frame save parameters of the frame list, and the progress record every legacy GIF writer
// is handed (its abort flag stops a save at the writer's next checkpoint).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/imaging/ImageBitmap.h"
#include "platform/imaging/ImagingSettings.h"

namespace clipmint::legacy {

class TMultiImageIO;

// (sender, percent done).
using TIEProgressEvent = std::function<void(TMultiImageIO* sender, int percent)>;
using TIENotifyEvent = std::function<void(TMultiImageIO* sender)>;

struct TIOParams {
    // The values of a new entry of the frame list; the encoder is the global default.
    TIOParams();
    void ResetParams() { *this = TIOParams(); }

    int32_t BitsPerSample = 8;   // bits per pixel of the frame's colour table (1 to 8)
    int32_t SamplesPerPixel = 3; // not used by the writers
    std::string GifHeaderText = "GIF89a";
    int32_t GifPosition = 0; // image index at which InsertGIFFrame inserts
    int32_t GifLeft = 0;
    int32_t GifTop = 0;
    int32_t GifDelay = 0; // hundredths of a second; the low 16 bits are written (-1 gives 0xFFFF)
    bool GifTransparent = false;
    TBGR GifTransparentColor{};
    bool GifInterlaced = false;
    int32_t GifScreenWidth = 0; // not used: the logical screen is the first frame's size
    int32_t GifScreenHeight = 0;
    TBGR GifBackground{};
    std::vector<std::string> GifComments;
    uint8_t GifDisposal = 2;
    TLZWEncodeProc GifLZWEncodeProc = nullptr; // the global default unless set
};

// Handed to every writer. Only Aborting matters to the multi-frame save, which gives no callback.
struct TWriteProgress {
    TIEProgressEvent fnOnProgress;
    TMultiImageIO* Sender = nullptr;
    bool* Aborting = nullptr;

    bool Aborted() const { return Aborting != nullptr && *Aborting; }
    void SetAborted() const {
        if (Aborting != nullptr)
            *Aborting = true;
    }
    void Report(int percent) const {
        if (fnOnProgress)
            fnOnProgress(Sender, percent);
    }
};

// The encoder a frame is written with: its own, else the global default (null when none is installed).
TLZWEncodeProc EncoderOf(const TIOParams& params);

} // namespace clipmint::legacy
