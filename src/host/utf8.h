#pragma once

#include <cstddef>

namespace host {

// True when the bytes are well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates and nothing above U+10FFFF.
bool isValidUtf8(const unsigned char* bytes, std::size_t size);

} // namespace host
