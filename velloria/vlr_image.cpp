/*
 * Shows one texture as a single immediate-mode GL quad over the control's area. A texture from
 * load or loadImage is owned and is released when it is replaced. One passed to setTexture is not
 * owned. place turns the area, the texture's pixel size and the mode into the quad and its largest
 * texture coordinates. draw binds the texture, emits the quad and unbinds it before the base
 * control draws the children.
 */
#include "vlr_image.h"

#include <GL/glew.h>

#include "dis_displaygl.h"
#include "dis_texture.h"
#include "xml_node.h"

namespace zolvane::velloria {

using kelmora::Rectf;

Image::Image() : mTexture(nullptr), mOwnsTexture(false), mMode(MODE_NATURAL)
{
    mType = "image";
    mId = "image";
}

Image::~Image() = default;

Control* Image::create()
{
    return new Image();
}

void Image::load(xml::IteratorConst& element)
{
    Control::load(element);
    const xml::XmlNode* node = &*element;
    const std::string& file = node->getAttribute("filename");
    if (!file.empty())
        loadImage(file, MODE_NATURAL);
    const std::string& mode = node->getAttribute("mode");
    // loadImage has just set the natural mode, so the attribute is read after it; anything other
    // than "repeat" or "zoom" means natural.
    mMode = mode == "repeat" ? MODE_REPEAT : mode == "zoom" ? MODE_ZOOM : MODE_NATURAL;
}

int Image::getMode()
{
    return mMode;
}

void Image::setMode(int mode)
{
    mMode = mode;
}

void Image::releaseOwnTexture()
{
    if (mOwnsTexture && mTexture)
        mTexture->release();
    mOwnsTexture = false;
}

void Image::setTexture(display::Texture* texture, int mode)
{
    mMode = mode;
    // Handing back the texture already shown must not release it under the image.
    if (texture == mTexture)
        return;
    releaseOwnTexture();
    mTexture = texture;
}

void Image::loadImage(const std::string& file, int mode)
{
    mMode = mode;
    releaseOwnTexture();
    // Cleared first so that a missing display or a failed load leaves no texture rather than the
    // one just released.
    mTexture = nullptr;
    display::DisplayGL* display = getDisplay();
    if (!display)
        return;
    display::Texture::TextureDeclaration decl;
    decl.useMipmaps = false;
    mTexture = display->loadTextureDecl(file, decl, false);
    // Owned only when a texture actually came back.
    mOwnsTexture = mTexture != nullptr;
}

Image::Placement Image::place(const Rectf& own, float textureWidth, float textureHeight, int mode)
{
    Placement placement{own, 1.0f, 1.0f};
    const bool sized = textureWidth > 0.0f && textureHeight > 0.0f;
    if (mode == MODE_REPEAT && sized) {
        if (own.getWidth() > textureWidth)
            placement.uMax = own.getWidth() / textureWidth;
        if (own.getHeight() > textureHeight)
            placement.vMax = own.getHeight() / textureHeight;
    } else if (mode == MODE_NATURAL && sized) {
        placement.quad.x2 = own.x1 + textureWidth;
        placement.quad.y2 = own.y1 + textureHeight;
    }
    return placement;
}

void Image::draw(Rectf own, Rectf parent, Rectf clip)
{
    display::DisplayGL* display = getDisplay();
    // Without a texture or a display only the children are drawn.
    if (mTexture && display) {
        glEnable(GL_TEXTURE_2D);
        display->setTexture(mTexture, 0);
        const display::Texture::TextureDeclaration& decl = mTexture->getDeclaration();
        const Placement p = place(own, static_cast<float>(decl.width), static_cast<float>(decl.height), mMode);
        const Rectf& q = p.quad;
        // A white vertex colour leaves the texture's colours as they are under GL's default
        // modulate mode.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glBegin(GL_QUADS);
        // Texture corner (0,0) goes at the quad's top-left and (uMax,vMax) at its bottom-right.
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(q.x1, q.y1);
        glTexCoord2f(p.uMax, 0.0f);
        glVertex2f(q.x2, q.y1);
        glTexCoord2f(p.uMax, p.vMax);
        glVertex2f(q.x2, q.y2);
        glTexCoord2f(0.0f, p.vMax);
        glVertex2f(q.x1, q.y2);
        glEnd();
        // Unbound and disabled again so that later drawing, the children included, is untextured.
        display->setTexture(nullptr, 0);
        glDisable(GL_TEXTURE_2D);
    }
    Control::draw(own, parent, clip);
}

} // namespace zolvane::velloria
