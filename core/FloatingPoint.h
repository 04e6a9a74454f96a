// Double rounding on 32-bit x86: the compiler does our arithmetic in SSE2,
// but the prebuilt C++ library still parses and formats on the x87 unit,
// whose default 64-bit mantissa can round a decimal text differently. Every
// 32-bit program of ours sets the x87 precision control to 53 bits first
// thing, as the classic Windows C runtime does. Elsewhere this does nothing.
#pragma once

namespace quorvel {

inline void UseDoublePrecisionArithmetic() {
#if (defined(__i386__) || defined(_M_IX86)) && (defined(__GNUC__) || defined(__clang__))
    unsigned short control = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(control));
    control = static_cast<unsigned short>((control & ~0x0300u) | 0x0200u);  // PC = 53 bits
    __asm__ __volatile__("fldcw %0" : : "m"(control));
#endif
}

}  // namespace quorvel
