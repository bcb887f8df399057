/*
 * Turns every codec error into a thrown GIFException that carries the given message text.
 */
#include "gifcodec/GifError.h"

namespace clipmint {

void RaiseGifError(const std::string& text) {
    throw GIFException(text);
}

} // namespace clipmint
