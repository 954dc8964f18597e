#include "numtbx_msg.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace numtbx {
namespace lowdiscset {

NumInputsBitrevOrder::NumInputsBitrevOrder()
    : BaseMsgID("numtbx:lowdiscset:NumInputsBitrevOrder",
                "bitrevOrder takes one input, a full (not sparse) double array of bases, or two inputs: "
                "one base as a full double and a permutation table.")
{
}
NumInputsBitrevOrder::~NumInputsBitrevOrder() = default;

OnlyOneBasePerm::OnlyOneBasePerm()
    : BaseMsgID("numtbx:lowdiscset:OnlyOneBasePerm",
                "With a permutation table as input 2, input 1 of bitrevOrder must hold exactly one base.")
{
}
OnlyOneBasePerm::~OnlyOneBasePerm() = default;

NoPermDataForBase::NoPermDataForBase()
    : BaseMsgID("numtbx:lowdiscset:NoPermDataForBase",
                "The permutation table has no stored permutation for this base: for base b, cell "
                "ceil(log2(b)) of the table (cell 64 for base 0, none for base 1) must hold a real double "
                "array with at least b values below b.")
{
}
NoPermDataForBase::~NoPermDataForBase() = default;

BasesNotRealDouble::BasesNotRealDouble()
    : BaseMsgID("numtbx:lowdiscset:BasesNotRealDouble",
                "Input 1 of bitrevOrder must be a real full double array of bases, not of another class, "
                "sparse or complex.")
{
}
BasesNotRealDouble::~BasesNotRealDouble() = default;

namespace {

// Decimal digits of v at `out`; returns the end.
char* put_decimal(char* out, uint64_t v)
{
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) *out++ = digits[--n];
    return out;
}

char* put_text(char* out, const char* text)
{
    const size_t n = std::strlen(text);
    std::memcpy(out, text, n);
    return out + n;
}

// The base as given: a whole number below 2^64 in full, Inf, or any other
// in its shortest form (1e+300, 1024.5), never the saturated 2^64 - 1 or
// the truncated whole number that the count works with.
char* put_base(char* out, double base)
{
    if (std::isinf(base)) return put_text(out, "Inf");
    if (base < 0x1p64 && base == std::floor(base)) return put_decimal(out, static_cast<uint64_t>(base));
    char digits[32];
    const auto r = std::to_chars(digits, digits + sizeof digits - 1, base, std::chars_format::general);
    *r.ptr = '\0';
    return put_text(out, digits);
}

}  // namespace

// The text is written into the object's own buffer, which the base only
// points to; it is complete before the object is passed anywhere.
BaseTooLarge::BaseTooLarge(double base, size_t element)
    : BaseMsgID("numtbx:lowdiscset:BaseTooLarge", text_)
{
    char* p = text_;
    p = put_text(p, "Base ");
    p = put_base(p, base);
    p = put_text(p, " (element ");
    p = put_decimal(p, element);
    p = put_text(p, " of input 1) is too large: the permutation rows of bitrevOrder up to it would hold "
                    "more than 2^60 - 1 values in all, more than any host can hold.");
    *p = '\0';
}
BaseTooLarge::~BaseTooLarge() = default;

}  // namespace lowdiscset
}  // namespace numtbx
