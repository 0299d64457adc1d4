/*
 * Maps GL error codes to names and turns a pending GL error into an exception that names the file,
 * line and statement. checkGLError reads one error flag with glGetError and throws only for a code
 * found in the table; any other nonzero code returns without throwing.
 */
#include "dis_glerror.h"

#include <GL/glew.h>

#include "zlv_system.h"

namespace zolvane::display {

namespace {

struct GLErrorName {
    unsigned int code;
    const char* name;
};

// Entry 0 is never matched: a zero code means no error.
const GLErrorName kErrorNames[] = {
    {0x0, "GL_NO_ERROR"},         {0x500, "GL_INVALID_ENUM"},
    {0x501, "GL_INVALID_VALUE"},  {0x502, "GL_INVALID_OPERATION"},
    {0x503, "GL_STACK_OVERFLOW"}, {0x504, "GL_STACK_UNDERFLOW"},
    {0x505, "GL_OUT_OF_MEMORY"},  {0x8031, "GL_TABLE_TOO_LARGE"},
};

} // namespace

const char* getGLErrorName(unsigned int code)
{
    // Starts at 1 so the GL_NO_ERROR entry is skipped; a code not in the table returns nullptr.
    for (size_t i = 1; i < sizeof(kErrorNames) / sizeof(kErrorNames[0]); ++i)
        if (kErrorNames[i].code == code)
            return kErrorNames[i].name;
    return nullptr;
}

std::string formatGLError(const char* file, int line, const char* statement, const char* errorName)
{
    return std::string("GL-error at [") + std::to_string(line) + "] " + file + "\nLine: " + statement + "\nError: '" +
           errorName + "'\n";
}

void checkGLError(const char* file, int line, const char* statement)
{
    const GLenum code = glGetError();
    if (code == GL_NO_ERROR)
        return;
    const char* name = getGLErrorName(code);
    if (name != nullptr)
        throw Exception("GL-error at [%d] %s\nLine: %s\nError: '%s'\n", line, file, statement, name);
}

} // namespace zolvane::display
