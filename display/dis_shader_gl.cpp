/*
 * Compiles GL shader stages from archive files with #define lines prepended, and links them into
 * programs; both are display resources. A stage compiles on restore from its file name. A program
 * links on restore, bind or uniform lookup, restoring any disposed stage first and attaching only
 * stages not yet attached. Disposing drops the GL objects and marks every stage detached, so the
 * next link attaches them again. Uniform setters act on whatever program GL has current, and the
 * by-name variants look the location up on each call.
 */
#include "dis_shader_gl.h"

#include <GL/glew.h>

#include <cassert>
#include <vector>

#include "am_archivemanager.h"
#include "dis_displaygl.h"
#include "dis_glerror.h"
#include "km_matrix.h"
#include "km_vector2.h"
#include "km_vector3.h"
#include "km_vector4.h"
#include "zlv_system.h"

namespace zolvane::display {

// Defines come in the map's key order, one line each, before the source: {"N": "4"} followed by
// "x" gives "#define N 4\nx".
std::string buildShaderText(const std::map<std::string, std::string>& defines, const char* data, size_t size)
{
    std::string text;
    for (const auto& define : defines)
        text += "#define " + define.first + " " + define.second + "\n";
    text.append(data, size);
    return text;
}

// Matrices map to floats with their element count, so GL_FLOAT_MAT3 gives 9. A type outside the
// table returns false and leaves out unchanged, which queryVariables relies on for its default.
bool getVariableFromGLType(unsigned int glType, Variable* out)
{
    struct Entry {
        GLenum glType;
        VariableType type;
        int count;
    };
    static const Entry kTable[] = {
        {GL_INT, TYPE_INT, 1},          {GL_FLOAT, TYPE_FLOAT, 1},      {GL_FLOAT_VEC2, TYPE_FLOAT, 2},
        {GL_FLOAT_VEC3, TYPE_FLOAT, 3}, {GL_FLOAT_VEC4, TYPE_FLOAT, 4}, {GL_INT_VEC2, TYPE_INT, 2},
        {GL_INT_VEC3, TYPE_INT, 3},     {GL_INT_VEC4, TYPE_INT, 4},     {GL_BOOL, TYPE_BOOL, 1},
        {GL_BOOL_VEC2, TYPE_BOOL, 2},   {GL_BOOL_VEC3, TYPE_BOOL, 3},   {GL_BOOL_VEC4, TYPE_BOOL, 4},
        {GL_FLOAT_MAT2, TYPE_FLOAT, 4}, {GL_FLOAT_MAT3, TYPE_FLOAT, 9}, {GL_FLOAT_MAT4, TYPE_FLOAT, 16},
    };
    for (const Entry& e : kTable) {
        if (e.glType == glType) {
            *out = Variable(e.type, e.count);
            return true;
        }
    }
    return false;
}

namespace {

// GL's info log, always terminated.
std::string readInfoLog(GLuint handle, bool program)
{
    GLint length = 0;
    if (program)
        DIS_GL(glGetProgramiv(handle, GL_INFO_LOG_LENGTH, &length));
    else
        DIS_GL(glGetShaderiv(handle, GL_INFO_LOG_LENGTH, &length));
    if (length < 0)
        length = 0;
    // GL's reported length includes the terminator. The extra byte keeps the string terminated
    // when the log is empty or the GL fills the whole length.
    std::vector<char> log(static_cast<size_t>(length) + 1, '\0');
    if (length > 0) {
        if (program)
            DIS_GL(glGetProgramInfoLog(handle, length, nullptr, log.data()));
        else
            DIS_GL(glGetShaderInfoLog(handle, length, nullptr, log.data()));
    }
    log.back() = '\0';
    return std::string(log.data());
}

} // namespace

// Stages

ShaderSource_GL::ShaderSource_GL(DisplayGL* display, const std::string& file) : ShaderSource(display), mFilename(file)
{
}

ShaderSource_GL::~ShaderSource_GL()
{
    disposeForDestruction();
}

void ShaderSource_GL::setDefine(const std::string& name, const std::string& value)
{
    mDefines[name] = value;
}

void ShaderSource_GL::disposeResource(bool contextLost)
{
    assert(!mDisposed && "!mDisposed");
    if (!contextLost && mHandle != 0)
        DIS_GL(glDeleteShader(mHandle));
    mHandle = 0;
    mDisposed = true;
}

void ShaderSource_GL::restoreResource()
{
    assert(mDisposed && "mDisposed");
    if (mFilename.empty())
        throw Exception("ShaderSource_GL::restoreResource; The shader stage has no file name");
    compile(mFilename);
    mDisposed = false;
}

void ShaderSource_GL::compile(const std::string& file)
{
    if (!getDisplay()->supportsShaders())
        throw Exception("ShaderSource_GL::compile; This GL has no shaders (when loading %s)", file.c_str());
    if (!canLoadFiles())
        throw Exception("The device can not load files! (when loading %s)", file.c_str());
    const am::File data = loadFile(file);
    compile(reinterpret_cast<const char*>(data->getData()), static_cast<size_t>(data->getSize()), file);
}

void ShaderSource_GL::compile(const char* data, size_t size, const std::string& name)
{
    if (data == nullptr && size != 0)
        throw Exception("ShaderSource_GL::compile; No source text for '%s'", name.c_str());
    // The subclass makes the stage's GL object on first compile and picks the stage type.
    if (mHandle == 0)
        createHandle();
    // A null source with size 0 compiles just the defines.
    const std::string text = buildShaderText(mDefines, data != nullptr ? data : "", size);
    const char* dataBajs = text.data();
    const GLint inputSize = static_cast<GLint>(text.size());
    GLint compiled = 0;
    std::string log;
    // A GL error in any of these steps counts as a failed compile; the info log may then be empty.
    try {
        DIS_GL(glShaderSource(mHandle, 1, &dataBajs, (const GLint*)&inputSize));
        DIS_GL(glCompileShader(mHandle));
        DIS_GL(glGetShaderiv(mHandle, GL_COMPILE_STATUS, &compiled));
        log = readInfoLog(mHandle, false);
    } catch (const Exception&) {
        compiled = 0;
    }
    if (!compiled) {
        // Nothing of a failed stage outlives it: a later close could not delete it.
        glDeleteShader(mHandle);
        mHandle = 0;
        throw Exception("Could not compile '%s'.\nCompile message:\n%s", name.c_str(), log.c_str());
    }
}

unsigned int ShaderSource_GL::getHandle() const
{
    // Callers must restore a disposed stage first; link does this before attaching.
    assert(!mDisposed && "!mDisposed");
    return mHandle;
}

void VertexShaderSource_GL::createHandle()
{
    assert(mHandle == 0 && "mHandle==0");
    mHandle = glCreateShader(GL_VERTEX_SHADER);
    DIS_GL_STATUS();
    assert(mHandle != 0 && "mHandle!=0");
}

void PixelShaderSource_GL::createHandle()
{
    assert(mHandle == 0 && "mHandle==0");
    mHandle = glCreateShader(GL_FRAGMENT_SHADER);
    DIS_GL_STATUS();
    assert(mHandle != 0 && "mHandle!=0");
}

// Programs

Shader_GL::Shader_GL(DisplayGL* display) : Shader(display)
{
}

Shader_GL::~Shader_GL()
{
    releaseReferences();
    if (!mDisposed) {
        assert(mHandle != 0 && "mHandle!=0");
        glDeleteProgram(mHandle);
        // Clears any error the delete raised so it does not surface at the next checked GL call.
        glGetError();
    }
}

void Shader_GL::deleteProgram()
{
    if (mHandle != 0) {
        glDeleteProgram(mHandle);
        glGetError();
    }
    mHandle = 0;
    // Marks all stages detached so that a fresh program attaches them again.
    mSources.detachAll();
}

void Shader_GL::requireLinked(const char* operation) const
{
    if (mDisposed)
        throw Exception("Shader_GL::%s; The shader is not linked", operation);
}

void Shader_GL::link()
{
    try {
        if (mHandle == 0) {
            mHandle = glCreateProgram();
            DIS_GL_STATUS();
            assert(mHandle && "mHandle");
        }
        // Skips stages already attached to this program; a disposed stage is compiled again from
        // its file before it is attached.
        for (ShaderSourceList::Entry& s : mSources.entries()) {
            if (s.attached)
                continue;
            if (s.source->isDisposed())
                s.source->restoreResource();
            DIS_GL(glAttachShader(mHandle, static_cast<ShaderSource_GL*>(s.source)->getHandle()));
            s.attached = true;
        }
        // Attribute bindings take effect only at link, so they are set just before it.
        for (const auto& binding : mBindings)
            DIS_GL(glBindAttribLocation(mHandle, static_cast<GLuint>(binding.second), binding.first.c_str()));
        GLint linked = 0;
        DIS_GL(glLinkProgram(mHandle));
        DIS_GL(glGetProgramiv(mHandle, GL_LINK_STATUS, &linked));
        // Read before the status check so that a failure can report the log.
        const std::string log = readInfoLog(mHandle, true);
        if (!linked) {
            // The stages' files say which shader it is.
            std::string files;
            for (const ShaderSourceList::Entry& s : mSources.entries())
                files += (files.empty() ? "" : ", ") + static_cast<ShaderSource_GL*>(s.source)->getFilename();
            throw Exception("Could not link.\n\nLink message:\n%s\n(%s)", log.c_str(), files.c_str());
        }
    } catch (const Exception&) {
        // Stay disposed without a GL program, so the next bind starts over.
        deleteProgram();
        throw;
    }
    // Only reached on success. A failure leaves mDisposed as it was and no GL program.
    mDisposed = false;
    mLinked = true;
}

void Shader_GL::restoreResource()
{
    assert(mDisposed && "mDisposed");
    link();
}

void Shader_GL::disposeResource(bool contextLost)
{
    assert(!mDisposed && "!mDisposed");
    mLinked = false;
    if (!contextLost && mHandle != 0)
        DIS_GL(glDeleteProgram(mHandle));
    mHandle = 0;
    mSources.detachAll();
    mDisposed = true;
}

void Shader_GL::bind()
{
    if (mDisposed)
        restoreResource();
    DIS_GL(glUseProgram(mHandle));
}

void Shader_GL::unbind()
{
    DIS_GL(glUseProgram(0));
}

int Shader_GL::getUniformLocation(const char* name)
{
    // Restores lazily like bind, whereas getVertexAttribLocation and the variable queries throw
    // while disposed.
    if (mDisposed)
        restoreResource();
    // Returns -1 for a name that has no active uniform in the program.
    const GLint location = glGetUniformLocation(mHandle, name);
    DIS_GL_STATUS();
    return location;
}

int Shader_GL::getVertexAttribLocation(const char* name)
{
    requireLinked("getVertexAttribLocation");
    const GLint location = glGetAttribLocation(mHandle, name);
    DIS_GL_STATUS();
    return location;
}

namespace {

void queryVariables(GLuint program, bool uniforms, std::vector<VertexAttribute>& out)
{
    out.clear();
    GLint count = 0;
    DIS_GL(glGetProgramiv(program, uniforms ? GL_ACTIVE_UNIFORMS : GL_ACTIVE_ATTRIBUTES, &count));
    assert(count >= 0 && (uniforms ? "numActiveUniforms>=0" : "numActiveAttributes>=0"));
    for (GLint i = 0; i < count; ++i) {
        // Zero-filled and limited to one byte less than its size, so the name stays terminated.
        char name[1024] = {0};
        GLint arraySize = 0;
        GLenum type = 0;
        if (uniforms) {
            DIS_GL(glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name) - 1, nullptr, &arraySize, &type,
                                      name));
        } else {
            DIS_GL(
                glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof(name) - 1, nullptr, &arraySize, &type, name));
        }
        // Sampler and other types outside the table are reported as one int (their unit).
        Variable variable(TYPE_INT, 1);
        getVariableFromGLType(type, &variable);
        const GLint location = uniforms ? glGetUniformLocation(program, name) : glGetAttribLocation(program, name);
        DIS_GL_STATUS();
        VertexAttribute attribute(location, name, -1, variable.type, variable.numElements);
        // Stores the GL's element count for array variables separately from the per-element type.
        attribute.size = arraySize;
        out.push_back(attribute);
    }
}

} // namespace

void Shader_GL::getUniforms(std::vector<VertexAttribute>& out) const
{
    requireLinked("getUniforms");
    queryVariables(mHandle, true, out);
}

void Shader_GL::getVertexAttribs(std::vector<VertexAttribute>& out) const
{
    requireLinked("getVertexAttribs");
    queryVariables(mHandle, false, out);
}

void Shader_GL::bindVertexAttrib(int index, const std::string& name)
{
    mBindings[name] = index;
}

void Shader_GL::setUniformInt(int location, const int* values, int count)
{
    // glUniform acts on the program currently in use, so bind this shader first; the GL ignores a
    // location of -1.
    DIS_GL(glUniform1iv(location, count, values));
}

void Shader_GL::setUniformFloat(int location, const float* values, int count)
{
    DIS_GL(glUniform1fv(location, count, values));
}

void Shader_GL::setUniformVector2(int location, const kelmora::Vector2f* values, int count)
{
    // Passes the vector array as raw floats, which needs each vector laid out as consecutive
    // floats.
    DIS_GL(glUniform2fv(location, count, reinterpret_cast<const GLfloat*>(values)));
}

void Shader_GL::setUniformVector3(int location, const kelmora::Vector3T<float>* values, int count)
{
    DIS_GL(glUniform3fv(location, count, reinterpret_cast<const GLfloat*>(values)));
}

void Shader_GL::setUniformVector4(int location, const kelmora::Vector4f* values, int count)
{
    DIS_GL(glUniform4fv(location, count, reinterpret_cast<const GLfloat*>(values)));
}

void Shader_GL::setUniformMatrix4(int location, const kelmora::Matrix4f* values, int count)
{
    DIS_GL(glUniformMatrix4fv(location, count, GL_FALSE, reinterpret_cast<const GLfloat*>(values)));
}

// By name

void Shader::setUniformInt(const char* name, const int* values, int count)
{
    // Looks the location up again on every call; an unknown name gives -1, which the setter
    // ignores.
    setUniformInt(getUniformLocation(name), values, count);
}

void Shader::setUniformFloat(const char* name, const float* values, int count)
{
    setUniformFloat(getUniformLocation(name), values, count);
}

void Shader::setUniformVector3(const char* name, const kelmora::Vector3T<float>* values, int count)
{
    setUniformVector3(getUniformLocation(name), values, count);
}

void Shader::setUniformMatrix4(const char* name, const kelmora::Matrix4f* values, int count)
{
    setUniformMatrix4(getUniformLocation(name), values, count);
}

} // namespace zolvane::display
