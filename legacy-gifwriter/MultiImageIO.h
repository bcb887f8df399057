#pragma once
// TMultiImageIO: writes the images of a frame list as one animated GIF. The first frame is written as
// a complete GIF (its colour table the global one), every later frame follows with its own local
// table, and the file carries a NETSCAPE2.0 loop block with the count 0 after the global table. The
// bytes are those of inserting each frame into the file written so far, produced in one pass.
#include <string>

#include "legacy-gifwriter/IOParams.h"
#include "platform/core/Stream.h"

namespace clipmint::legacy {

class TMultiImageView;

class TMultiImageIO {
  public:
    explicit TMultiImageIO(TMultiImageView* view = nullptr) : AttachedMView(view) {}

    // Writes the GIF, loop block included, to a temporary file in the target's folder that replaces
    // the target only once it is complete. Any error (a file that cannot be created, a short write,
    // a full disk, a frame that cannot be written) passes out, leaving the old file as it was and no
    // temporary file. An abort requested during the save ends it after the current frame with a
    // complete GIF of the frames written so far. OnProgress reports after each frame and 100 at the
    // end, then OnFinishWork.
    void SaveFramesToGIFFile(const std::string& fileName, bool selectedOnly = false);
    // Writes the GIF, without loop block, from the stream's position. A short write of the first
    // frame sets AbortRequested and ends the save; one of a later frame raises EWriteError.
    void SaveFramesToGIFStream(TStream& stream, bool selectedOnly = false);

    TMultiImageView* AttachedMView = nullptr;
    // Set by a short write in a writer, or by the caller (from OnProgress) to stop after this frame.
    bool AbortRequested = false;
    TIEProgressEvent OnProgress;
    TIENotifyEvent OnFinishWork;

  private:
    void SaveFrames(TStream& stream, bool selectedOnly, bool loopBlock);
    void Finish();
};

} // namespace clipmint::legacy
