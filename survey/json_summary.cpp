// The JSON summary of a batch run, a census or a merge (--json): the kind,
// the counts, the exact total, the extremes, where the squares came from,
// and the files written.
#include "runtime/console/json_summary.h"
#include "survey/tarnquist.h"

namespace survey {

std::string Tarnquist::SummaryJson(std::string_view mode, int status) const {
  const HistogramData h = RunHistogram();
  static constexpr const char* kModes[] = {"random", "distinct", "consecutive"};
  std::vector<std::string> magic;
  for (const auto& [bit, name] : {std::pair{1, "rows"}, {2, "columns"}, {4, "diagonals"}})
    if (Square.MagicLines & bit) magic.emplace_back(name);
  rt::JsonObject summary;
  summary.Add("program", "tarnquist")
      .Add("mode", mode)
      .Add("kind", h.KindText())
      .Add("order", Square.Order)
      .Add("numbers", kModes[std::clamp(Square.NumberMode, 0, 2)])
      .Add("from", int64_t{Square.LowNumber})
      .Add("to", int64_t{Square.HighNumber})
      .AddJson("magic", rt::JsonStrings(magic))
      .Add("lake", (Square.LakeFlag & 1) != 0);
  if (!Run.Census.empty()) summary.Add("census", Run.Census).Add("classes", Run.CensusClasses);
  summary.Add("squares", Run.SquaresDone)
      .Add("total", Run.TotalRetention.Text())
      .Add("average", RoundedAverage())
      .Add("minimum", Run.MinRetention)
      .Add("maximum", Run.MaxRetention);
  // Seeds as strings: a JSON reader's double does not hold every 64-bit one.
  std::vector<formats::SquareRange> ranges = Run.Pieces;
  if (Run.RangeKnown && Run.SquaresDone > 0)
    ranges = {{Run.Seed, Run.FirstSquare, Run.FirstSquare + Run.SquaresDone - 1}};
  if (Run.RangeKnown) summary.Add("seed", std::to_string(Run.Seed));
  std::vector<std::string> pieces;
  for (const formats::SquareRange& r : ranges)
    pieces.push_back(rt::JsonObject()
                         .Add("seed", std::to_string(r.Seed))
                         .Add("first", r.First)
                         .Add("last", r.Last)
                         .Text());
  summary.AddJson("ranges", rt::JsonArray(pieces));
  const std::vector<std::string>& files = Run.FilesWritten;
  summary.AddJson("files", rt::JsonStrings(files)).Add("status", status);
  return summary.Text();
}

}  // namespace survey
