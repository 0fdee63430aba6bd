#pragma once

#include <QtEndian>
#include <bit>
#include <cstring>

// Passing over the bytes of a text that need no look, sixteen at a time: the tests on them compile
// to a few SIMD instructions (the vector type is GCC's and Clang's), and the first byte that needs
// a look is found without a second pass.
namespace ByteScan {

using Sixteen = unsigned char __attribute__((vector_size(16)));

inline Sixteen load(const char* bytes)
{
    Sixteen sixteen;
    std::memcpy(&sixteen, bytes, 16);
    return sixteen;
}

// The index of the first byte of `flags`, a comparison of sixteen bytes, that is not zero, or 16
// when all are zero.
template <typename Flags> int firstSet(Flags flags)
{
    static_assert(sizeof(Flags) == 16);
    unsigned char bytes[16];
    std::memcpy(bytes, &flags, 16);
    for (int half = 0; half < 2; ++half) {
        const quint64 word = qFromLittleEndian<quint64>(bytes + 8 * half);
        if (word != 0)
            return 8 * half + std::countr_zero(word) / 8;
    }
    return 16;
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

} // namespace ByteScan
