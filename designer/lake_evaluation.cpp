// EvaluateLines: regions, ranking, levels and water of the designed square.
//
// For the lines a1 > a2 > ... of one corner, the lake loses the triangle cut
// off by a1 (a1(a1 + 1) / 2 interior cells) and gains its a1 line cells as
// border in place of 2 * a1 edge cells. The pond between consecutive lines
// a > b (b = 0 after the shortest) has border 2(a - 1) - b and area
// (a + b)(a - b - 1) / 2. Ranking by area / border decides which region's
// border takes the greatest numbers: the region in place k holds water up to
// n^2 + 1 less the borders of places 0..k. The water cells hold 1..TotalArea,
// which gives TotalWater in closed form.
//
// Cost: proportional to the number of regions (at most 29); the ranking is an
// insertion sort on the fixed arrays, stable, so equal ratios keep their order
// of discovery. Sums run in 64 bits so that crossing lines, which give
// negative areas, cannot overflow.
#include "designer/lake_design.h"

namespace designer {

void LakeDesign::EvaluateLines() {
  const int32_t n = Order;
  int32_t lakeBorder = 4 * (n - 2);
  int32_t lakeArea = (n - 2) * (n - 2);
  int32_t totalBorder = 0;
  int32_t totalArea = 0;
  int32_t ponds = 0;
  RankedRegion[0] = 0;

  for (int corner = 1; corner <= kCornerCount; ++corner) {
    const int32_t* line = CornerLines[corner];
    const int32_t a1 = line[1];
    lakeArea -= a1 * (a1 + 1) / 2;
    lakeBorder -= a1;
    for (int j = 1; j <= kMaxLines && line[j] >= 2; ++j) {
      const int32_t a = line[j];
      const int32_t b = line[j + 1];
      const int p = ++ponds;
      const int32_t border = 2 * (a - 1) - b;
      const int32_t area = (a + b) * (a - b - 1) / 2;
      RegionBorder[p] = border;
      RegionArea[p] = area;
      RegionRatio[p] = static_cast<double>(area) / border;
      RankedRegion[p] = p;
      totalBorder += border;
      totalArea += area;
    }
  }

  RegionBorder[0] = lakeBorder;
  RegionArea[0] = lakeArea;
  RegionRatio[0] = static_cast<double>(lakeArea) / lakeBorder;
  totalArea += lakeArea;
  totalBorder += lakeBorder;
  PondCount = ponds;
  TotalBorder = totalBorder;
  TotalArea = totalArea;

  // Descending by ratio; equal ratios keep their order of discovery.
  for (int k = 1; k <= ponds; ++k) {
    const double ratio = RegionRatio[k];
    const int32_t region = RankedRegion[k];
    int i = k;
    for (; i > 0 && RegionRatio[i - 1] < ratio; --i) {
      RegionRatio[i] = RegionRatio[i - 1];
      RankedRegion[i] = RankedRegion[i - 1];
    }
    RegionRatio[i] = ratio;
    RankedRegion[i] = region;
  }

  int64_t level = static_cast<int64_t>(n) * n + 1;
  int64_t sum = 0;
  for (int k = 0; k <= ponds; ++k) {
    const int t = RankedRegion[k];
    level -= RegionBorder[t];
    const int64_t water = level * RegionArea[t];
    RegionWater[t] = static_cast<int32_t>(water);
    sum += water;
  }
  TotalWater = static_cast<int32_t>(sum - static_cast<int64_t>(totalArea) * (totalArea + 1) / 2);
  LakeWater = static_cast<int32_t>(RegionWater[0] -
                                   static_cast<int64_t>(lakeArea) * (lakeArea + 1) / 2);
}

}  // namespace designer
