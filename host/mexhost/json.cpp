// One JSON document per shown statement, written element by element.
#include "numtext.h"
#include "show.h"
#include "utf8.h"

namespace mexhost {

namespace {

// A JSON string; bytes that are not valid UTF-8 are taken as Latin-1.
void json_string(Sink& out, std::string_view s)
{
    // Collects text in t and passes it on once it exceeds 4096 bytes, which bounds the memory for
    // long strings. The check runs between characters, so no escape or UTF-8 sequence is split.
    std::string t = "\"";
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b == '"' || b == '\\') {
            t += '\\';
            t += static_cast<char>(b);
            ++i;
        } else if (b < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(b));
            t += esc;
            ++i;
        } else {
            uint32_t cp;
            // A length of 0 means invalid here: the lone byte 0xE9 is then written as the code
            // point U+00E9, bytes C3 A9, and the scan moves on by one byte.
            const size_t len = decode_utf8(s, i, cp);
            if (len) t.append(s.substr(i, len));
            else append_utf8(t, b);
            i += len ? len : 1;
        }
        if (t.size() > 4096) {
            out.put(t);
            t.clear();
        }
    }
    t += '"';
    out.put(t);
}

// Writes class, size and contents, with elements in storage order, column by column. A null array
// or empty cell becomes null, and cells recurse.
void json_array(Sink& out, const mxArray* a)
{
    if (!a) {
        out.put("null");
        return;
    }
    const mxClassID c = mxGetClassID(a);
    const size_t m = mxGetM(a), n = mxGetN(a);
    out.put("{\"class\": ");
    json_string(out, standin::class_name(c));
    out.put(", \"size\": [" + std::to_string(m) + ", " + std::to_string(n) + "]");
    if (c == mxCELL_CLASS) {
        out.put(", \"cells\": [");
        for (size_t i = 0; i < m * n; ++i) {
            if (i) out.put(", ");
            json_array(out, mxGetCell_730(a, i));
        }
        out.put("]}");
        return;
    }
    size_t count = m * n;
    if (mxIsSparse(a)) {
        const size_t* jc = standin::sparse_columns(a);
        const size_t* ir = standin::sparse_rows(a);
        // The last column offset is the number of stored entries, so from here on only those are
        // listed.
        count = jc[n];
        out.put(", \"sparse\": true, \"rows\": [");
        // Rows and columns are printed counting from 1. With column offsets 0, 2, 3 the columns
        // come out as 1, 1, 2, one for each stored entry. k runs on across columns, so it is 0
        // only for the very first entry and decides the comma.
        for (size_t k = 0; k < count; ++k) out.put((k ? ", " : "") + std::to_string(ir[k] + 1));
        out.put("], \"columns\": [");
        for (size_t j = 0; j < n; ++j)
            for (size_t k = jc[j]; k < jc[j + 1]; ++k) out.put((k ? ", " : "") + std::to_string(j + 1));
        out.put("]");
    }
    const void* re = mxGetData(a);
    const void* im = static_cast<const void*>(mxGetPi(a));
    // The second pass runs only when there is an imaginary part. Each pass lists every value
    // twice, as hex and as text.
    for (int part = 0; part < (im ? 2 : 1); ++part) {
        const void* data = part ? im : re;
        out.put(part ? ", \"imag_hex\": [" : ", \"hex\": [");
        for (size_t i = 0; i < count; ++i) {
            out.put(i ? ", \"" : "\"");
            out.put(hex_of(data, c, i));
            out.put('"');
        }
        out.put(part ? "], \"imag_text\": [" : "], \"text\": [");
        for (size_t i = 0; i < count; ++i) {
            if (i) out.put(", ");
            if (c == mxCHAR_CLASS) {
                std::string s;
                append_units(s, static_cast<const uint16_t*>(data), 1, i, 1);
                json_string(out, s);
            } else {
                json_string(out, exact_text(data, c, i));
            }
        }
        out.put("]");
    }
    out.put("}");
}

// Begins with a comma, so it must follow a member of an object that is still open. Null counts add
// nothing.
void json_counts(Sink& out, const ArrayCounts* counts)
{
    if (!counts) return;
    out.put(", \"arrays_created\": " + std::to_string(counts->created) +
            ", \"arrays_leaked\": " + std::to_string(counts->leaked));
}

}  // namespace

void json_outputs(Sink& out, const std::vector<const mxArray*>& outputs, const ArrayCounts* counts)
{
    out.put("{\"outputs\": [");
    bool first = true;
    for (const mxArray* a : outputs) {
        // Null outputs are left out, and this is why the comma depends on first and not on the
        // position: null, A, B gives A, B.
        if (!a) continue;
        if (!first) out.put(", ");
        json_array(out, a);
        first = false;
    }
    out.put("], \"error\": null");
    json_counts(out, counts);
    out.put("}");
}

// Has the same members as json_outputs, with an empty list and the error filled in, so a reader
// can handle both alike.
void json_error(Sink& out, const std::string& message, const std::string& identifier, const ArrayCounts* counts)
{
    out.put("{\"outputs\": [], \"error\": {\"message\": ");
    json_string(out, message);
    out.put(", \"identifier\": ");
    json_string(out, identifier);
    out.put("}");
    json_counts(out, counts);
    out.put("}");
}

}  // namespace mexhost
