#include "retention/census_engine.h"

namespace retention {
namespace {

bool UsesLinePartitions(CensusKind kind, int order) {
  return kind == CensusKind::Magic && order >= 4 && order <= LinePartitionCensus::kMaxOrder;
}

// Free cells fixed per piece: enough pieces to share among the workers.
int PieceDepth(int order) { return order <= 3 ? 1 : 2; }

}  // namespace

bool CensusRuns(CensusKind kind, int order) {
  if (!CensusKindExists(kind, order)) return false;
  return order <= 4 || (order == 5 && kind != CensusKind::Semi);
}

double EstimateCensusSquares(CensusKind kind, int order) {
  constexpr int kPaths = 20000;
  constexpr uint64_t kSeed = 1;
  SquareCensus census(kind, order, 0);
  return 8.0 * census.EstimateClasses(kPaths, kSeed);
}

CensusEngine::CensusEngine(CensusKind kind, int order)
    : method_(UsesLinePartitions(kind, order)
                  ? decltype(method_)(std::in_place_type<LinePartitionCensus>, order)
                  : decltype(method_)(std::in_place_type<SquareCensus>, kind, order,
                                      PieceDepth(order))) {}

}  // namespace retention
