#pragma once
// Heavy text designs for the tests and the benchmark of the design file and the vector view, and the
// bytes of a design file for a design the writer would refuse, to show what the reader does with them.
#include <QPoint>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/views/VectorDesign.h"

namespace testsupport {

// A background of side x side pixels under count texts of the text in the font, turned by 45 degrees
// and shadowed, in boxes width pixels wide: the first at the point, each next one a pixel lower, back
// at the point's height after side texts.
inline clipmint::TVectorDesign TurnedTexts(int side, int count, const std::string& text, int fontHeight,
                                           QPoint at, int width) {
    clipmint::TVectorDesign d;
    d.Layer.Allocate(side, side, clipmint::TIEPixelFormat::ie24RGB);
    for (int i = 0; i < count; ++i) {
        clipmint::TVectorObject o;
        o.Text = text;
        o.Left = at.x();
        o.Top = at.y() + i % side;
        o.Width = width;
        o.Height = fontHeight + 10;
        o.Font.Height = fontHeight;
        o.AngleTenths = 450;
        o.Shadow = true;
        d.Objects.push_back(o);
    }
    return d;
}

// The texts are written as objects of no kind, which cost nothing to paint, with plain letters of the
// same length, and turned back into the texts in the bytes.
inline std::vector<uint8_t> DesignBytesPastTheWriter(clipmint::TVectorDesign d) {
    using clipmint::TObjectKind;
    std::vector<TObjectKind> kinds;
    std::vector<std::string> texts;
    for (clipmint::TVectorObject& o : d.Objects) {
        kinds.push_back(o.Kind);
        texts.push_back(o.Text);
        o.Kind = TObjectKind::okNone;
        o.Text.assign(o.Text.size(), 'x');
    }
    std::vector<uint8_t> bytes = clipmint::WriteVectorDesign(d);
    // The object part: its offset in the first four bytes, then its magic and its count; each object
    // starts with its kind and its text's length (4 bytes) and text, and takes 48 bytes besides its
    // text and its font name.
    size_t at = (bytes[0] | size_t{bytes[1]} << 8 | size_t{bytes[2]} << 16 | size_t{bytes[3]} << 24) + 8;
    for (size_t i = 0; i < d.Objects.size(); ++i) {
        bytes[at] = static_cast<uint8_t>(kinds[i]);
        std::copy(texts[i].begin(), texts[i].end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 5));
        at += 48 + d.Objects[i].Text.size() + d.Objects[i].Font.Name.size();
    }
    return bytes;
}

} // namespace testsupport
