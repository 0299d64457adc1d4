// OpenGL textures.
#pragma once

#include <string>

#include "dis_texture.h"

namespace zolvane::display {

// GL target of a declaration target (4 = 2-D); asserts on values outside the table.
unsigned int getTextureTargetGL(int target);
// GL internal format for a format and type with defaults applied; 0 when there is none.
unsigned int getTextureFormatGL(int format, int type);

class Texture_GL : public Texture {
public:
    // Empty texture (render targets).
    Texture_GL(DisplayGL* display, const TextureDeclaration& decl);
    // Loaded from the file at every restore.
    Texture_GL(DisplayGL* display, const std::string& file, const TextureDeclaration& decl);
    // Keeps the image for every restore.
    Texture_GL(DisplayGL* display, const am::Image& image, const TextureDeclaration& decl);
    ~Texture_GL() override;

    void disposeResource(bool contextLost) override;
    void restoreResource() override;
    void updateMipmaps() override;
    const TextureDeclaration& getDeclaration() const override { return mDecl; }

    // Restores first when disposed.
    void bind();
    void unbind();

    unsigned int getTargetGL() const { return mTargetGL; }
    unsigned int getFormatGL() const { return mFormatGL; }
    unsigned int getTextureGL() const { return mTexture; }
    const std::string& getFileName() const { return mFileName; }

private:
    void initDecl(const TextureDeclaration& decl);
    void init(const am::Image* image);
    void uploadImage(const am::Image* image, int width, int height);

    TextureDeclaration mDecl;
    std::string mFileName;
    am::Image mImage; // kept for restores; null for file and empty textures
    unsigned int mTargetGL = 0;
    unsigned int mFormatGL = 0;
    unsigned int mTexture = 0;
};

} // namespace zolvane::display
