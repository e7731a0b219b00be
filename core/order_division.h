#pragma once
// Division by the order without a divide instruction: q div n as a
// multiply-high with the reciprocal floor(2^64 / n) + 1, exact for every q
// below 2^32 (the error stays below q / 2^64 < 1 / n).
#include <cstdint>

namespace core {

__extension__ typedef unsigned __int128 WideProduct;

inline uint64_t OrderReciprocal(uint32_t n) { return n > 1 ? UINT64_MAX / n + 1 : 0; }

// n = 1 has reciprocal 0 and gives 0; q div 1 is never needed (q < n * n = 1).
inline uint32_t DivideByOrder(uint32_t q, uint64_t reciprocal) {
  return static_cast<uint32_t>((static_cast<WideProduct>(q) * reciprocal) >> 64);
}

inline uint32_t ModuloOrder(uint32_t q, uint32_t n, uint64_t reciprocal) {
  return q - DivideByOrder(q, reciprocal) * n;
}

}  // namespace core
