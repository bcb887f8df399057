#include "gifcodec/FrameOptimizer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "gifcodec/GifError.h"
#include "gifcodec/GifImage.h"
#include "platform/core/Numeric.h"

namespace clipmint {

namespace {

constexpr uint32_t kNoColor = 0xFFFFFFFFu; // an index beyond the table: equal to no colour

// The colours of a table as 0xRRGGBB, one per possible index.
std::array<uint32_t, kMaxColors> ColorsOf(const TGIFColorMap& map) {
    std::array<uint32_t, kMaxColors> colors;
    colors.fill(kNoColor);
    for (int i = 0; i < map.Count(); ++i) {
        const TGIFColor c = map.Entry(i);
        colors[static_cast<size_t>(i)] = (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
    }
    return colors;
}

bool DisposesArea(const TGIFSubImage& frame) {
    const TGIFGraphicControlExtension* g = frame.GraphicControl();
    return g && (g->DisposalMethod() == dpRestoreBackground || g->DisposalMethod() == dpRestorePrevious);
}

bool ClearsArea(const TGIFSubImage& frame) {
    const TGIFGraphicControlExtension* g = frame.GraphicControl();
    return g && g->DisposalMethod() == dpRestoreBackground;
}

bool RestoresPrevious(const TGIFSubImage& frame) {
    const TGIFGraphicControlExtension* g = frame.GraphicControl();
    return g && g->DisposalMethod() == dpRestorePrevious;
}

// A graphic control block of the frame other than its first, which every reader we know of ignores
// (the frame's timing and transparency are the first block's). Written as it is, it could become the
// frame's first block once that one goes.
bool IsSecondGraphicControl(const TGIFSubImage& frame, const TGIFExtension& x) {
    return dynamic_cast<const TGIFGraphicControlExtension*>(&x) != nullptr && &x != frame.GraphicControl();
}

// A transparent frame left as a single transparent pixel at its corner: it keeps its blocks, so its
// display time and disposal still count where dropping the frame would change the animation.
void ShrinkToOneTransparentPixel(TGIFSubImage& frame) {
    const uint8_t t = frame.GraphicControl()->TransparentIndex();
    frame.ApplyFrameBounds(frame.FrameLeft(), frame.FrameTop(), 1, 1);
    frame.FrameRow(0)[0] = t;
    frame.DropCachedBitmap();
    frame.DropMask();
}

bool AllTransparent(const TGIFSubImage& frame) {
    const uint8_t t = frame.GraphicControl()->TransparentIndex();
    const uint8_t* p = frame.FramePixels();
    return std::all_of(p, p + frame.PixelBytes(), [t](uint8_t v) { return v == t; });
}

// A new graphic control extension for the frame, appended to its extensions.
TGIFGraphicControlExtension& AddGraphicControl(TGIFSubImage& frame) {
    auto gce = std::make_unique<TGIFGraphicControlExtension>(frame);
    TGIFGraphicControlExtension& ref = *gce;
    frame.Extensions().AppendItem(std::move(gce));
    return ref;
}

} // namespace

bool ContainsIndex(const uint8_t* pixels, uint8_t index, int64_t count) {
    return count > 0 && pixels && std::memchr(pixels, index, static_cast<size_t>(count)) != nullptr;
}

bool HasRoomForTransparent(TGIFSubImage& frame) {
    const int local = frame.LocalColorMap().Count();
    if (local > 0)
        return local <= 255;
    TGIFImage* image = frame.OwnerImage();
    const int global = image ? image->GlobalColorMap().Count() : 0;
    return global >= 1 && global <= 255;
}

TSharedTransparency::TSharedTransparency(const TGIFImage* image, const TGIFSubImage* except) {
    if (!image)
        return;
    for (int i = 0; i < image->FrameCount(); ++i)
        if (&image->FrameAt(i) != except)
            Note(image->FrameAt(i), i);
}

void TSharedTransparency::Note(const TGIFSubImage& frame, int position) {
    if (!frame.HasTransparency() || frame.LocalColorMap().Count() > 0)
        return;
    const uint8_t t = frame.GraphicControl()->TransparentIndex();
    const auto same =
        std::find_if(firstUse_.begin(), firstUse_.end(), [t](const auto& u) { return u.second == t; });
    if (same != firstUse_.end()) {
        if (same->first <= position)
            return;
        firstUse_.erase(same);
    }
    const auto at = std::find_if(firstUse_.begin(), firstUse_.end(),
                                 [position](const auto& u) { return u.first > position; });
    firstUse_.insert(at, {position, t});
}

int TSharedTransparency::FirstNotShownBy(const TGIFSubImage& frame) const {
    for (const auto& [position, t] : firstUse_)
        if (!ContainsIndex(frame.FramePixels(), t, frame.PixelBytes()))
            return t;
    return -1;
}

int ChooseTransparentIndex(TGIFSubImage& frame, const TSharedTransparency& shared) {
    if (frame.LocalColorMap().Count() > 0)
        return frame.LocalColorMap().AppendColor(clBlack);
    // Another frame's transparent entry of the global table serves only when this frame does not
    // show that entry as a colour; the first such frame in list order gives it.
    if (const int t = shared.FirstNotShownBy(frame); t >= 0)
        return t;
    return frame.OwnerImage()->GlobalColorMap().AppendColor(clBlack);
}

void MaskUnchangedFrom(TGIFSubImage& frame, TGIFSubImage* previous, const TSharedTransparency& shared) {
    if (frame.IsEmpty() || !previous || previous->IsEmpty() || DisposesArea(*previous))
        return;
    const TRect r = IntersectRect(frame.FrameBounds(), previous->FrameBounds());
    if (r.IsEmpty())
        return;

    const bool hadTransparency = frame.HasTransparency();
    bool pending = false;
    int t = -1;
    if (hadTransparency)
        t = frame.GraphicControl()->TransparentIndex();
    else if (!HasRoomForTransparent(frame))
        return;
    else
        pending = true;
    const bool prevTransparent = previous->HasTransparency();
    const int pt = prevTransparent ? previous->GraphicControl()->TransparentIndex() : -1;

    TGIFColorMap& fMap = frame.EffectiveColorMap();
    TGIFColorMap& pMap = previous->EffectiveColorMap();
    const bool sameTable = &fMap == &pMap;
    const auto fColors = ColorsOf(fMap);
    const auto pColors = ColorsOf(pMap);

    for (int y = r.Top; y < r.Bottom; ++y) {
        uint8_t* fRow = frame.FrameRow(y - frame.FrameTop()) + (r.Left - frame.FrameLeft());
        const uint8_t* pRow = previous->FrameRow(y - previous->FrameTop()) + (r.Left - previous->FrameLeft());
        for (int x = 0; x < r.Width(); ++x) {
            const uint8_t c = fRow[x], p = pRow[x];
            if ((!pending && c == t) || (prevTransparent && p == pt))
                continue;
            const bool unchanged =
                (sameTable && c == p) || (fColors[c] != kNoColor && fColors[c] == pColors[p]);
            if (!unchanged)
                continue;
            if (pending) {
                t = ChooseTransparentIndex(frame, shared);
                pending = false;
            }
            fRow[x] = static_cast<uint8_t>(t);
        }
    }
    if (!hadTransparency && t >= 0) {
        TGIFGraphicControlExtension* g = frame.GraphicControl();
        if (!g)
            g = &AddGraphicControl(frame);
        g->SetTransparentFlag(true);
        g->SetTransparentIndex(static_cast<uint8_t>(t));
    }
    frame.DropCachedBitmap();
    frame.DropMask();
}

void CropToOpaque(TGIFSubImage& frame) {
    if (frame.IsEmpty() || !frame.HasTransparency())
        return;
    const uint8_t t = frame.GraphicControl()->TransparentIndex();
    const int w = frame.FrameWidth();
    const uint8_t* px = frame.FramePixels();
    auto at = [&](int x, int y) {
        return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    };
    auto columnClear = [&](int x, int top, int bottom) {
        for (int y = top; y <= bottom; ++y)
            if (at(x, y) != t)
                return false;
        return true;
    };
    auto rowClear = [&](int y, int left, int right) {
        for (int x = left; x <= right; ++x)
            if (at(x, y) != t)
                return false;
        return true;
    };
    int l = 0, r = w - 1, top = 0, b = frame.FrameHeight() - 1;
    while (l <= r && columnClear(l, top, b))
        ++l;
    while (l <= r && columnClear(r, top, b))
        --r;
    if (l <= r) {
        while (top <= b && rowClear(top, l, r))
            ++top;
        while (top <= b && rowClear(b, l, r))
            --b;
    }
    if (l > r || top > b) {
        frame.ResetFrame();
        return;
    }
    const int nw = r - l + 1, nh = b - top + 1;
    std::vector<uint8_t> cropped(static_cast<size_t>(nw) * static_cast<size_t>(nh));
    for (int y = 0; y < nh; ++y)
        std::memcpy(cropped.data() + static_cast<size_t>(y) * nw, px + static_cast<size_t>(top + y) * w + l,
                    static_cast<size_t>(nw));
    // The frame shrinks inside its old rectangle, so the screen never has to grow here.
    frame.ApplyFrameBounds(frame.FrameLeft() + l, frame.FrameTop() + top, nw, nh);
    frame.ReplacePixels(std::move(cropped));
    frame.DropCachedBitmap();
    frame.DropMask();
}

void TGIFImage::OptimizeFrames(uint8_t options, uint8_t paletteMethod) {
    if (Empty())
        return;
    StopPainters();
    Progress(this, TProgressStage::psStarting, 0, false, gifmsg::sProgressOptimizing);
    const int total = 6 * FrameCount();
    int done = 0;
    auto report = [&] {
        Progress(this, TProgressStage::psRunning, static_cast<uint8_t>(MulDiv(done, 100, total)), false,
                 gifmsg::sProgressOptimizing);
    };
    try {
        const int count = FrameCount();
        if (options & foSortTables) {
            if (GlobalColorMap().Count() > 0)
                GlobalColorMap().SortAndTrim();
            for (int i = 0; i < count; ++i) {
                ++done;
                if (FrameAt(i).LocalColorMap().Count() > 0) {
                    FrameAt(i).LocalColorMap().SortAndTrim();
                    report();
                }
            }
        }

        if (options & foDropRedundant) {
            for (int i = 0; i < count; ++i) {
                ++done;
                TGIFSubImage& f = FrameAt(i);
                if (f.HasTransparency() &&
                    !ContainsIndex(f.FramePixels(), f.GraphicControl()->TransparentIndex(), f.PixelBytes())) {
                    f.GraphicControl()->SetTransparentFlag(false);
                    report();
                }
            }
            for (int i = 0; i + 1 < count; ++i) {
                ++done;
                TGIFSubImage& f = FrameAt(i);
                TGIFSubImage& next = FrameAt(i + 1);
                if (!DisposesArea(f) || next.HasTransparency())
                    continue;
                const TRect r = IntersectRect(f.FrameBounds(), next.FrameBounds());
                if (r.IsEmpty())
                    continue;
                // Clearing or restoring the area is invisible when the opaque next frame covers all of
                // it, unless that frame restores what was there before it: the cleared or restored area,
                // which this frame's picture must not replace.
                if (r == f.FrameBounds() && !RestoresPrevious(next))
                    f.GraphicControl()->SetDisposalMethod(dpUnspecified);
                report();
            }
        } else {
            done += 2 * count;
        }

        if (options & foMaskUnchanged) {
            TSharedTransparency shared(this, nullptr);
            for (int i = count - 1; i >= 1; --i) {
                ++done;
                int j = i - 1;
                while (j > 0 && FrameAt(j).GraphicControl() &&
                       FrameAt(j).GraphicControl()->DisposalMethod() == dpRestorePrevious)
                    --j;
                MaskUnchangedFrom(FrameAt(i), &FrameAt(j), shared);
                shared.Note(FrameAt(i), i);
                report();
            }
        } else {
            done += count;
        }

        if (options & foCropTransparent) {
            // Frames left empty leave the list together once the step is done, so that dropping many
            // of them costs one pass; until then they stay in place, empty. `live` counts the frames
            // with a picture: blocks kept in a frame without one (after the last image) show nothing.
            std::vector<bool> dropped(static_cast<size_t>(count));
            int live = 0;
            for (int i = 0; i < count; ++i)
                live += FrameAt(i).IsEmpty() ? 0 : 1;
            std::vector<std::unique_ptr<TGIFItem>> firstLoops;
            for (int i = count - 1; i >= 0; --i) {
                ++done;
                TGIFSubImage& f = FrameAt(i);
                // A frame whose disposal clears its rectangle clears the transparent border too.
                if (f.IsEmpty() || !f.HasTransparency() || ClearsArea(f))
                    continue;
                const uint16_t delay = f.GraphicControl()->FrameDelay();
                // A frame that shows nothing is dropped, its time going to the frame before, unless
                // that would change what is shown: the time of a first frame, or of a frame after
                // one that clears or restores its area (whose picture is not what this frame shows),
                // or the image's last picture.
                if (AllTransparent(f) &&
                    (live == 1 || (delay > 0 && (i == 0 || DisposesArea(FrameAt(i - 1)))))) {
                    ShrinkToOneTransparentPixel(f);
                    report();
                    continue;
                }
                // The loop block of a first frame that is about to go moves to the new first frame.
                if (i == 0 && AllTransparent(f))
                    for (int e = f.Extensions().ItemCount() - 1; e >= 0; --e)
                        if (dynamic_cast<TGIFAppExtNSLoop*>(&f.Extensions().ExtensionAt(e)))
                            firstLoops.insert(firstLoops.begin(),
                                              f.Extensions().RemoveItem(&f.Extensions().ExtensionAt(e)));
                CropToOpaque(f);
                if (f.IsEmpty()) {
                    dropped[static_cast<size_t>(i)] = true;
                    --live;
                    // Its display time goes to the frame before it, so the animation keeps its length.
                    if (i > 0 && delay > 0) {
                        TGIFSubImage& prev = FrameAt(i - 1);
                        TGIFGraphicControlExtension* g = prev.GraphicControl();
                        if (!g)
                            g = &AddGraphicControl(prev);
                        g->SetFrameDelay(static_cast<uint16_t>(std::min(65535, g->FrameDelay() + delay)));
                    }
                } else {
                    for (size_t k = 0; k < firstLoops.size(); ++k)
                        f.Extensions().InsertItem(static_cast<int>(k), std::move(firstLoops[k]));
                    firstLoops.clear();
                }
                report();
            }
            frameList_->DeleteMarked(dropped);
            if (!firstLoops.empty() && FrameCount() > 0) {
                TGIFSubImage& first = FrameAt(0);
                for (size_t k = 0; k < firstLoops.size(); ++k) {
                    // The extension was made for the deleted frame: re-create it for its new one.
                    auto moved = std::make_unique<TGIFAppExtNSLoop>(first);
                    const auto& old = static_cast<const TGIFAppExtNSLoop&>(*firstLoops[k]);
                    moved->Identifier = old.Identifier;
                    moved->LoopCount = old.LoopCount;
                    moved->BufferBytes = old.BufferBytes;
                    first.Extensions().InsertItem(static_cast<int>(k), std::move(moved));
                }
            }
        } else {
            done += count;
        }

        done += FrameCount();

        if (options & foDropRedundant) {
            // As in the cropping step, the frames that go leave the list together at its end.
            std::vector<bool> dropped(static_cast<size_t>(FrameCount()));
            int live = FrameCount();
            for (int i = FrameCount() - 1; i >= 0; --i) {
                TGIFSubImage& f = FrameAt(i);
                TGIFExtensionList& ext = f.Extensions();
                for (int e = ext.ItemCount() - 1; e >= 0; --e) {
                    TGIFExtension& x = ext.ExtensionAt(e);
                    const bool loop = dynamic_cast<TGIFAppExtNSLoop*>(&x) != nullptr;
                    if (dynamic_cast<TGIFCommentExtension*>(&x) || dynamic_cast<TGIFTextExtension*>(&x) ||
                        dynamic_cast<TGIFUnknownAppExtension*>(&x) || (loop && !(i == 0 && live > 1)) ||
                        IsSecondGraphicControl(f, x))
                        ext.DeleteItem(e);
                }
                if (TGIFGraphicControlExtension* g = f.GraphicControl()) {
                    const bool single = live == 1;
                    if ((g->FrameDelay() == 0 || single) && !g->TransparentFlag() && !g->UserInputFlag() &&
                        (g->DisposalMethod() < 2 || single))
                        ext.DeleteItem(g);
                }
                if (f.IsEmpty() && ext.ItemCount() == 0) {
                    dropped[static_cast<size_t>(i)] = true;
                    --live;
                }
            }
            frameList_->DeleteMarked(dropped);
            report();
        }

        if (!(options & foDropRedundant) && (options & foReducePalette) && paletteMethod == plGiven)
            RaiseGifError(gifmsg::sInvalidReduction);
    } catch (...) {
        Progress(this, TProgressStage::psEnding, 0, false, gifmsg::sProgressOptimizing);
        throw;
    }
    Progress(this, TProgressStage::psEnding, 100, false, gifmsg::sProgressOptimizing);
}

} // namespace clipmint
