#include "GifImage.h"

namespace clipmint {
void TGIFImage::OptimizeFrames(uint8_t, uint8_t) {}
}
