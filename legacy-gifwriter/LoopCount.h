#pragma once
// The loop-count patch: a NETSCAPE2.0 application extension with a loop count right after a GIF's
// global colour table, replacing a genuine loop block that stands there already.
#include <cstdint>
#include <string>

#include "legacy-gifwriter/FrameEncoding.h"
#include "platform/core/Stream.h"

namespace clipmint::legacy {

// Size of the loop block: 21 FF 0B "NETSCAPE2.0" 03 01 count-lo count-hi 00.
inline constexpr int kLoopBlockSize = 19;

void PutLoopBlock(TBlockSink& out, uint16_t loopCount);

// Reads the GIF in `source` from its position to its end and writes it to `target` with the loop
// block in place, the version "89a" and the logical screen at least minWidth x minHeight. Only a
// block of length 11 holding "NETSCAPE2.0", its 3-byte loop sub-block and terminator is replaced;
// anything else stays behind the new block. False, with nothing written, when the source is shorter
// than 13 bytes or does not begin with "GIF". A global table that runs past the end raises EReadError.
bool PatchGIFLoopCount(TStream& source, TStream& target, uint16_t loopCount, int32_t minWidth,
                       int32_t minHeight);

// Patches a file. A file that is not a GIF is left alone; one that cannot be opened raises
// EFOpenError. The new file replaces the old one only once it is written whole.
void SetGIFLoopCount(const std::string& fileName, uint16_t loopCount, int32_t minWidth, int32_t minHeight);

} // namespace clipmint::legacy
