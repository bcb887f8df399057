/*
 * Holds the single settings object, built on the first call.
 */
#include "platform/imaging/ImagingSettings.h"

namespace clipmint {

TImagingGlobalSettings& ImagingGlobalSettings() {
    static TImagingGlobalSettings settings;
    return settings;
}

} // namespace clipmint
