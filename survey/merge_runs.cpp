// tarnquist --merge: the result files of runs of one kind (parts of one run,
// or runs of different seeds) made into one pair, as one run of all their
// squares would have written them. Counts, totals and classes are added; of
// equal extremes the one of the earliest square is kept, as in a single run,
// so a run split into ranges and merged gives its one-piece files exactly.
#include <algorithm>

#include "survey/run_part.h"
#include "survey/tarnquist.h"

namespace survey {
namespace {

constexpr std::string_view kDataSuffix = " data.csv";
constexpr std::string_view kSquaresSuffix = " squares.csv";
constexpr std::string_view kPictureSuffix = " histogram.png";

// "a data.csv" and "a data (2).csv" (a name that took a clash number) are
// files of the kind `suffix` (" data.csv"); so for squares files and pictures.
bool IsResultFile(const std::string& path, std::string_view suffix) {
  if (path.ends_with(suffix)) return true;
  const std::string_view extension = suffix.substr(suffix.rfind('.'));
  if (!path.ends_with(extension)) return false;
  const std::string_view stem(path.data(), path.size() - extension.size());
  const std::string_view clash = ClashSuffix(stem);
  return !clash.empty() && stem.substr(0, stem.size() - clash.size())
                               .ends_with(suffix.substr(0, suffix.size() - extension.size()));
}

// The file of the other kind of the same run: "a squares (2).csv" -> "a data (2).csv".
std::string Partner(const std::string& path, std::string_view suffix, std::string_view other) {
  const std::string_view stem(path.data(), path.size() - 4);
  const std::string_view clash = ClashSuffix(stem);
  const std::string_view kind = suffix.substr(0, suffix.size() - 4);
  return std::string(stem.substr(0, stem.size() - clash.size() - kind.size())) +
         std::string(other.substr(0, other.size() - 4)) + std::string(clash) + ".csv";
}

// Parts in the order of their first squares (by seed, then square number);
// parts that do not name their squares after them, in the order given.
void OrderParts(std::vector<RunPart>& parts) {
  std::stable_sort(parts.begin(), parts.end(), [](const RunPart& a, const RunPart& b) {
    if (a.Pieces.empty() || b.Pieces.empty()) return !a.Pieces.empty() && b.Pieces.empty();
    const formats::SquareRange &x = a.Pieces.front(), &y = b.Pieces.front();
    return x.Seed != y.Seed ? x.Seed < y.Seed : x.First < y.First;
  });
}

// A range of squares and the file it came from.
struct NamedRange {
  formats::SquareRange Range;
  const std::string* File;
};

// Every part's ranges, by seed and first square.
std::vector<NamedRange> AllRanges(const std::vector<RunPart>& parts) {
  std::vector<NamedRange> ranges;
  for (const RunPart& part : parts)
    for (const formats::SquareRange& range : part.Pieces) ranges.push_back({range, &part.DataFile});
  std::sort(ranges.begin(), ranges.end(), [](const NamedRange& a, const NamedRange& b) {
    return a.Range.Seed != b.Range.Seed ? a.Range.Seed < b.Range.Seed : a.Range.First < b.Range.First;
  });
  return ranges;
}

// The ranges with neighbours of one seed joined.
std::vector<formats::SquareRange> JoinedRanges(const std::vector<NamedRange>& ranges) {
  std::vector<formats::SquareRange> joined;
  for (const NamedRange& r : ranges) {
    if (!joined.empty() && joined.back().Seed == r.Range.Seed && joined.back().Last + 1 == r.Range.First)
      joined.back().Last = r.Range.Last;
    else
      joined.push_back(r.Range);
  }
  return joined;
}

std::string RangeText(const formats::SquareRange& r) {
  return "squares " + rt::IntText(r.First) + ".." + rt::IntText(r.Last) + " of seed " + std::to_string(r.Seed);
}

}  // namespace

int Tarnquist::MergeRuns(const std::string& outFolder, const std::vector<std::string>& files,
                         rt::ConsoleRuntime& console) {
  // Data files, each with its squares file when that is given too.
  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<std::string> squaresFiles;
  for (const std::string& file : files) {
    // A run's picture (a folder given as "part/*") is drawn anew for the merge.
    if (IsResultFile(file, kPictureSuffix)) continue;
    if (IsResultFile(file, kDataSuffix)) {
      pairs.emplace_back(file, std::string());
    } else if (IsResultFile(file, kSquaresSuffix)) {
      squaresFiles.push_back(file);
    } else {
      console.Complain(file + " is neither a data file (\"..." + std::string(kDataSuffix) +
                       "\") nor a squares file (\"..." + std::string(kSquaresSuffix) + "\")");
      return rt::kStatusRefused;
    }
  }
  for (const std::string& squares : squaresFiles) {
    const std::string data = Partner(squares, kSquaresSuffix, kDataSuffix);
    const auto pair = std::find_if(pairs.begin(), pairs.end(),
                                   [&](const auto& p) { return p.first == data; });
    if (pair == pairs.end()) {
      console.Complain(squares + " comes without its data file " + data);
      return rt::kStatusRefused;
    }
    pair->second = squares;
  }
  if (pairs.empty()) {
    console.Complain("no data files to merge");
    return rt::kStatusRefused;
  }
  if (!squaresFiles.empty() && squaresFiles.size() != pairs.size()) {
    const auto without = std::find_if(pairs.begin(), pairs.end(),
                                      [](const auto& p) { return p.second.empty(); });
    console.Complain(without->first + " comes without its squares file: give the squares files "
                     "of every run or of none");
    return rt::kStatusRefused;
  }

  std::vector<RunPart> parts;
  for (const auto& [data, squares] : pairs) {
    std::string error;
    std::optional<RunPart> part = ReadRunPart(data, squares, error);
    if (!part) {
      console.Complain(error);
      return rt::kStatusRefused;
    }
    if (!parts.empty() && !part->SameKind(parts.front())) {
      console.Complain("runs of different kinds cannot be merged: " + parts.front().DataFile +
                       " is " + parts.front().KindText() + ", " + part->DataFile + " is " +
                       part->KindText());
      return rt::kStatusRefused;
    }
    parts.push_back(std::move(*part));
  }
  OrderParts(parts);
  // No square may come twice, however deeply the files were merged before.
  const std::vector<NamedRange> ranges = AllRanges(parts);
  for (size_t i = 1; i < ranges.size(); ++i) {
    const NamedRange &a = ranges[i - 1], &b = ranges[i];
    if (a.Range.Seed == b.Range.Seed && b.Range.First <= a.Range.Last) {
      console.Complain("squares " + rt::IntText(b.Range.First) + ".." +
                       rt::IntText(std::min(a.Range.Last, b.Range.Last)) + " of seed " +
                       std::to_string(a.Range.Seed) + " are in both " + *a.File + " and " + *b.File);
      return rt::kStatusRefused;
    }
  }
  int64_t squares = 0;
  for (const RunPart& part : parts)
    if (__builtin_add_overflow(squares, part.Squares, &squares)) {
      console.Complain("the runs hold more squares together than a count can hold");
      return rt::kStatusRefused;
    }
  // A gap in one seed's squares is a valid merge, but rarely meant.
  std::vector<std::string> gaps;
  for (size_t i = 1; i < ranges.size(); ++i) {
    const formats::SquareRange &a = ranges[i - 1].Range, &b = ranges[i].Range;
    if (a.Seed == b.Seed && b.First > a.Last + 1) gaps.push_back(RangeText({a.Seed, a.Last + 1, b.First - 1}));
  }
  for (const std::string& gap : gaps) console.Complain(gap + " are in none of the files merged");
  LoadMergedRun(parts);

  if (!outFolder.empty() && !console.EnterFolder(outFolder)) return rt::kStatusFileFailure;
  console.SetStopReport([this] {
    return Run.FilesWritten.empty() ? std::string("no merged file was written")
                                    : "the merged files were written: " + Run.DataFileName;
  });
  BuildFileNames();
  WriteResultSet(true, !squaresFiles.empty());
  console.EndIfStopped();
  if (console.ExitStatus() != rt::kStatusDone) return console.ExitStatus();

  console.Say(" Merged " + std::to_string(parts.size()) + " runs of " + parts.front().KindText() +
              ": " + rt::IntText(Run.SquaresDone) + " squares, Average Retention: " +
              rt::RealText(RoundedAverage()));
  const bool named = std::all_of(parts.begin(), parts.end(), [](const RunPart& p) { return !p.Pieces.empty(); });
  std::string pieces;
  for (const formats::SquareRange& range : JoinedRanges(ranges)) pieces += (pieces.empty() ? "" : ", ") + RangeText(range);
  if (!pieces.empty()) console.Say(" Pieces: " + pieces + (named ? "" : ", and squares of runs that do not name them"));
  for (const std::string& gap : gaps) console.Say(" Gap: " + gap);
  console.Say(" " + Run.DataFileName);
  if (!squaresFiles.empty()) console.Say(" " + Run.SquaresFileName);
  if (console.Json()) console.SayJson(SummaryJson("merge", rt::kStatusDone));
  return rt::kStatusDone;
}

void Tarnquist::LoadMergedRun(const std::vector<RunPart>& parts) {
  const HistogramData& kind = parts.front().Histogram;
  core::SquareState& s = Square;
  s.Order = kind.Order;
  s.CellCount = s.Order * s.Order;
  s.NumberMode = kind.NumberMode;
  s.MagicLines = kind.MagicLines;
  s.LakeFlag = parts.front().Lake ? 255 : 0;
  s.LowNumber = static_cast<int32_t>(kind.LowNumber);
  s.HighNumber = static_cast<int32_t>(kind.HighNumber);
  s.NumberRange = static_cast<int32_t>(kind.HighNumber - kind.LowNumber + 1);
  s.CreateArrays();
  Water.Prepare(Square.Options());
  SetHistogramClasses();
  Run.SearchMode = 0;  // the squares were read as written, offset included

  const size_t cells = static_cast<size_t>(s.CellCount) + 1;
  Run.MinCells.assign(cells, 0);
  Run.MinWaterLevel.assign(cells, 0);
  Run.MaxCells.assign(cells, 0);
  Run.MaxWaterLevel.assign(cells, 0);
  Run.SquaresDone = 0;
  Run.TotalRetention = formats::ExactTotal();
  Run.MinRetention = Run.MaxRetention = -1;
  for (const RunPart& part : parts) {
    for (const HistogramClass& c : part.Histogram.Classes)
      Run.RetentionHistogram[static_cast<size_t>(c.Label / Run.ClassWidth)] += c.Count;
    Run.SquaresDone += part.Squares;
    Run.TotalRetention.Add(part.Total);
    if (part.Squares == 0) continue;
    // Strictly better only: of equal extremes the earlier part's stays.
    if (Run.MaxRetention < 0 || part.MaxRetention > Run.MaxRetention) {
      Run.MaxRetention = part.MaxRetention;
      if (!part.MaxCells.empty()) {
        Run.MaxCells = part.MaxCells;
        Run.MaxWaterLevel = part.MaxLevels;
      }
    }
    if (Run.MinRetention < 0 || part.MinRetention < Run.MinRetention) {
      Run.MinRetention = part.MinRetention;
      if (!part.MinCells.empty()) {
        Run.MinCells = part.MinCells;
        Run.MinWaterLevel = part.MinLevels;
      }
    }
  }
  // The merged files name their squares when every part does: one range as
  // a single run does, several as one piece each.
  const bool named = std::all_of(parts.begin(), parts.end(), [](const RunPart& p) { return !p.Pieces.empty(); });
  const std::vector<formats::SquareRange> joined = named ? JoinedRanges(AllRanges(parts)) : std::vector<formats::SquareRange>();
  Run.RangeKnown = joined.size() == 1;
  Run.Seed = Run.RangeKnown ? joined.front().Seed : 0;
  Run.FirstSquare = Run.RangeKnown ? joined.front().First : 0;
  Run.Pieces = Run.RangeKnown ? std::vector<formats::SquareRange>() : joined;
}

}  // namespace survey
