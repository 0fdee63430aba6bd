#pragma once

#include <QtGlobal>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Passing over the bytes of a text that need no look, sixteen at a time: the tests on them compile
// to a few SIMD instructions (the vector type is GCC's and Clang's), and the bytes that need a look
// are found without a second pass. The tests are lambdas, so that each scan is compiled with its own.
namespace ByteScan {

using Sixteen = unsigned char __attribute__((vector_size(16)));

inline Sixteen load(const char* bytes)
{
    Sixteen sixteen;
    std::memcpy(&sixteen, bytes, 16);
    return sixteen;
}

// The bytes of `flags`, a comparison of sixteen bytes, as bits: bit i is set when byte i is.
template <typename Flags> unsigned mask(Flags flags)
{
    static_assert(sizeof(Flags) == 16);
#if defined(__SSE2__)
    __m128i bytes;
    std::memcpy(&bytes, &flags, 16);
    return unsigned(_mm_movemask_epi8(bytes));
#else
    unsigned char bytes[16];
    std::memcpy(bytes, &flags, 16);
    unsigned bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= unsigned(bytes[i] != 0) << i;
    return bits;
#endif
}

// The index of the first byte of `flags` that is set, or 16 when none is.
template <typename Flags> int firstSet(Flags flags)
{
    const unsigned bits = mask(flags);
    return bits == 0 ? 16 : std::countr_zero(bits);
}

// The index of the first byte from `from` on for which `flags(sixteen bytes)` sets a byte, or the
// index where fewer than sixteen bytes are left, whichever comes first.
template <typename Flags> qsizetype skipUnflagged(const char* text, qsizetype from, qsizetype size, Flags flags)
{
    qsizetype i = from;
    while (i + 16 <= size) {
        const int first = firstSet(flags(load(text + i)));
        i += first;
        if (first < 16)
            break;
    }
    return i;
}

// The index of the first byte from `from` on for which `flags(sixteen bytes)` sets a byte, or `size`
// when there is none. The last bytes are looked at in a block of sixteen filled up with copies of
// its first byte: a flag on those copies can only repeat that byte's own, which comes first.
template <typename Flags> qsizetype findFlagged(const char* text, qsizetype from, qsizetype size, Flags flags)
{
    const qsizetype i = skipUnflagged(text, from, size, flags);
    if (i == size)
        return size;
    const qsizetype left = size - i;
    if (left >= 16)
        return i;
    char last[16];
    std::memset(last, text[i], 16);
    std::memcpy(last, text + i, size_t(left));
    const int first = firstSet(flags(load(last)));
    return first < left ? i + first : size;
}

} // namespace ByteScan
