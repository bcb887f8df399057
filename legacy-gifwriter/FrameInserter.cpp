/*
 * Inserts one prepared frame into a GIF held in a stream. TGifWalk reads the GIF from the stream's
 * position and copies its blocks into a memory stream, checking each length against the stream's
 * end. InsertGIFFrame drives the walk block by block, counting images, and encodes the new frame
 * once when the count reaches GifPosition. It then writes the memory copy back over the original
 * and cuts the stream to that length.
 */
#include "legacy-gifwriter/FrameInserter.h"

#include <cstring>

#include "legacy-gifwriter/FrameEncoding.h"

namespace clipmint::legacy {

namespace {

// One walk over a GIF in a stream, copying its blocks to memory.
class TGifWalk {
  public:
    // The end is taken once, from the stream's size when the walk starts.
    TGifWalk(TStream& in, TMemoryStream& out) : in_(in), out_(out), end_(in.Size()) {}

    int64_t Left() const { return end_ - in_.Position(); }
    bool AtEnd() const { return Left() <= 0; }
    uint8_t ReadByte() {
        // When nothing is read, 0 is returned.
        uint8_t b = 0;
        in_.Read(&b, 1);
        return b;
    }
    void Put(uint8_t b) { out_.WriteBuffer(&b, 1); }
    void Copy(int64_t n) {
        if (n > 0)
            out_.CopyFrom(in_, n);
    }
    // An extension's data sub-blocks: one running past the end is copied as far as the stream goes.
    void CopyExtensionBlocks() {
        while (!AtEnd()) {
            const uint8_t size = ReadByte();
            Put(size);
            if (size == 0)
                return;
            // A truncated sub-block still gets its size byte written, followed by whatever data
            // remains.
            if (size > Left()) {
                Copy(Left());
                return;
            }
            Copy(size);
        }
    }
    // An image's data sub-blocks up to their terminator; false when they run past the end.
    bool CopyImageBlocks() {
        for (;;) {
            if (AtEnd())
                return false;
            const uint8_t size = ReadByte();
            // When truncated here, nothing of the sub-block is copied, since the whole insert is
            // then abandoned.
            if (size > Left())
                return false;
            Put(size);
            if (size == 0)
                return true;
            Copy(size);
        }
    }
    // An image after its separator; false when any part of it runs past the end.
    bool CopyImage() {
        uint8_t descriptor[9];
        if (Left() < 9)
            return false;
        in_.ReadBuffer(descriptor, 9);
        Put(0x2C);
        out_.WriteBuffer(descriptor, 9);
        if ((descriptor[8] & 0x80) != 0) {
            // The low three bits give 2^(k+1) entries of 3 bytes each, so 7 gives 768.
            const int64_t table = 3 * (int64_t{1} << ((descriptor[8] & 7) + 1));
            if (table > Left())
                return false;
            Copy(table);
        }
        if (AtEnd())
            return false;
        Put(ReadByte()); // the code size
        return CopyImageBlocks();
    }

  private:
    TStream& in_;
    TMemoryStream& out_;
    int64_t end_;
};

} // namespace

int InsertGIFFrame(TStream& stream, const TImageBitmap& bitmap, TIOParams& params,
                   const TWriteProgress& progress) {
    if (progress.Aborted())
        return 0;
    progress.Report(0);
    const int64_t start = stream.Position();
    int insertAt = params.GifPosition;
    int count = 0;
    TMemoryStream memory;

    uint8_t header[13];
    // The 13 bytes are the signature and version, then the logical screen descriptor, whose packed
    // byte 10 flags and sizes the global table.
    if (stream.Read(header, 13) < 13 || std::memcmp(header, "GIF", 3) != 0)
        return 0;
    // The version becomes 89a because the inserted frame carries a graphic control extension.
    std::memcpy(header + 3, "89a", 3);
    memory.WriteBuffer(header, 13);
    if ((header[10] & 0x80) != 0)
        memory.CopyFrom(stream, 3 * (int64_t{1} << ((header[10] & 7) + 1)));

    // Built before the walk, so its errors raise while the stream is still untouched.
    TPreparedFrame frame(bitmap, params, true);
    progress.Report(30);
    if (progress.Aborted())
        return 0;

    TBlockSink sink(memory, nullptr);
    auto insert = [&] {
        EncodeInsertedFrame(sink, frame);
        // A count is never -1, so the frame goes in at most once.
        insertAt = -1;
        ++count;
    };
    TGifWalk walk(stream, memory);
    while (!progress.Aborted()) {
        // Bytes other than the three block openers are skipped without being copied.
        uint8_t b = walk.ReadByte();
        // The last byte of the stream, or a read at its end, is taken as the trailer.
        if (walk.AtEnd())
            b = 0x3B;
        if (b == 0x21) {
            const uint8_t label = walk.ReadByte();
            // Inserting before this extension puts the new frame ahead of the image the extension
            // introduces.
            if (label == 0xF9 && insertAt == count)
                insert();
            walk.Put(0x21);
            walk.Put(label);
            walk.CopyExtensionBlocks();
        } else if (b == 0x2C) {
            if (!walk.CopyImage()) {
                // Writing back what was gathered would cut the GIF short.
                progress.SetAborted();
                return 0;
            }
            ++count;
            if (insertAt == count) {
                progress.Report(70);
                if (progress.Aborted())
                    return 0;
                insert();
            }
        } else if (b == 0x3B) {
            if (insertAt == count)
                insert();
            walk.Put(0x3B);
            break;
        }
    }

    stream.SetPosition(start);
    stream.WriteBuffer(memory.Memory(), memory.Size());
    // SetSize cuts off whatever lay beyond the new copy when the copy is shorter.
    stream.SetSize(start + memory.Size());
    if (!progress.Aborted())
        progress.Report(100);
    // The count includes the inserted frame.
    return count;
}

} // namespace clipmint::legacy
