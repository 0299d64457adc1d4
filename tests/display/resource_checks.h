// The resource bookkeeping every display shares (texture cache, a program's stages, a
// target's textures), checked the same way through the fake display and the real one.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dis_displaygl.h"
#include "dis_fbo.h"
#include "dis_shader.h"
#include "dis_texture.h"

namespace zolvane::test {

// Loads by file and declaration share one texture until its last reference goes; a unique
// load makes a new one, which later loads share.
inline void expectTextureCacheSharing(display::DisplayGL& display)
{
    using display::Texture;
    Texture* first = display.loadTexture("a.png", false);
    Texture* second = display.loadTexture("a.png", false);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getReferenceCount(), 2);
    Texture* unique = display.loadTexture("a.png", true);
    EXPECT_NE(unique, first);
    EXPECT_EQ(display.loadTexture("a.png", false), unique);
    EXPECT_NE(display.loadTexture("b.png", false), unique);

    Texture::TextureDeclaration noMipmaps;
    noMipmaps.useMipmaps = false;
    Texture* other = display.loadTextureDecl("a.png", noMipmaps, false);
    EXPECT_NE(other, unique);
    EXPECT_NE(other, first);
    EXPECT_EQ(display.loadTextureDecl("a.png", noMipmaps, false), other);

    // The older texture goes: the entry that points at the unique one must stay.
    display.releaseResource(first);
    display.releaseResource(first);
    EXPECT_EQ(display.getResources().count(first), 0u);
    Texture* again = display.loadTexture("a.png", false);
    EXPECT_EQ(again, unique);
    EXPECT_EQ(unique->getReferenceCount(), 3);

    // After the last reference, the same load makes a new texture.
    for (int i = 0; i < 3; ++i) {
        display.releaseResource(unique);
    }
    EXPECT_EQ(display.getResources().count(unique), 0u);
    Texture* fresh = display.loadTexture("a.png", false);
    EXPECT_EQ(fresh->getReferenceCount(), 1);
    EXPECT_EQ(display.loadTextureDecl("a.png", noMipmaps, false), other);
}

// A program made from a base name holds the only reference to each of its two stages and
// gives them back when it goes. fileOf tells the file a stage of this display reads.
inline void expectShaderHoldsItsStages(display::DisplayGL& display,
                                       const std::function<std::string(display::ShaderSource*)>& fileOf)
{
    const size_t before = display.getResources().size();
    display::VertexDef def(24);
    def.addAttribute(display::VertexAttribute(0, "position", 0, display::TYPE_FLOAT, 3));
    def.addAttribute(display::VertexAttribute(1, "normal", 12, display::TYPE_FLOAT, 3));
    display::Shader* shader = display.loadShader("shaders/glow", &def);
    EXPECT_EQ(display.getResources().size(), before + 3);
    const display::ShaderSourceList& stages = shader->getSources();
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(fileOf(stages[0]), "shaders/glow.vert");
    EXPECT_EQ(fileOf(stages[1]), "shaders/glow.frag");
    EXPECT_EQ(stages[0]->getType(), display::ShaderSource::TYPE_VERTEX);
    EXPECT_EQ(stages[1]->getType(), display::ShaderSource::TYPE_PIXEL);
    EXPECT_EQ(stages[0]->getReferenceCount(), 1);
    EXPECT_EQ(stages[1]->getReferenceCount(), 1);

    display::ShaderSource* shared = stages[0];
    display::Shader* second = display.createShader(nullptr);
    second->addSource(shared);
    EXPECT_EQ(shared->getReferenceCount(), 2);
    display.releaseResource(shader);
    EXPECT_EQ(display.getResources().size(), before + 2); // the second program's stage stays
    EXPECT_EQ(display.getResources().count(shared), 1u);
    display.releaseResource(second);
    EXPECT_EQ(display.getResources().size(), before);
}

// A target holds one reference on each attached texture until it goes.
inline void expectTargetHoldsItsTextures(display::DisplayGL& display)
{
    const size_t before = display.getResources().size();
    display::Texture::TextureDeclaration decl;
    decl.width = 16;
    decl.height = 16;
    display::Texture* colour = display.createTexture(decl);
    display::Texture* depth = display.createTexture(decl);
    display::FBO* target = display.createFBO(16, 16, false);
    target->attach(display::FBO::ATTACHMENT_COLOR0, colour);
    target->attach(display::FBO::ATTACHMENT_DEPTH, depth);
    EXPECT_EQ(colour->getReferenceCount(), 2);
    ASSERT_EQ(target->getAttachments().size(), 2u);
    EXPECT_EQ(target->getAttachments()[1].attachment, display::FBO::ATTACHMENT_DEPTH);
    display.releaseResource(colour);
    ASSERT_EQ(display.getResources().count(colour), 1u);
    EXPECT_EQ(colour->getReferenceCount(), 1);
    display.releaseResource(target);
    EXPECT_EQ(display.getResources().count(colour), 0u);
    EXPECT_EQ(depth->getReferenceCount(), 1);
    display.releaseResource(depth);
    EXPECT_EQ(display.getResources().size(), before);
}

} // namespace zolvane::test
