// Matrices and immediate-mode drawing for the GUI and the effects.
#pragma once

#include <string>

#include "km_matrix.h"
#include "km_vector2.h"
#include "km_vector3.h"
#include "km_vector4.h"

namespace zolvane::display {

void setProjection(const kelmora::Matrix4f& matrix);
void resetProjection();
// fovy in radians.
void setPerspective(float fovy, float aspect, float zNear, float zFar);

// The view and model matrices of immediate-mode drawing.
class ModelView {
public:
    ModelView();

    void setView(const kelmora::Matrix4f& matrix);
    void setModel(const kelmora::Matrix4f& matrix);
    void resetView();
    void resetModel();
    // Loads view x model as the GL model-view matrix.
    void apply() const;

    const kelmora::Matrix4f& getView() const { return mView; }
    const kelmora::Matrix4f& getModel() const { return mModel; }

private:
    kelmora::Matrix4f mView;
    kelmora::Matrix4f mModel;
};

void setColor(float r, float g, float b, float a);
void setColorRGB(const kelmora::Vector3T<float>& color);
void setColorRGBA(const kelmora::Vector4f& color);
void setColorAlpha(const kelmora::Vector3T<float>& color, float alpha);
void emitVertex2(const kelmora::Vector2f& v);
void emitVertex3(const kelmora::Vector3T<float>& v);

void drawLine(float x1, float y1, float x2, float y2);
// mode 0 filled, 1 outline.
void drawRect(float x1, float y1, float x2, float y2, int mode);
// A border 2bx x 2by thick centred on the rectangle's outline; mode 0 quads, 1 two outlines.
void drawFrame(float x1, float y1, float x2, float y2, float bx, float by, int mode);
// mode 0 filled, 1 outline; nothing for r <= 0.
void drawCircle(float cx, float cy, float r, int mode);
// Between radius - width and radius + width; mode 0 filled, 1 two outlines.
void drawRing(float cx, float cy, float radius, float width, int mode);
// Textured, lit box.
void drawBox(const kelmora::Vector3T<float>& centre, const kelmora::Vector3T<float>& halfSize);
void drawWireBox(const kelmora::Vector3T<float>& centre, const kelmora::Vector3T<float>& halfSize);
// A quad of the width, perpendicular to the line and the reference direction, with optional
// half-disc caps of segments + 1 steps. A degenerate line draws nothing.
void drawThickLine(const kelmora::Vector3T<float>& from, const kelmora::Vector3T<float>& to,
                   const kelmora::Vector3T<float>& reference, float width, bool caps, int segments);

// "rrggbb" or "rrggbbaa" in hexadecimal to a colour; missing or bad digits count as 0.
kelmora::Vector4f parseColor(const std::string& text);

} // namespace zolvane::display
