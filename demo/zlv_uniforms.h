// One-value uniform setters by name, the form every effect's shader code uses.
#pragma once

#include "dis_shader.h"
#include "km_matrix.h"
#include "km_vector3.h"
#include "zlv_names.h"

inline void setUniform(display::Shader* shader, const char* name, float value)
{
    shader->setUniformFloat(name, &value, 1);
}

inline void setUniform(display::Shader* shader, const char* name, int value)
{
    shader->setUniformInt(name, &value, 1);
}

inline void setUniform(display::Shader* shader, const char* name, const kelmora::Vector3f& value)
{
    shader->setUniformVector3(name, &value, 1);
}

inline void setUniform(display::Shader* shader, const char* name, const kelmora::Matrix4f& value)
{
    shader->setUniformMatrix4(name, &value, 1);
}

// The geometry shaders take view x model twice: as "cameramatrix" for positions and as
// "normalmatrix" for normals.
inline void setModelView(display::Shader* shader, const kelmora::Matrix4f& modelView)
{
    setUniform(shader, "cameramatrix", modelView);
    setUniform(shader, "normalmatrix", modelView);
}
