#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/Exceptions.h"

// Every table index and every integer operation on outside values is checked:
// a bad index raises ERangeError, an overflow EIntOverflow.

[[noreturn]] void RaiseRangeError();
[[noreturn]] void RaiseIntOverflow();

/// Fixed-size array whose operator[] refuses indexes outside 0..N-1.
template <typename T, std::size_t N>
struct CheckedArray {
    T items[N]{};

    T& operator[](std::int64_t index) {
        if (index < 0 || index >= static_cast<std::int64_t>(N)) RaiseRangeError();
        return items[index];
    }
    const T& operator[](std::int64_t index) const {
        if (index < 0 || index >= static_cast<std::int64_t>(N)) RaiseRangeError();
        return items[index];
    }
    static constexpr std::size_t size() { return N; }
};

inline std::int32_t CheckedAdd(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_add_overflow(a, b, &r)) RaiseIntOverflow();
    return r;
}
inline std::int32_t CheckedSub(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_sub_overflow(a, b, &r)) RaiseIntOverflow();
    return r;
}
inline std::int32_t CheckedMul(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_mul_overflow(a, b, &r)) RaiseIntOverflow();
    return r;
}
/// A value stored into a byte must fit it.
inline std::uint8_t CheckedByte(std::int32_t v) {
    if (v < 0 || v > 255) RaiseRangeError();
    return static_cast<std::uint8_t>(v);
}
/// Round: the nearest whole number, halves to the even neighbour; it must fit 32 bits.
inline std::int32_t CheckedRound(long double v) {
    const long double r = std::rint(v);
    if (!(r >= INT32_MIN && r <= INT32_MAX)) RaiseRangeError();
    // r is whole already; lrint stores it without switching the FPU to truncation.
    return static_cast<std::int32_t>(std::lrint(r));
}
/// Trunc: the whole part, toward zero; it must fit 64 bits.
inline std::int64_t CheckedTrunc(long double v) {
    const long double r = std::trunc(v);
    if (!(r >= -0x1p63L && r < 0x1p63L)) RaiseRangeError();
    return std::llrint(r);
}
/// A 64-bit value stored into a 32-bit integer must fit it.
inline std::int32_t CheckedInt32(std::int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX) RaiseRangeError();
    return static_cast<std::int32_t>(v);
}
