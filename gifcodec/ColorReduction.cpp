/*
 * Turns a true-colour bitmap into an 8-bit paletted one and builds the palettes it can use.
 * QuantizeBitmap reads the 24-bit rows of a copy of the source, makes the method's palette (a
 * fixed one, or an octree palette from those same rows), and pairs it with a lookup from LookupFor
 * and a ditherer from DithererFor. The ditherer turns each pixel into an index, which is written
 * through a TDIBWriter whose Finish fills the result. Checks that fail return before the writer
 * exists, which leaves the result empty.
 */
#include "gifcodec/ColorReduction.h"

#include <algorithm>

#include "gifcodec/ColorLookup.h"
#include "gifcodec/Ditherer.h"
#include "gifcodec/GifImage.h"
#include "gifcodec/Octree.h"

namespace clipmint {

namespace {

TPaletteEntry Grey(int v) {
    const auto g = static_cast<uint8_t>(v);
    return {g, g, g, 0};
}

// Only plOctree palettes get the cell-cached lookup; the system, halftone, grey-4,
// octree-with-system and given palettes take the exhaustive nearest search.
std::unique_ptr<TColorLookup> LookupFor(uint8_t method, const TPalette& palette) {
    switch (method) {
    case plBlackWhite:
        return std::make_unique<TMonochromeLookup>();
    case plGray256:
        return std::make_unique<TGrayScaleLookup>();
    case plWeb216:
        return std::make_unique<TNetscapeColorLookup>();
    case plOctree:
        return std::make_unique<TFastColorLookup>(palette);
    default:
        return std::make_unique<TSlowColorLookup>(palette);
    }
}

// Returns null for an unknown kind, and QuantizeBitmap then returns an empty result.
std::unique_ptr<TDitherEngine> DithererFor(uint8_t kind, int width, TColorLookup& lookup) {
    switch (kind) {
    case dtClosest:
        return std::make_unique<TDitherEngine>(width, lookup);
    case dtFloydSteinberg:
        return std::make_unique<TFloydSteinbergDitherer>(width, lookup);
    case dtStucki:
        return std::make_unique<TStuckiDitherer>(width, lookup);
    case dtSierra:
        return std::make_unique<TSierraDitherer>(width, lookup);
    case dtJarvisJudiceNinke:
        return std::make_unique<TJaJuNiDitherer>(width, lookup);
    case dtStevensonArce:
        return std::make_unique<TSteveArcheDitherer>(width, lookup);
    case dtBurkes:
        return std::make_unique<TBurkesDitherer>(width, lookup);
    default:
        return nullptr;
    }
}

} // namespace

TPalette SystemDefaultPalette() {
    return TPalette(std::begin(kSystemPalette20), std::end(kSystemPalette20));
}

// The layout is system colours 0..9, cube 10..225, greys 226..245 and system colours 246..255. The
// greys run from (255 + 10) / 21 = 12 for k = 1 to 5110 / 21 = 243 for k = 20.
TPalette ScreenHalftonePalette() {
    TPalette p(kSystemPalette20, kSystemPalette20 + kSystemPaletteSize / 2);
    const TPalette cube = WebPalette216();
    p.insert(p.end(), cube.begin(), cube.end());
    for (int k = 1; k <= kHalftoneGreys; ++k)
        p.push_back(Grey((k * 255 + 10) / 21));
    p.insert(p.end(), kSystemPalette20 + kSystemPaletteSize / 2, kSystemPalette20 + kSystemPaletteSize);
    return p;
}

// Entry 36 r + 6 g + b is (51 r, 51 g, 51 b).
TPalette WebPalette216() {
    TPalette p;
    p.reserve(216);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back({static_cast<uint8_t>(51 * r), static_cast<uint8_t>(51 * g),
                             static_cast<uint8_t>(51 * b), 0});
    return p;
}

TPalette GreyPalette256() {
    TPalette p;
    p.reserve(256);
    for (int i = 0; i < 256; ++i)
        p.push_back(Grey(i));
    return p;
}

TPalette GreyPalette4() {
    return {Grey(0), Grey(128), Grey(192), Grey(255)};
}

TPalette BlackWhitePalette() {
    return {Grey(0), Grey(255)};
}

// With system colours, the palette is widened to kMaxPaletteEntries and both ten-colour ends are
// fixed. The octree fills from index 10, with at most the entries between. The copy stops at the
// end of either the colour list or the palette, and any entries left over stay black.
TPalette CreateOctreePalette(TDIB& reader, int n, int treeDepth, bool withSystemColors) {
    TPalette palette(static_cast<size_t>(std::max(n, 0)));
    int first = 0, limit = n;
    if (withSystemColors) {
        palette.assign(kMaxPaletteEntries, TPaletteEntry{});
        std::copy_n(kSystemPalette20, kSystemPaletteSize / 2, palette.begin());
        std::copy_n(kSystemPalette20 + kSystemPaletteSize / 2, kSystemPaletteSize / 2,
                    palette.end() - kSystemPaletteSize / 2);
        first = kSystemPaletteSize / 2;
        limit = kMaxPaletteEntries - kSystemPaletteSize;
    }
    TColorQuantizer quantizer(limit, treeDepth);
    quantizer.AddImageColors(reader);
    const std::vector<TRGBQuad> colors = quantizer.FillColorTable();
    for (size_t i = 0; i < colors.size() && first + i < palette.size(); ++i)
        palette[first + i] = {colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0};
    return palette;
}

TPalette OctreePaletteFromBitmap(TBitmap& bitmap, int n, int treeDepth, bool withSystemColors) {
    TDIBReader reader(bitmap, TPixelFormat::pf24bit);
    return CreateOctreePalette(reader, n, treeDepth, withSystemColors);
}

std::unique_ptr<TBitmap> QuantizeBitmap(const TBitmap& source, uint8_t paletteMethod, uint8_t ditherKind,
                                        int32_t quantizeDepth, const TPalette* givenPalette) {
    auto result = std::make_unique<TBitmap>();
    if (paletteMethod == plTrueColor) {
        *result = source;
        result->SetPixelFormat(TPixelFormat::pf24bit);
        return result;
    }
    const int width = source.Width(), height = source.Height();
    // The writer later replaces the whole bitmap, so this 1-bit format remains only on an early
    // return.
    if (int64_t{width} * height > kLargeQuantizePixels)
        result->SetPixelFormat(TPixelFormat::pf1bit);

    // The reduction reads a 24-bit copy, so that the caller's bitmap keeps its format.
    TBitmap work(source);
    // Converting the copy once lets both the octree and the dither loop read the same 24-bit rows.
    TDIBReader reader(work, TPixelFormat::pf24bit);

    TPalette palette;
    switch (paletteMethod) {
    case plSystem20:
        palette = SystemDefaultPalette();
        break;
    case plHalftone:
        palette = ScreenHalftonePalette();
        break;
    case plGray4:
        palette = GreyPalette4();
        break;
    case plBlackWhite:
        palette = BlackWhitePalette();
        break;
    case plGray256:
        palette = GreyPalette256();
        break;
    case plWeb216:
        palette = WebPalette216();
        break;
    case plOctree: {
        // A depth of 12 becomes 8 (256 colours), and a depth of 0 becomes 1 (2 colours).
        const int depth = std::clamp(quantizeDepth, kMinQuantizeDepth, kMaxQuantizeDepth);
        palette = CreateOctreePalette(reader, 1 << depth, 8, false);
        break;
    }
    case plOctreeSystem:
        palette = OctreePaletteFromBitmap(work, kMaxPaletteEntries, 8, true);
        break;
    case plGiven:
        // Without a palette this stays empty, and the zero EntryCount check below ends the call.
        if (givenPalette)
            palette = *givenPalette;
        break;
    default:
        return result;
    }

    const std::unique_ptr<TColorLookup> lookup = LookupFor(paletteMethod, palette);
    if (lookup->EntryCount == 0)
        return result;
    const std::unique_ptr<TDitherEngine> ditherer = DithererFor(ditherKind, width, *lookup);
    if (!ditherer)
        return result;

    TDIBWriter writer(*result, TPixelFormat::pf8bit, width, height, &palette);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = reader.RowAddress(y);
        uint8_t* out = writer.RowAddress(y);
        // Each DitherPixel call moves Position, so the ditherer sets the column order; the row
        // ends when Position leaves 0..width-1.
        for (int x = ditherer->Position; x >= 0 && x < width; x = ditherer->Position) {
            const uint8_t* p = in + static_cast<size_t>(x) * 3;
            // 24-bit rows store blue, green, red, so p[2] is red.
            out[x] = ditherer->DitherPixel(p[2], p[1], p[0]);
        }
        ditherer->EndRow();
    }
    writer.Finish();
    return result;
}

} // namespace clipmint
