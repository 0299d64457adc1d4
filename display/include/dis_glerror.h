// The check that follows every GL call of the rendering layer.
#pragma once

#include <string>

namespace zolvane::display {

// Name of one of the seven classic GL error codes; null for any other code (GL_NO_ERROR too).
const char* getGLErrorName(unsigned int code);

// The exception text for a GL error found at a check.
std::string formatGLError(const char* file, int line, const char* statement, const char* errorName);

// One glGetError; throws zolvane::Exception for a classic error, drops any other code.
void checkGLError(const char* file, int line, const char* statement);

} // namespace zolvane::display

// Runs a GL call and checks it with its own text.
#define DIS_GL(call)                                                                                                   \
    do {                                                                                                               \
        call;                                                                                                          \
        ::zolvane::display::checkGLError(__FILE__, __LINE__, #call);                                                   \
    } while (0)

// A check without a call of its own.
#define DIS_GL_STATUS() ::zolvane::display::checkGLError(__FILE__, __LINE__, "Checking status")
