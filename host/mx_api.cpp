// libmx of the stand-in host: the C interface the plug-ins call, each
// function a check of its arguments and a call into the arrays.
#include <algorithm>
#include <cstdint>
#include <string>

#include "mx_internal.h"
#include "resource_core/BaseMsgID.h"

using standin::detail::checked;

namespace {

// Clamps a negative size to 0, because a plain cast of -1 would give the largest size_t. So
// mxCreateDoubleMatrix_700(-1, 3, mxREAL) makes a 0-by-3 array.
size_t dimension(int d)
{
    return d < 0 ? 0 : static_cast<size_t>(d);
}

// Finds the address of cell i for both the getter and the setter. The index is zero-based and
// linear: a 2-by-3 cell array accepts 0 to 5. The slot itself may hold null, which stands for an
// empty cell.
mxArray** cell_slot(const mxArray* c, size_t i, const char* operation)
{
    // Has to come first, since the next lines read the header of c.
    checked(c, operation);
    if (c->cls != mxCELL_CLASS) standin::host_fault("mexhost:notCell", std::string(operation) + " was given an array that is not a cell array");
    if (i >= c->m * c->n) standin::host_fault("mexhost:cellIndex", std::string(operation) + " was given a cell index past the end");
    return standin::detail::cells_of(c) + i;
}

}  // namespace

extern "C" {

bool mxIsEmpty(const mxArray* a)
{
    return checked(a, "mxIsEmpty")->m * a->n == 0;
}

double* mxGetPr(const mxArray* a)
{
    checked(a, "mxGetPr");
    // The elements of a cell array are mxArray pointers, so they are not handed out as doubles.
    // Other classes are cast without a check, and an empty full array gives null.
    return a->cls == mxCELL_CLASS ? nullptr : static_cast<double*>(a->re);
}

double* mxGetPi(const mxArray* a)
{
    checked(a, "mxGetPi");
    return a->cls == mxCELL_CLASS ? nullptr : static_cast<double*>(a->im);
}

void* mxGetData(const mxArray* a)
{
    return checked(a, "mxGetData")->re;
}

size_t mxGetNumberOfElements(const mxArray* a)
{
    // For a sparse array this counts the zeros too; it is not nzmax.
    return checked(a, "mxGetNumberOfElements")->m * a->n;
}

size_t mxGetM(const mxArray* a)
{
    return checked(a, "mxGetM")->m;
}

size_t mxGetN(const mxArray* a)
{
    return checked(a, "mxGetN")->n;
}

int mxGetNumberOfDimensions_700(const mxArray* a)
{
    checked(a, "mxGetNumberOfDimensions");
    return 2;
}

size_t mxGetNumberOfDimensions_730(const mxArray* a)
{
    checked(a, "mxGetNumberOfDimensions");
    return 2;
}

mxClassID mxGetClassID(const mxArray* a)
{
    return checked(a, "mxGetClassID")->cls;
}

bool mxIsDouble(const mxArray* a)
{
    return checked(a, "mxIsDouble")->cls == mxDOUBLE_CLASS;
}

bool mxIsComplex(const mxArray* a)
{
    // Complexity is the presence of imaginary storage, so an empty array created as complex reads
    // as real.
    return checked(a, "mxIsComplex")->im != nullptr;
}

bool mxIsSparse(const mxArray* a)
{
    return checked(a, "mxIsSparse")->sparse;
}

bool mxIsCell(const mxArray* a)
{
    return checked(a, "mxIsCell")->cls == mxCELL_CLASS;
}

bool mxIsChar(const mxArray* a)
{
    return checked(a, "mxIsChar")->cls == mxCHAR_CLASS;
}

void mxDestroyArray(mxArray* a)
{
    if (!a) return;
    // standin::destroy passes over a dead array in silence; this check is what reports a second
    // destroy to the plug-in.
    checked(a, "mxDestroyArray");
    if (standin::detail::foreign_to_call(a))
        standin::host_fault("mexhost:destroyForeign", "mxDestroyArray was given an array that the call did not create");
    standin::destroy(a);
}

mxArray* mxCreateDoubleMatrix_730(size_t m, size_t n, mxComplexity flag)
{
    return standin::create_numeric(mxDOUBLE_CLASS, m, n, flag == mxCOMPLEX);
}

mxArray* mxCreateDoubleMatrix_700(int m, int n, mxComplexity flag)
{
    return mxCreateDoubleMatrix_730(dimension(m), dimension(n), flag);
}

mxArray* mxCreateCellMatrix_730(size_t m, size_t n)
{
    return standin::create_cell(m, n);
}

mxArray* mxCreateCellMatrix_700(int m, int n)
{
    return mxCreateCellMatrix_730(dimension(m), dimension(n));
}

void mxSetCell_730(mxArray* c, size_t i, mxArray* value)
{
    // All checks come before the store, so a refused call leaves the cell as it was. The array
    // that the slot held before is not freed here.
    mxArray** slot = cell_slot(c, i, "mxSetCell");
    if (value) checked(value, "mxSetCell");
    // Storing into an input would leave the caller's array holding one the
    // host frees when the call ends.
    if (standin::detail::foreign_to_call(c))
        standin::host_fault("mexhost:foreignCell", "mxSetCell was given a cell array that the call did not create");
    // A cell that held an input would free it with the cell.
    if (value && standin::detail::foreign_to_call(value))
        standin::host_fault("mexhost:foreignCell", "mxSetCell was given an array that the call did not create");
    *slot = value;
}

void mxSetCell_700(mxArray* c, int i, mxArray* value)
{
    // Tested before the cast, which would turn -1 into a huge index and report it as past the end.
    if (i < 0) standin::host_fault("mexhost:cellIndex", "mxSetCell was given a negative cell index");
    mxSetCell_730(c, static_cast<size_t>(i), value);
}

mxArray* mxGetCell_730(const mxArray* c, size_t i)
{
    // Hands out the stored pointer, not a copy; null means nothing was put in the cell.
    return *cell_slot(c, i, "mxGetCell");
}

mxArray* mxGetCell_700(const mxArray* c, int i)
{
    if (i < 0) standin::host_fault("mexhost:cellIndex", "mxGetCell was given a negative cell index");
    return mxGetCell_730(c, static_cast<size_t>(i));
}

// Returns 0 only when the whole text fitted. For the five characters of "hello", a buflen of 6
// keeps all and returns 0, while a buflen of 4 writes "hel" with its terminator and returns 1.
int mxGetString_730(const mxArray* a, char* buf, size_t buflen)
{
    checked(a, "mxGetString");
    if (!buf || buflen == 0) return 1;
    // Set before the class check, so that the caller has a valid empty string even when the array
    // is not char.
    buf[0] = '\0';
    if (a->cls != mxCHAR_CLASS) return 1;
    const size_t count = a->m * a->n;
    const size_t kept = std::min(count, buflen - 1);
    const auto* chars = static_cast<const uint16_t*>(a->re);
    // A character past one byte has no single-byte form here.
    for (size_t i = 0; i < kept; ++i) buf[i] = chars[i] <= 0xFF ? static_cast<char>(chars[i]) : '?';
    buf[kept] = '\0';
    return kept == count ? 0 : 1;
}

int mxGetString_700(const mxArray* a, char* buf, int buflen)
{
    return mxGetString_730(a, buf, dimension(buflen));
}

}  // extern "C"

void mxErrMsgId(const resource_core::BaseMsgID& id)
{
    // The exception owns its two strings, so id may be destroyed while the stack unwinds. The
    // false marks this as the plug-in's own error, where host_fault passes true.
    throw standin::ErrorExit(id.message(), id.identifier(), false);
}

