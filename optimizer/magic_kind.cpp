#include "optimizer/magic_kind.h"

#include <vector>

namespace optimizer {

std::string_view KindName(MagicKind kind) {
  return kind == MagicKind::Magic ? "magic" : kind == MagicKind::Semi ? "semi" : "associative";
}

std::string_view KindWords(MagicKind kind) { return kind == MagicKind::Semi ? "semi-magic" : KindName(kind); }

bool IsPermutation(const int32_t* cells, int32_t order) {
  const int32_t cellCount = order * order;
  std::vector<bool> seen(static_cast<size_t>(cellCount) + 1, false);
  for (int32_t p = 1; p <= cellCount; ++p) {
    const int32_t v = cells[p];
    if (v < 1 || v > cellCount || seen[static_cast<size_t>(v)]) return false;
    seen[static_cast<size_t>(v)] = true;
  }
  return true;
}

bool IsExactlyMagic(const int32_t* cells, int32_t order, MagicKind kind) {
  const int32_t n = order;
  if (!IsPermutation(cells, n)) return false;
  const int64_t sum = MagicSumOf(n);
  int64_t main = 0, anti = 0;
  for (int32_t i = 1; i <= n; ++i) {
    int64_t row = 0, column = 0;
    for (int32_t j = 1; j <= n; ++j) {
      row += cells[(i - 1) * n + j];
      column += cells[(j - 1) * n + i];
    }
    if (row != sum || column != sum) return false;
    main += cells[(i - 1) * n + i];
    anti += cells[(i - 1) * n + (n + 1 - i)];
  }
  if (kind == MagicKind::Semi) return true;
  if (main != sum || anti != sum) return false;
  if (kind == MagicKind::Associative)
    for (int32_t p = 1; p <= n * n; ++p)
      if (cells[p] + cells[PartnerCell(p, n * n)] != n * n + 1) return false;
  return true;
}

}  // namespace optimizer
