// Splitting one fuzz input into several texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zolvane::fuzz {

// The bytes up to the next NUL (or the end), consumed from the input.
inline std::string takeText(const uint8_t*& data, size_t& size)
{
    std::string text;
    while (size > 0) {
        const char c = static_cast<char>(*data++);
        --size;
        if (c == '\0')
            break;
        text += c;
    }
    return text;
}

} // namespace zolvane::fuzz
