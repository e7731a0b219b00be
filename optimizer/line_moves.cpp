#include "optimizer/line_moves.h"

#include <algorithm>
#include <utility>

namespace optimizer {

void DrawLineMove(int32_t n, MagicKind kind, rng::RandomSource& random, int32_t* rowOf, int32_t* colOf) {
  for (int32_t k = 1; k <= n; ++k) rowOf[k] = colOf[k] = k;
  if (kind == MagicKind::Semi) {
    const int32_t i = 1 + static_cast<int32_t>(random.Below(static_cast<uint32_t>(n)));
    int32_t j = 1 + static_cast<int32_t>(random.Below(static_cast<uint32_t>(n - 1)));
    if (j >= i) ++j;
    int32_t* order = random.Below(2) == 0 ? rowOf : colOf;
    std::swap(order[i], order[j]);
    return;
  }
  // The same exchange of rows and columns keeps the main diagonal; doing it
  // also to the mirrors m(k) = n + 1 - k keeps the other one. i lies in the
  // upper half, j is neither i nor the middle line; with j the mirror of i
  // the two lines just change places.
  const int32_t i = 1 + static_cast<int32_t>(random.Below(static_cast<uint32_t>(n / 2)));
  int32_t j = 0;
  do {
    j = 1 + static_cast<int32_t>(random.Below(static_cast<uint32_t>(n)));
  } while (j == i || 2 * j == n + 1);
  std::swap(rowOf[i], rowOf[j]);
  if (j != n + 1 - i) std::swap(rowOf[n + 1 - i], rowOf[n + 1 - j]);
  std::copy_n(rowOf, n + 1, colOf);
}

void ApplyLineMove(int32_t n, const int32_t* rowOf, const int32_t* colOf, const int32_t* from,
                   int32_t* to) {
  for (int32_t r = 1; r <= n; ++r) {
    const int32_t* source = from + (rowOf[r] - 1) * n;
    int32_t* target = to + (r - 1) * n;
    for (int32_t c = 1; c <= n; ++c) target[c] = source[colOf[c]];
  }
}

}  // namespace optimizer
