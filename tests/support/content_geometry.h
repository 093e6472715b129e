// Reading authored children as the runtime shows them: a property at a frame
// of the parent (keyed motion), and a text field set up from its definition.
// Header only, for the content checks of every test program.
#pragma once

#include <optional>
#include <string>

#include "platform/display.h"
#include "platform/library.h"

namespace testing_support {

// A property of a child at a frame of its parent: the keys interpolated
// linearly, held before the first and after the last; `still` without keys.
inline double keyedAt(const zx::ChildDef& c, int frame, std::optional<double> zx::MotionKey::*prop, double still) {
    const zx::MotionKey* before = nullptr;
    const zx::MotionKey* after = nullptr;
    for (const auto& k : c.keys) {
        if (!(k.*prop)) continue;
        if (k.frame <= frame) before = &k;
        if (k.frame >= frame && !after) after = &k;
    }
    if (!before && !after) return still;
    if (!before) return *(after->*prop);
    if (!after || after->frame == before->frame) return *(before->*prop);
    double t = double(frame - before->frame) / (after->frame - before->frame);
    return *(before->*prop) + (*(after->*prop) - *(before->*prop)) * t;
}

// A text field with the format, box and wrapping of `def`, showing `text`.
inline void setUpField(zx::TextField& tf, const zx::TextDef& def, const std::string& text) {
    tf.setFormat(def.format);
    tf.fieldWidth = def.width;
    tf.fieldHeight = def.height;
    tf.multiline = def.multiline;
    tf.wordWrap = def.wordWrap;
    tf.setText(text);
}

}  // namespace testing_support
