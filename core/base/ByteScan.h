#pragma once

#include <QtGlobal>
#include <algorithm>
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
// The same bytes taken as signed, for `(SignedSixteen)sixteen < 0x20`: the control characters and
// every byte from 0x80 on, in one comparison.
using SignedSixteen = signed char __attribute__((vector_size(16)));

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

// After thirty-two bytes without a flag, more are likely to follow: moves `i` on by sixty-four bytes
// at a time, with one test for them, while none of them is flagged.
template <typename Flags> void skipUnflaggedRun(const char* text, qsizetype& i, qsizetype size, Flags flags)
{
    while (i + 64 <= size && mask(flags(load(text + i)) | flags(load(text + i + 16)) | flags(load(text + i + 32)) |
                                  flags(load(text + i + 48))) == 0)
        i += 64;
}

// The index of the first byte from `from` on for which `flags(sixteen bytes)` sets a byte, or the
// index where fewer than sixteen bytes are left, whichever comes first.
template <typename Flags> qsizetype skipUnflagged(const char* text, qsizetype from, qsizetype size, Flags flags)
{
    qsizetype i = from;
    for (int clean = 0; i + 16 <= size; ++clean) {
        const int first = firstSet(flags(load(text + i)));
        if (first < 16)
            return i + first;
        i += 16;
        if (clean == 1)
            skipUnflaggedRun(text, i, size, flags);
    }
    return i;
}

// The bytes of `flags` for the sixty-four bytes from `text`, as bits: bit i for byte i.
// Inlined, so that the tests are compiled into the loop that calls it, with their constants at hand.
template <typename Flags> [[gnu::always_inline]] inline quint64 mask64(const char* text, Flags flags)
{
    return quint64(mask(flags(load(text)))) | quint64(mask(flags(load(text + 16)))) << 16 |
           quint64(mask(flags(load(text + 32)))) << 32 | quint64(mask(flags(load(text + 48)))) << 48;
}

// Calls `look(i)` for every byte i from `from` to `size` that `flags` sets, in order: for passes
// over a whole text. `look` returns the index to go on from, past i (the bytes of what it took are
// passed over), or -1 to stop. Returns the index at which `look` stopped, or `size`. The bytes are
// tested sixty-four at a time; the last ones in a copy, whose padding is not looked at.
template <typename Flags, typename Look>
qsizetype forEachFlagged(const char* text, qsizetype from, qsizetype size, Flags flags, Look look)
{
    qsizetype i = from;
    while (i < size) {
        const qsizetype left = size - i;
        quint64 bits = 0;
        if (left >= 64) {
            bits = mask64(text + i, flags);
        } else {
            char last[64] = {};
            std::memcpy(last, text + i, size_t(left));
            bits = mask64(last, flags) & ((quint64(1) << left) - 1);
        }
        qsizetype next = i + std::min<qsizetype>(left, 64);
        while (bits != 0) {
            const qsizetype at = i + std::countr_zero(bits);
            const qsizetype after = look(at);
            if (after < 0)
                return at;
            if (after >= next) {
                next = after;
                break;
            }
            bits &= ~quint64(0) << (after - i);
        }
        i = next;
    }
    return size;
}

} // namespace ByteScan
