// mexhost's own functions and constants, as one table of name and handler:
// the constants, the array makers, the casts, numel, size (with its form of
// several outputs) and the data-file readers and writer, and the helpers
// they share.
#include "builtins.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "classes.h"
#include "datafile.h"
#include "eval_detail.h"
#include "number.h"
#include "utf8.h"

namespace mexhost {

using namespace detail;

namespace {

// The text of a char array as UTF-8.
std::string utf8_text(const mxArray* a)
{
    std::string s;
    append_units(s, static_cast<const uint16_t*>(re_of(a)), count_of(a), 0, 1);
    return s;
}

// Turns one size argument into a count, reporting a bad one at the place `at`. With the checks
// below, 3 gives 3, -4 gives 0 and 2.5 is refused.
size_t dimension(const mxArray* v, size_t at, const std::string& fn)
{
    if (mxIsCell(v) || mxIsSparse(v) || mxIsComplex(v) || !is_arith_class(mxGetClassID(v)) || count_of(v) != 1)
        fail(at, "a size given to " + fn + " must be a real number");
    const double d = element_value(re_of(v), mxGetClassID(v), 0);
    // NaN differs from itself, so without this test the next line would report it as not being a
    // whole number.
    if (std::isnan(d)) fail(at, "a size given to " + fn + " must not be NaN");
    if (d != std::floor(d)) fail(at, "a size given to " + fn + " must be a whole number");
    // Negative sizes count as zero, and so does minus infinity, which equals its own floor and
    // passes the test above.
    if (d <= 0) return 0;
    // 2^48 per dimension is past any machine's memory, and keeps the product
    // of two sizes, and its bytes, from overflowing size_t.
    if (d > 0x1p48) fail(at, "a size given to " + fn + " is too large");
    // What is left is a whole number from 1 to 2^48, so the cast is exact. Positive infinity was
    // stopped by the upper bound.
    return static_cast<size_t>(d);
}

// Sizes as the host's array makers take them: none (1x1), N (NxN), [M N] or
// M, N; with `cls` given, a class name may follow.
void dimensions(std::vector<Value>& args, std::vector<size_t>& places, const std::string& fn, size_t at, size_t& m,
                size_t& n, mxClassID* cls)
{
    // The class name is taken off before the sizes are counted, so zeros(2, 3, 'int8') goes on
    // with two arguments and zeros('single') with none. args and places are popped together
    // because they must stay parallel. When cls is null, trailing text is kept and treated as a
    // size.
    if (cls && !args.empty() && mxGetClassID(args.back().get()) == mxCHAR_CLASS) {
        const std::string name = utf8_text(args.back().get());
        if (!class_by_name(name, *cls) || *cls == mxLOGICAL_CLASS) fail(places.back(), "'" + name + "' is not a numeric class");
        args.pop_back();
        places.pop_back();
    }
    // Without sizes the result is 1x1; a caller that wants another default must not call this with
    // an empty list.
    m = n = 1;
    if (args.size() == 1) {
        const mxArray* v = args[0].get();
        // A pair such as [2 3] may be a row or a column. Each element is wrapped as a scalar so
        // that it passes the same checks as a separate argument, and both report the place of the
        // one argument they came from. Arrays of other lengths go to the else branch, where
        // dimension accepts just a single element.
        if (count_of(v) == 2 && !mxIsCell(v) && !mxIsSparse(v) && is_arith_class(mxGetClassID(v))) {
            Value first = double_scalar(element_value(re_of(v), mxGetClassID(v), 0));
            Value second = double_scalar(element_value(re_of(v), mxGetClassID(v), 1));
            m = dimension(first.get(), places[0], fn);
            n = dimension(second.get(), places[0], fn);
        } else {
            m = n = dimension(v, places[0], fn);
        }
    } else if (args.size() == 2) {
        m = dimension(args[0].get(), places[0], fn);
        n = dimension(args[1].get(), places[1], fn);
    } else if (args.size() > 2) {
        fail(at, fn + ": only two dimensions are supported");
    }
}

// Joins a real and an optional imaginary part, element by element. A scalar on either side is
// repeated to the size of the other, and the result has complex storage even when only one input
// is given.
Value complex_value(BuiltinCall& c)
{
    std::vector<Value>& args = c.args;
    const std::vector<size_t>& places = c.places;
    const size_t at = c.at;
    if (args.empty() || args.size() > 2) fail(at, "complex takes one or two inputs");
    for (size_t k = 0; k < args.size(); ++k) {
        const mxArray* v = args[k].get();
        if (mxIsCell(v) || mxIsSparse(v) || !is_float_class(mxGetClassID(v)) || mxIsComplex(v))
            fail(places[k], "complex takes real double or single values");
    }
    const mxArray* x = args[0].get();
    const mxArray* y = args.size() == 2 ? args[1].get() : nullptr;
    // A missing y counts as one element, though it is never read: the tests on y below come first.
    const size_t nx = count_of(x), ny = y ? count_of(y) : 1;
    if (y && !(nx == 1 || ny == 1 || (rows_of(x) == rows_of(y) && cols_of(x) == cols_of(y))))
        fail(at, "sizes do not match for complex (" + size_text(x) + " and " + size_text(y) + ")");
    // The result takes the shape of the input that is not being repeated: complex(1, [5 6 7]) has
    // nx = 1 and so is 1x3. With a scalar y, or none, x gives the shape, and an empty x gives an
    // empty result.
    const mxArray* shape = (y && nx == 1) ? y : x;
    // One single input is enough to make the result single, as in complex(single(1), 2).
    const mxClassID cls = (mxGetClassID(x) == mxSINGLE_CLASS || (y && mxGetClassID(y) == mxSINGLE_CLASS))
                              ? mxSINGLE_CLASS : mxDOUBLE_CLASS;
    c.where = at;
    ArrayPtr out = new_array(cls, rows_of(shape), cols_of(shape), true);
    for (size_t i = 0, e = count_of(shape); i < e; ++i) {
        // Index 0 is read again and again for a scalar input, which is how it is spread over the
        // result. Without y the imaginary part is not written, so the loop relies on new_array
        // giving zeroed storage.
        write_double(re_of(out.get()), cls, i, element_value(re_of(x), mxGetClassID(x), nx == 1 ? 0 : i));
        if (y) write_double(im_of(out.get()), cls, i, element_value(re_of(y), mxGetClassID(y), ny == 1 ? 0 : i));
    }
    return Value(std::move(out));
}

// Checks the first input as a file name for both load and readmatrix. load must have exactly one
// input; further inputs of readmatrix are left for read_options to check.
std::string file_name(BuiltinCall& c)
{
    const std::vector<Value>& args = c.args;
    const std::vector<size_t>& places = c.places;
    const std::string& fn = c.name;
    const size_t at = c.at;
    if (args.empty() || (fn == "load" && args.size() != 1)) fail(at, fn + " takes one input, the name of the file");
    const mxArray* v = args[0].get();
    // Empty text comes first because '' is usually 0x0: the row test below would refuse it with
    // the message meant for values that are not text.
    if (mxGetClassID(v) == mxCHAR_CLASS && count_of(v) == 0) fail(places[0], fn + " was given an empty file name");
    if (mxGetClassID(v) != mxCHAR_CLASS || rows_of(v) != 1) fail(places[0], fn + " takes the file name as text");
    const std::string name = utf8_text(v);
    // The system would end the name there and open another file.
    if (name.find('\0') != std::string::npos) fail(places[0], fn + " was given a file name with a NUL character in it");
    return name;
}

// A name or a text value of an option, when it is a row of characters.
bool option_text(const mxArray* v, std::string& text)
{
    // Empty text is accepted in any shape and gives an empty string, so a caller that needs at
    // least one character must test for that. On false, `text` is left as it was.
    if (mxGetClassID(v) != mxCHAR_CLASS || mxIsSparse(v) || (rows_of(v) != 1 && count_of(v) != 0)) return false;
    text = utf8_text(v);
    return true;
}

// Compares without regard to letter case. The lengths are compared first, which keeps the index
// into b within bounds.
bool same_name(const std::string& a, const char* b)
{
    if (a.size() != std::strlen(b)) return false;
    // tolower is undefined for negative values, so bytes of 0x80 and above have to pass through
    // unsigned char.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// A delimiter as the host's file functions take it: one character, the
// escape '\t', or a name (comma, space, tab, semi, bar). A digit, a quote
// or a line end cannot delimit numbers.
bool delimiter_value(const std::string& v, char& d)
{
    // The last entry is the two characters backslash and t, as typed in quoted text; a real tab
    // character takes the one-character path below. `d` is written only when the value is
    // accepted.
    const struct {
        const char* name;
        char c;
    } NAMES[] = {{"comma", ','}, {"space", ' '}, {"tab", '\t'}, {"semi", ';'}, {"bar", '|'}, {"\\t", '\t'}};
    for (const auto& n : NAMES)
        if (same_name(v, n.name)) {
            d = n.c;
            return true;
        }
    // The size counts UTF-8 bytes, so a single character outside ASCII has two or more and is
    // refused here.
    if (v.size() != 1) return false;
    const unsigned char c = static_cast<unsigned char>(v[0]);
    if (c == 0 || c >= 0x80 || (c >= '0' && c <= '9') || c == '"' || c == '\n' || c == '\r') return false;
    d = v[0];
    return true;
}

// readmatrix(FILE, Name, Value, ...): 'Delimiter', 'DecimalSeparator' and
// 'NumHeaderLines', each name in any case.
ReadOptions read_options(BuiltinCall& c)
{
    const std::vector<Value>& args = c.args;
    const std::vector<size_t>& places = c.places;
    const size_t at = c.at;
    ReadOptions o;
    // The file name plus whole pairs makes an odd count: readmatrix('a.csv', 'Delimiter', ';') has
    // three arguments. An even count means a name without its value.
    if (args.size() % 2 == 0)
        fail(at, "readmatrix takes the name of the file, then name-value pairs such as 'Delimiter', ';'",
             "mexhost:readmatrix:nameValue");
    // Tells a delimiter the caller asked for from the default in ReadOptions, since only the
    // former can clash with the decimal separator below.
    bool delimiter_given = false;
    // k stands on a name and k + 1 on its value, starting after the file name. When an option is
    // repeated, the last one holds.
    for (size_t k = 1; k + 1 < args.size(); k += 2) {
        std::string name, text;
        if (!option_text(args[k].get(), name))
            fail(places[k], "an option name of readmatrix must be text, such as 'Delimiter'", "mexhost:readmatrix:nameValue");
        const mxArray* v = args[k + 1].get();
        const size_t where = places[k + 1];
        if (same_name(name, "Delimiter")) {
            if (!option_text(v, text) || !delimiter_value(text, o.delimiter))
                fail(where, "'Delimiter' takes one character (not a digit, '\"' or a line end), '\\t', or one of "
                            "'comma', 'space', 'tab', 'semi', 'bar'",
                     "mexhost:readmatrix:badDelimiter");
            delimiter_given = true;
        } else if (same_name(name, "DecimalSeparator")) {
            // Zero stands for a value that is not text or not exactly one byte, so the next test
            // refuses it along with the characters that are not allowed. This `c` hides the call's
            // own `c` within the branch.
            const unsigned char c = option_text(v, text) && text.size() == 1 ? static_cast<unsigned char>(text[0]) : 0;
            if (c == 0 || c >= 0x80 || std::isalnum(c) || std::isspace(c) || c == '+' || c == '-' || c == '"')
                fail(where, "'DecimalSeparator' takes one character, such as ',' (not a letter, digit, sign, blank or '\"')",
                     "mexhost:readmatrix:badDecimalSeparator");
            o.decimal_separator = text[0];
        } else if (same_name(name, "NumHeaderLines")) {
            // A number, not a character ('1' is not one line but 49).
            const bool real = !mxIsCell(v) && !mxIsSparse(v) && !mxIsComplex(v) && is_arith_class(mxGetClassID(v)) &&
                              mxGetClassID(v) != mxCHAR_CLASS && count_of(v) == 1;
            // A value of the wrong kind becomes -1, so the range test below refuses it too. The
            // data is read only once `real` holds.
            const double d = real ? element_value(re_of(v), mxGetClassID(v), 0) : -1;
            // Written as !(d >= 0) because NaN fails every ordering test and d < 0 would let it
            // through. Infinity equals its own floor and so needs a test of its own.
            if (!(d >= 0) || std::isinf(d) || d != std::floor(d))
                fail(where, "'NumHeaderLines' takes a whole number from 0", "mexhost:readmatrix:badNumHeaderLines");
            // More lines than any file has skip them all.
            o.header_lines = d < 0x1p62 ? static_cast<long long>(d) : 1LL << 62;
        } else {
            fail(places[k], "'" + name + "' is not an option of readmatrix here: mexhost reads 'Delimiter', "
                            "'DecimalSeparator' and 'NumHeaderLines'",
                 "mexhost:readmatrix:unknownOption");
        }
    }
    // This waits until the loop is over because the two options may come in either order. A
    // delimiter and a decimal separator both given as ',' fail here.
    if (delimiter_given && o.delimiter == o.decimal_separator)
        fail(at, std::string("the delimiter and the decimal separator are both '") + o.delimiter + "'",
             "mexhost:readmatrix:badDelimiter");
    return o;
}

// writematrix(A, FILE, Name, Value, ...): 'Delimiter', 'FileType' ('text')
// and 'WriteMode' ('overwrite' or 'append'). A file is delimited text by
// its extension (.csv, .txt, .dat) or by 'FileType', 'text'.
void write_matrix(BuiltinCall& c)
{
    const std::vector<Value>& args = c.args;
    const std::vector<size_t>& places = c.places;
    const size_t at = c.at;
    // The array, the file name and whole pairs make an even count of at least two.
    if (args.size() < 2 || args.size() % 2 != 0)
        fail(at, "writematrix takes the array and the name of the file, then name-value pairs such as 'Delimiter', ';'",
             "mexhost:writematrix:nameValue");
    const mxArray* a = args[0].get();
    const mxClassID cls = mxGetClassID(a);
    // Logical arrays pass. For a refused array, sparse is named before complex, so one that is
    // both is called sparse, followed by its class.
    if (mxIsCell(a) || cls == mxCHAR_CLASS || !is_arith_class(cls) || mxIsComplex(a) || mxIsSparse(a))
        fail(places[0], std::string("writematrix writes real full numeric or logical arrays here, not ") +
                            (mxIsSparse(a) ? "sparse" : mxIsComplex(a) ? "complex" : "") +
                            (mxIsSparse(a) || mxIsComplex(a) ? " " : "") + standin::class_name(cls) + " ones",
             "mexhost:writematrix:badArray");
    std::string file;
    if (!option_text(args[1].get(), file) || file.empty())
        fail(places[1], "writematrix takes the file name as text", "mexhost:writematrix:badFileName");
    if (file.find('\0') != std::string::npos)
        fail(places[1], "writematrix was given a file name with a NUL character in it", "mexhost:writematrix:badFileName");
    WriteOptions o;
    bool text_type = false;
    // Pairs start after the array and the file name. All of them are checked before the file is
    // written, so a bad option leaves an existing file as it was.
    for (size_t k = 2; k + 1 < args.size(); k += 2) {
        std::string name, text;
        if (!option_text(args[k].get(), name))
            fail(places[k], "an option name of writematrix must be text, such as 'Delimiter'",
                 "mexhost:writematrix:nameValue");
        // The value is read as text once for all the options; each branch must test is_text before
        // using `text`.
        const bool is_text = option_text(args[k + 1].get(), text);
        const size_t where = places[k + 1];
        // delimiter_value decodes the value first, so 'semi' arrives as ';', and the result must
        // then be one of the five listed characters: 'N' passes the first test and fails the
        // second. strchr would also find the string's ending NUL, but delimiter_value has already
        // refused that.
        if (same_name(name, "Delimiter")) {
            // Only these: another character could be one of a number's
            // ('N' of NaN, 'e', '.'), and the file would not read back.
            if (!is_text || !delimiter_value(text, o.delimiter) || !std::strchr(", \t;|", o.delimiter))
                fail(where, "'Delimiter' takes ',', ' ', '\\t', ';', '|' or one of 'comma', 'space', 'tab', 'semi', 'bar'",
                     "mexhost:writematrix:badDelimiter");
        } else if (same_name(name, "FileType")) {
            if (!is_text || !same_name(text, "text"))
                fail(where, "'FileType' takes 'text' here: mexhost writes no spreadsheets", "mexhost:writematrix:badFileType");
            text_type = true;
        } else if (same_name(name, "WriteMode")) {
            if (!is_text || !(same_name(text, "overwrite") || same_name(text, "append")))
                fail(where, "'WriteMode' takes 'overwrite' or 'append'", "mexhost:writematrix:badWriteMode");
            // Set for both words, so a later 'overwrite' undoes an earlier 'append'.
            o.append = same_name(text, "append");
        } else {
            fail(places[k], "'" + name + "' is not an option of writematrix here: mexhost takes 'Delimiter', "
                            "'FileType' and 'WriteMode'",
                 "mexhost:writematrix:unknownOption");
        }
    }
    // Looking for separators as well as dots keeps a dot in a folder name from counting: for
    // "out.d/data" the last match is the slash and the extension is empty, while "a.b.csv" gives
    // ".csv".
    const size_t dot = file.find_last_of("./\\");
    const std::string extension = dot != std::string::npos && file[dot] == '.' ? file.substr(dot) : "";
    // Letter case does not matter, so ".CSV" is accepted. This comes after the loop because
    // 'FileType' can lift the restriction.
    if (!text_type && !same_name(extension, ".csv") && !same_name(extension, ".txt") && !same_name(extension, ".dat"))
        fail(places[1], "writematrix writes delimited text: name the file .csv, .txt or .dat, or pass 'FileType', 'text'" +
                            std::string(extension.empty() ? "" : " ('" + extension + "' is not one of them)"),
             "mexhost:writematrix:fileType");
    c.where = at;
    // A file error knows nothing of the place in the script, so it is raised again through fail
    // with that place, keeping its message and identifier.
    try {
        write_matrix_file(file, a, o);
    } catch (const DataFileError& x) {
        fail(at, x.message, x.identifier);
    }
}

}  // namespace

// Finds the table entry for a name, or gives null. The table is static, so the pointer stays valid
// after the call. The handlers capture nothing, and those that serve several names read c.name to
// see which one was used.
const Builtin* builtin(const std::string& name)
{
    // A constant takes no inputs.
    static constexpr auto constant = [](BuiltinCall& c) -> Value {
        if (!c.args.empty()) fail(c.at, c.name + " takes no inputs here");
        if (c.name == "pi") return double_scalar(3.141592653589793);
        if (c.name == "eps") return double_scalar(0x1p-52);
        // Both i and j come here, being the names of this handler not tested above.
        return imaginary_scalar(1.0);
    };
    // zeros, ones, NaN, Inf: sizes, then a class name.
    static constexpr auto filled = [](BuiltinCall& c) -> Value {
        const std::string& id = c.name;
        const bool is_nan = id == "NaN" || id == "nan";
        const bool is_inf = id == "Inf" || id == "inf";
        size_t m, n;
        mxClassID cls = mxDOUBLE_CLASS;
        dimensions(c.args, c.places, id, c.at, m, n, &cls);
        // Integer classes can hold neither NaN nor infinity; zeros and ones take whatever class
        // dimensions let through.
        if ((is_nan || is_inf) && !is_float_class(cls)) fail(c.at, id + " takes 'double' or 'single'");
        const double fill = id == "zeros" ? 0.0 : id == "ones" ? 1.0 : is_nan ? host_nan()
                                                                              : std::numeric_limits<double>::infinity();
        c.where = c.at;
        ArrayPtr a = new_array(cls, m, n, false);
        // zeros skips the loop and relies on the storage from new_array being zero already.
        if (fill != 0.0)
            for (size_t k = 0, count = m * n; k < count; ++k) write_double(re_of(a.get()), cls, k, fill);
        return Value(std::move(a));
    };
    static constexpr auto logical = [](BuiltinCall& c) -> Value {
        size_t m, n;
        // The null class pointer means that no class name may follow the sizes of true and false.
        dimensions(c.args, c.places, c.name, c.at, m, n, nullptr);
        c.where = c.at;
        ArrayPtr a = new_array(mxLOGICAL_CLASS, m, n, false);
        // Sets one byte per element, so it holds only for the logical class. false needs no fill,
        // and an empty array is skipped because it may have no storage to point to.
        if (c.name == "true" && m * n != 0) std::memset(re_of(a.get()), 1, m * n);
        return Value(std::move(a));
    };
    static constexpr auto cell = [](BuiltinCall& c) -> Value {
        // cell() is 0x0, unlike zeros(), which is 1x1; hence dimensions is called only when there
        // are arguments.
        size_t m = 0, n = 0;
        if (!c.args.empty()) dimensions(c.args, c.places, c.name, c.at, m, n, nullptr);
        c.where = c.at;
        return Value(ArrayPtr(standin::create_cell(m, n)));
    };
    static constexpr auto cast = [](BuiltinCall& c) -> Value {
        mxClassID cls = mxDOUBLE_CLASS;
        // The function's name is also the name of the target class, and the result is not tested,
        // so a name added to the table for this handler must be one that class_by_name knows.
        class_by_name(c.name, cls);
        if (c.args.size() != 1) fail(c.at, c.name + " takes one input");
        return c.ev.convert(std::move(c.args[0]), cls, c.at);
    };
    static constexpr auto complex = [](BuiltinCall& c) -> Value {
        return complex_value(c);
    };
    static constexpr auto sparse = [](BuiltinCall& c) -> Value {
        // Two inputs are always sizes here. An M by N array of zeros is built in full first and
        // then converted, so memory for M * N doubles is needed for a moment.
        if (c.args.size() == 2) {
            size_t m, n;
            dimensions(c.args, c.places, c.name, c.at, m, n, nullptr);
            ArrayPtr full = new_array(mxDOUBLE_CLASS, m, n, false);
            return Value(ArrayPtr(standin::create_sparse(full.get())));
        }
        if (c.args.size() != 1) fail(c.at, "sparse takes one input (or the sizes M, N)");
        const mxArray* v = c.args[0].get();
        // An array that is already sparse is handed on by moving it out of the arguments, with no
        // conversion.
        if (mxIsSparse(v)) return std::move(c.args[0]);
        if (mxGetClassID(v) != mxDOUBLE_CLASS && mxGetClassID(v) != mxLOGICAL_CLASS)
            fail(c.places[0], "sparse takes a double or logical array");
        return Value(ArrayPtr(standin::create_sparse(v)));
    };
    static constexpr auto numel = [](BuiltinCall& c) -> Value {
        if (c.args.size() != 1) fail(c.at, "numel takes one input");
        return double_scalar(static_cast<double>(count_of(c.args[0].get())));
    };
    static constexpr auto size = [](BuiltinCall& c) -> Value {
        if (c.args.empty() || c.args.size() > 2) fail(c.at, "size takes one or two inputs");
        const mxArray* v = c.args[0].get();
        if (c.args.size() == 2) {
            const size_t d = dimension(c.args[1].get(), c.places[1], "size");
            // dimension turns negative numbers into 0, so this one test refuses both size(x, 0)
            // and size(x, -1).
            if (d == 0) fail(c.places[1], "Dimension argument must be a positive integer scalar.");
            // Arrays have two dimensions here, so size(x, 3) and beyond give 1.
            return double_scalar(static_cast<double>(d == 1 ? rows_of(v) : d == 2 ? cols_of(v) : 1));
        }
        ArrayPtr a = new_array(mxDOUBLE_CLASS, 1, 2, false);
        mxGetPr(a.get())[0] = static_cast<double>(rows_of(v));
        mxGetPr(a.get())[1] = static_cast<double>(cols_of(v));
        return Value(std::move(a));
    };
    // [m, n, ...] = size(x): the rows, the columns, then 1 for each further
    // dimension asked for.
    static constexpr auto size_outputs = [](BuiltinCall& c) -> std::vector<ArrayPtr> {
        const mxArray* v = c.args[0].get();
        std::vector<ArrayPtr> out;
        // For a 2x3 array, three outputs are 2, 3 and 1. Each scalar is released from its Value by
        // take and handed over in order.
        for (size_t k = 0; k < c.nlhs; ++k) {
            const double d = k == 0 ? static_cast<double>(rows_of(v)) : k == 1 ? static_cast<double>(cols_of(v)) : 1.0;
            out.push_back(double_scalar(d).take());
        }
        return out;
    };
    static constexpr auto data_file = [](BuiltinCall& c) -> Value {
        // The name has to be checked first: file_name makes sure that there is an argument at all.
        // load then reads with the default options, as it accepts no others.
        const std::string file = file_name(c);
        const ReadOptions options = c.name == "load" ? ReadOptions() : read_options(c);
        try {
            return Value(c.name == "load" ? load_numeric_text(file) : read_matrix_file(file, options));
        } catch (const DataFileError& x) {
            // fail does not return, so the handler needs no value after the catch.
            fail(c.at, x.message, x.identifier);
        }
    };
    static constexpr auto write = [](BuiltinCall& c) -> Value {
        write_matrix(c);
        return Value();
    };
    static const Builtin TABLE[] = {
        {"pi", constant},       {"eps", constant},      {"i", constant},        {"j", constant},
        {"zeros", filled},      {"ones", filled},       {"NaN", filled},        {"nan", filled},
        {"Inf", filled},        {"inf", filled},        {"true", logical},      {"false", logical},
        {"cell", cell},         {"double", cast},       {"single", cast},       {"int8", cast},
        {"uint8", cast},        {"int16", cast},        {"uint16", cast},       {"int32", cast},
        {"uint32", cast},       {"int64", cast},        {"uint64", cast},       {"logical", cast},
        {"complex", complex},   {"sparse", sparse},     {"numel", numel},       {"size", size, true, size_outputs, 1},
        {"readmatrix", data_file}, {"load", data_file}, {"writematrix", write, false},
    };
    // The comparison is exact, letter case included, which is why NaN and nan, and Inf and inf,
    // each have an entry.
    for (const Builtin& b : TABLE)
        if (name == b.name) return &b;
    return nullptr;
}

// True for the constants too, since pi or i is found in the same table as the functions.
bool Evaluator::is_own_function(const std::string& name)
{
    return builtin(name) != nullptr;
}

}  // namespace mexhost
