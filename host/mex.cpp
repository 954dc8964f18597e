// libmex of the stand-in host: the text error exits.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "mexapi.h"
#include "standin.h"

extern "C" {

void mexErrMsgTxt(const char* text)
{
    throw standin::ErrorExit(text ? text : "", "", false);
}

// The text is formatted in two passes: the first only measures it, the second fills a buffer of
// that length plus one for the terminating NUL.
void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    // The measuring pass uses up args, so the second pass needs a copy taken beforehand.
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    // A length of zero, or the negative one vsnprintf gives on failure, leaves the text empty.
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(again);
    throw standin::ErrorExit(text, identifier ? identifier : "", false);
}

}  // extern "C"
