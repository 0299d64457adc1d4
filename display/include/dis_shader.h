// GLSL stages and linked programs.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dis_resource.h"
#include "dis_shadersources.h"
#include "dis_vertexdef.h"

namespace zolvane::kelmora {
class Vector2f;
template <class T>
class Vector3T;
class Vector4f;
class Matrix4f;
} // namespace zolvane::kelmora

namespace zolvane::display {

class ShaderSource : public Resource {
public:
    enum Type { TYPE_VERTEX = 0, TYPE_PIXEL = 1 };

    using Resource::Resource;

    virtual int getType() const = 0;
    // Sets or replaces a "#define name value" line; takes effect at the next compile.
    virtual void setDefine(const std::string& name, const std::string& value) = 0;
};

// The text handed to the compiler: one "#define name value" line per define in name order,
// then the file's bytes.
std::string buildShaderText(const std::map<std::string, std::string>& defines, const char* data, size_t size);

class Shader : public Resource {
public:
    using Resource::Resource;

    // The program takes one reference on the source.
    virtual void addSource(ShaderSource* source);
    // A new vertex and pixel stage for the two files; the program holds their only references.
    virtual void addSourceFiles(const std::string& vertexFile, const std::string& pixelFile);
    // Gives the stages back.
    void releaseReferences() override;
    virtual void link() = 0;
    virtual int getUniformLocation(const char* name) = 0;
    virtual void getUniforms(std::vector<VertexAttribute>& out) const = 0;
    virtual int getVertexAttribLocation(const char* name) = 0;
    virtual void getVertexAttribs(std::vector<VertexAttribute>& out) const = 0;
    // Name -> index for the next link.
    virtual void bindVertexAttrib(int index, const std::string& name) = 0;
    // bindVertexAttrib for every attribute of the definition.
    virtual void setVertexAttrib(const VertexDef* def);
    // Setters act on the current program (setShader first).
    virtual void setUniformInt(int location, const int* values, int count) = 0;
    virtual void setUniformFloat(int location, const float* values, int count) = 0;
    virtual void setUniformVector2(int location, const kelmora::Vector2f* values, int count) = 0;
    virtual void setUniformVector3(int location, const kelmora::Vector3T<float>* values, int count) = 0;
    virtual void setUniformVector4(int location, const kelmora::Vector4f* values, int count) = 0;
    virtual void setUniformMatrix4(int location, const kelmora::Matrix4f* values, int count) = 0;

    // By name; a name the program lacks gives location -1, which GL ignores.
    void setUniformInt(const char* name, const int* values, int count);
    void setUniformFloat(const char* name, const float* values, int count);
    void setUniformVector3(const char* name, const kelmora::Vector3T<float>* values, int count);
    void setUniformMatrix4(const char* name, const kelmora::Matrix4f* values, int count);

    const ShaderSourceList& getSources() const { return mSources; }

protected:
    ShaderSourceList mSources;
};

// Element type and count of a GL uniform or attribute type; false for a type outside the table.
bool getVariableFromGLType(unsigned int glType, Variable* out);

} // namespace zolvane::display
