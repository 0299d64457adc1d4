// OpenGL shader stages and programs.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dis_shader.h"

namespace zolvane::display {

// One GL shader stage that keeps its source file name and its defines; the concrete stage kind
// comes from the subclass's createHandle and getType.
class ShaderSource_GL : public ShaderSource {
public:
    ShaderSource_GL(DisplayGL* display, const std::string& file);
    ~ShaderSource_GL() override;

    void setDefine(const std::string& name, const std::string& value) override;
    void disposeResource(bool contextLost) override;
    void restoreResource() override;

    // Reads the file through the display's archive and compiles it.
    void compile(const std::string& file);
    // Compiles the bytes with the defines put before them.
    void compile(const char* data, size_t size, const std::string& name);
    unsigned int getHandle() const;
    const std::string& getFilename() const { return mFilename; }
    const std::map<std::string, std::string>& getDefines() const { return mDefines; }

protected:
    // Each stage subclass implements this to make the GL object for its own stage kind; the vertex
    // and pixel classes below are the two implementations here.
    virtual void createHandle() = 0;

    std::string mFilename;
    // Keyed by define name, so a name holds at most one value, and iterating the map visits names
    // in sorted order.
    std::map<std::string, std::string> mDefines;
    // Zero stands for no GL object, since GL never hands out zero as a shader name.
    unsigned int mHandle = 0;
};

class VertexShaderSource_GL : public ShaderSource_GL {
public:
    using ShaderSource_GL::ShaderSource_GL;
    int getType() const override { return TYPE_VERTEX; }

protected:
    void createHandle() override;
};

class PixelShaderSource_GL : public ShaderSource_GL {
public:
    using ShaderSource_GL::ShaderSource_GL;
    int getType() const override { return TYPE_PIXEL; }

protected:
    void createHandle() override;
};

// One GL program built from stages; it can be bound and queried for uniforms and vertex
// attributes, and records which attribute names go to which indices.
class Shader_GL : public Shader {
public:
    explicit Shader_GL(DisplayGL* display);
    ~Shader_GL() override;

    void disposeResource(bool contextLost) override;
    void restoreResource() override;

    void link() override;
    int getUniformLocation(const char* name) override;
    void getUniforms(std::vector<VertexAttribute>& out) const override;
    int getVertexAttribLocation(const char* name) override;
    void getVertexAttribs(std::vector<VertexAttribute>& out) const override;
    void bindVertexAttrib(int index, const std::string& name) override;
    void setUniformInt(int location, const int* values, int count) override;
    void setUniformFloat(int location, const float* values, int count) override;
    void setUniformVector2(int location, const kelmora::Vector2f* values, int count) override;
    void setUniformVector3(int location, const kelmora::Vector3T<float>* values, int count) override;
    void setUniformVector4(int location, const kelmora::Vector4f* values, int count) override;
    void setUniformMatrix4(int location, const kelmora::Matrix4f* values, int count) override;
    using Shader::setUniformFloat;
    using Shader::setUniformInt;
    using Shader::setUniformMatrix4;
    using Shader::setUniformVector3;

    // Restores (links) first when disposed.
    void bind();
    void unbind();

    unsigned int getHandle() const { return mHandle; }
    bool isLinked() const { return mLinked; }
    const std::map<std::string, int>& getAttributeBindings() const { return mBindings; }

private:
    void deleteProgram();
    // The queries need a linked program: throws otherwise.
    void requireLinked(const char* operation) const;

    // Zero stands for no program object.
    unsigned int mHandle = 0;
    // requireLinked checks this flag before the queries run.
    bool mLinked = false;
    // Attribute name to index, exposed by getAttributeBindings.
    std::map<std::string, int> mBindings;
};

} // namespace zolvane::display
