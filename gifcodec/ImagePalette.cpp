// The palette of a whole image: made once and kept until the image or its global table changes.
#include "gifcodec/ColorReduction.h"
#include "gifcodec/GifError.h"
#include "gifcodec/GifImage.h"

namespace clipmint {

bool TGIFImage::WantsDither() const {
    return (DrawFlags & dfDither) != 0 && ((DrawFlags & dfAutoDither) == 0 || AutoDitherDisplay);
}

TPalette TGIFImage::Palette() {
    // A frame without a table asks its image, which asks frame 0: a second entry means no table at all.
    if (paletteBusy_)
        RaiseGifError(gifmsg::sNoColorTable);
    paletteBusy_ = true;
    struct ClearBusy {
        bool& flag;
        ~ClearBusy() { flag = false; }
    } clearAtEnd{paletteBusy_};
    if (!imagePalette_.empty())
        return imagePalette_;
    if (WantsDither()) {
        imagePalette_ = WebPalette216();
        return imagePalette_;
    }
    if (GlobalColorMap().Count() > 0) {
        imagePalette_ = GlobalColorMap().MakePalette();
        return imagePalette_;
    }
    if (FrameCount() > 0)
        return FrameAt(0).FramePalette();
    return {};
}

void TGIFImage::SetPalette(const TPalette& value) {
    if (value == imagePalette_)
        return;
    imagePalette_ = value;
    // The picture of the whole image is true colour: it was drawn with the old palette.
    if (drawing_ && drawing_->HasImageBitmap()) {
        DropImageBitmap();
        PaletteModified = true;
        Changed(this);
    }
}

} // namespace clipmint
