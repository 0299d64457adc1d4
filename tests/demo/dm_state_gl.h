// The GL state the effects' passes hand on to the effects behind them, read back for
// comparison.
#pragma once

#include <GL/glew.h>

#include <algorithm>
#include <iterator>

namespace zolvane::test {

// Snapshot of the GL state that a pass may leave behind. Capture it before and after a pass and
// compare the two with ==.
struct GlState {
    // Queries the current context, so a GL context must be current. It sets every field, which a
    // default-constructed GlState leaves uninitialised.
    static GlState capture()
    {
        GlState s;
        s.depthTest = glIsEnabled(GL_DEPTH_TEST);
        s.blend = glIsEnabled(GL_BLEND);
        s.texture2d = glIsEnabled(GL_TEXTURE_2D);
        s.cullFace = glIsEnabled(GL_CULL_FACE);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &s.framebuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &s.elementBuffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
        glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
        glGetIntegerv(GL_FRONT_FACE, &s.frontFace);
        glGetIntegerv(GL_VIEWPORT, s.viewport);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColour);
        // Reads the top of each matrix stack, whatever the current matrix mode is.
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelView);
        glGetFloatv(GL_CURRENT_COLOR, s.colour);
        return s;
    }

    // In a 4 x 4 matrix, indices 0, 5, 10 and 15 are the diagonal, exactly those i with i % 5 ==
    // 0. The comparison is exact, with no tolerance.
    static bool isIdentity(const float* m)
    {
        for (int i = 0; i < 16; ++i)
            if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f))
                return false;
        return true;
    }

    bool operator==(const GlState& o) const
    {
        // Compares arrays element by element with exact float equality, so any rounding difference
        // counts as a change.
        auto same = [](const auto& a, const auto& b) { return std::equal(std::begin(a), std::end(a), std::begin(b)); };
        return depthTest == o.depthTest && blend == o.blend && texture2d == o.texture2d && cullFace == o.cullFace &&
               framebuffer == o.framebuffer && program == o.program && arrayBuffer == o.arrayBuffer &&
               elementBuffer == o.elementBuffer && activeTexture == o.activeTexture && matrixMode == o.matrixMode &&
               frontFace == o.frontFace && same(viewport, o.viewport) && same(clearColour, o.clearColour) &&
               same(projection, o.projection) && same(modelView, o.modelView) && same(colour, o.colour);
    }

    GLboolean depthTest, blend, texture2d, cullFace;
    GLint framebuffer, program, arrayBuffer, elementBuffer, activeTexture, matrixMode, frontFace;
    GLint viewport[4];
    GLfloat clearColour[4], projection[16], modelView[16], colour[4];
};

} // namespace zolvane::test
