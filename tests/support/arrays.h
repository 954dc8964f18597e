// Arrays for tests, built and inspected through the host's own interface.
#pragma once

#include <cstdint>
#include <string>

#include "standin.h"

namespace support {

// A 1-by-N char row of the bytes of `text`, each one a character.
inline mxArray* char_row(const std::string& text)
{
    mxArray* a = standin::create_numeric(mxCHAR_CLASS, 1, text.size(), false);
    auto* units = static_cast<uint16_t*>(mxGetData(a));
    for (size_t i = 0; i < text.size(); ++i) units[i] = static_cast<unsigned char>(text[i]);
    return a;
}

// Whether `a` is an array the host knows as alive: the interface refuses
// any other.
inline bool is_live(const mxArray* a)
{
    try {
        mxGetClassID(a);
        return true;
    } catch (const standin::ErrorExit&) {
        return false;
    }
}

}  // namespace support
