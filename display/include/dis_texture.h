// Textures: declaration, formats and the abstract texture resource.
#pragma once

#include <string>

#include "dis_resource.h"

namespace zolvane::display {

class Texture : public Resource {
public:
    enum Repeat { REPEAT_X = 1, REPEAT_Y = 2, REPEAT_Z = 4 };
    enum Minification { MIN_NEAREST = 0, MIN_LINEAR = 1, MIN_MIPMAP = 2 };
    enum Magnification { MAG_NEAREST = 0, MAG_LINEAR = 1 };
    enum Target { TARGET_1D = 0, TARGET_2D = 1, TARGET_3D = 2, TARGET_CUBE = 3, TARGET_DEFAULT = 4 };
    enum Format { FORMAT_DEFAULT = 0, FORMAT_RGB = 2, FORMAT_RGBA = 3, FORMAT_LUMINANCE_ALPHA = 4, FORMAT_DEPTH = 5 };
    enum DataType {
        DATA_DEFAULT = 0,
        DATA_UINT8 = 1,
        DATA_UINT16 = 2,
        DATA_UINT24 = 3,
        DATA_UINT32 = 4,
        DATA_FLOAT16 = 5,
        DATA_FLOAT32 = 6
    };

    struct TextureDeclaration {
        int width = -1;  // -1: the image's
        int height = -1; // -1: the image's
        int format = FORMAT_DEFAULT;
        int type = DATA_DEFAULT;
        int target = TARGET_DEFAULT;
        int repeat = REPEAT_X | REPEAT_Y | REPEAT_Z;
        bool useMipmaps = true;
        int minification = MIN_MIPMAP;
        int magnification = MAG_LINEAR;

        // Cache-key order: width, height, format, type, target, repeat, minification,
        // magnification, useMipmaps.
        bool operator<(const TextureDeclaration& other) const;
        bool operator==(const TextureDeclaration& other) const;
    };

    using Resource::Resource;

    // Rebuilds the mipmaps of the texture bound to its target.
    virtual void updateMipmaps() = 0;
    virtual const TextureDeclaration& getDeclaration() const = 0;
};

// The declaration with the defaults applied: target 4 -> 1, type 0 -> 1, format 0 -> 3.
Texture::TextureDeclaration applyTextureDefaults(const Texture::TextureDeclaration& decl);

// Smallest power of two not below the value (1 stays 1).
int nextPowerOfTwo(int value);

} // namespace zolvane::display
