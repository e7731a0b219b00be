// The options dialogs of both programs, laid out with the scripted runtime's
// fixed text metrics (8 pixels per character, 16 pixels per line), must give
// exactly the controls that the layout rules give: checked here against a
// small layout builder that works from the items (label, pieces) rather than
// from description strings, and against hand-computed key rows.
#include <cmath>
#include <deque>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "dialog/dialog_engine.h"
#include "runtime/script/scripted_runtime.h"

namespace rt {
bool operator==(const ControlSpec& a, const ControlSpec& b) {
  return a.kind == b.kind && a.arrayName == b.arrayName && a.index == b.index &&
         a.caption == b.caption && a.identifier == b.identifier && a.x == b.x && a.y == b.y &&
         a.width == b.width && a.height == b.height && a.style == b.style;
}
void PrintTo(const ControlSpec& c, std::ostream* os) {
  *os << c.arrayName << "(" << c.index << ") \"" << c.caption << "\" id " << c.identifier
      << " kind " << static_cast<int>(c.kind) << " at " << c.x << "," << c.y << " size "
      << c.width << "x" << c.height << " style " << static_cast<int>(c.style);
}
}  // namespace rt

namespace {

using rt::ControlKind;
using rt::ControlSpec;
using rt::ControlStyle;

// One dialog item as a program adds it, with its label and pieces spelled out.
struct Item {
  enum Type { Option, Check, Number, Buttons };
  Type type;
  std::string description;  // what the program passes to the engine
  std::string label;
  std::vector<std::string> pieces;  // boxes, options or button captions
};

const std::vector<Item> kTarnquistItems = {
    {Item::Option, "Numbers?|random|distinct|consecutive", "Numbers?",
     {"random", "distinct", "consecutive"}},
    {Item::Check, "Magic?|rows|columns|diagonals", "Magic?", {"rows", "columns", "diagonals"}},
    {Item::Check, "Lake?", "Lake?", {""}},
    {Item::Number, "Order:", "Order:", {}},
    {Item::Number, "Lowest number:", "Lowest number:", {}},
    {Item::Number, "Highest number:", "Highest number:", {}},
    {Item::Number, "How many squares?", "How many squares?", {}},
    {Item::Check, "Show squares?|minima|maxima", "Show squares?", {"minima", "maxima"}},
    {Item::Check, "Create files?|squares (min, max)|retention data", "Create files?",
     {"squares (min, max)", "retention data"}},
    {Item::Check, "Save options?", "Save options?", {""}},
    {Item::Buttons, "Ok|Cancel", "", {"Ok", "Cancel"}},
};

const std::vector<Item> kMorvaneItems = {
    {Item::Option, "Numbers?|random|distinct|consecutive", "Numbers?",
     {"random", "distinct", "consecutive"}},
    {Item::Check, "Magic?|rows|columns|diagonals", "Magic?", {"rows", "columns", "diagonals"}},
    {Item::Number, "Order:", "Order:", {}},
    {Item::Number, "Lowest number:", "Lowest number:", {}},
    {Item::Number, "Highest number:", "Highest number:", {}},
    {Item::Number, "How many squares?", "How many squares?", {}},
    {Item::Option, "Separator?|, (colon)|; (semicolon)", "Separator?",
     {", (colon)", "; (semicolon)"}},
    {Item::Check, "Save options?", "Save options?", {""}},
    {Item::Buttons, "Ok|Cancel", "", {"Ok", "Cancel"}},
};

struct Layout {
  int width = 0, height = 0;
  std::vector<ControlSpec> controls;
};

// The layout rules, item by item: every box, field and the button row take one
// row of lh + 10 pixels below a top margin of 15.
Layout ExpectedLayout(const std::vector<Item>& items, const rt::Runtime& metrics) {
  auto px = [&](const std::string& text) {
    return static_cast<int>(std::lround(metrics.TextWidth(text)));
  };
  const int lh = static_cast<int>(std::lround(metrics.TextHeight("\xC3\x84g|")));
  int L = 0, V = 0, T = 0, Bw = 0, rows = 0, buttons = 0;
  for (const Item& item : items) {
    switch (item.type) {
      case Item::Number:
        L = std::max(L, px(item.label));
        T = px("WWWWWWWWWW");
        V = std::max(V, T);
        rows += 1;
        break;
      case Item::Option:
      case Item::Check:
        L = std::max(L, px(item.label + "."));
        if (item.pieces.size() > 1) L = std::max(L, px("."));  // unlabelled later rows
        for (const std::string& piece : item.pieces) V = std::max(V, px(piece + ".") + 20);
        rows += static_cast<int>(item.pieces.size());
        break;
      case Item::Buttons:
        for (const std::string& caption : item.pieces) Bw = std::max(Bw, px(caption + "X"));
        buttons = static_cast<int>(item.pieces.size());
        rows += 1;
        break;
    }
  }
  Layout out;
  out.width = std::max(buttons * (Bw + 10), L + V + 10) + 20;
  out.height = 10 + rows * (lh + 10) + 40;

  const int x2 = L + 20;
  int row = 0;
  for (const Item& item : items) {
    const int first = row + 1;
    const int top = 15 + (first - 1) * (lh + 10);
    const int size = static_cast<int>(item.pieces.size());
    switch (item.type) {
      case Item::Number:
        out.controls.push_back({ControlKind::Label, "D_L", first, item.label, first + 400, 10, top,
                                L, lh + 2, ControlStyle::Static});
        out.controls.push_back({ControlKind::TextBox, "D_TB", first, "0", first + 200, x2, top, T,
                                lh + 6, ControlStyle::SingleLineScroll});
        row += 1;
        break;
      case Item::Option:
      case Item::Check: {
        const bool option = item.type == Item::Option;
        out.controls.push_back({ControlKind::Label, "D_L", first, item.label, first + 400, 10, top,
                                L, lh + 2, ControlStyle::Static});
        if (option || size > 1)
          out.controls.push_back({ControlKind::Frame, "D_G", first, "", 0, x2 - 3,
                                  top - lh / 2 - 3, V + 6, (lh + 10) * size + lh / 2 + 2,
                                  ControlStyle::Static});
        for (int p = 0; p < size; ++p) {
          const int e = first + p;
          const int y = 15 + (e - 1) * (lh + 10);
          if (option)
            out.controls.push_back({ControlKind::OptionButton, "D_B", e, item.pieces[p], e + 600,
                                    x2, y, V, lh, ControlStyle::AutoOptionNoTab});
          else
            out.controls.push_back({ControlKind::CheckBox, "D_B", e, item.pieces[p], e + 500, x2,
                                    y, V, lh, ControlStyle::AutoCheckTabStop});
        }
        row += size;
        break;
      }
      case Item::Buttons:
        for (int k = 1; k <= size; ++k)
          out.controls.push_back({ControlKind::CommandButton, "D_Cmd", k, item.pieces[k - 1],
                                  k + 100, 10 + (Bw + 5) * (k - 1), top, Bw, lh + 10,
                                  ControlStyle::TabStop});
        row += 1;
        break;
    }
  }
  return out;
}

// Binds every item to its own zero-valued variable and adds it to the engine.
struct BoundItems {
  std::deque<int32_t> ints;
  std::deque<double> reals;
  void AddTo(dialog::DialogEngine& engine, const std::vector<Item>& items) {
    for (const Item& item : items) {
      switch (item.type) {
        case Item::Option:
          engine.DlgOptionGroup(item.description, ints.emplace_back(0));
          break;
        case Item::Check:
          engine.DlgCheckGroup(item.description, ints.emplace_back(0));
          break;
        case Item::Number:
          engine.DlgNumberField(item.description, reals.emplace_back(0.0));
          break;
        case Item::Buttons:
          engine.DlgButtons(item.description, ints.emplace_back(0));
          break;
      }
    }
  }
};

const rt::DialogRecord& ShowOnce(rt::ScriptedRuntime& runtime, dialog::DialogEngine& engine) {
  runtime.QueueDialogAnswer([](rt::DialogHandle& dlg) { dlg.PressButton(1); });
  const rt::RunOutcome outcome = runtime.RunProgram([&] { engine.DlgShow(); });
  EXPECT_EQ(outcome.how, rt::RunEnd::Returned) << outcome.reason;
  return runtime.Dialogs().back();
}

// Hand-computed from 8 pixels per character and lh = 16: the widest label is
// "How many squares?" (136), the widest box text "squares (min, max)." (152 + 20)
// in Tarnquist's dialog and "; (semicolon)." (112 + 20) in Morvane's.
struct ProgramCase {
  const char* name;
  const std::vector<Item>* items;
  int entries;
  int width, height;
  int labelWidth, valueWidth;
};

class ProgramDialogLayout : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramDialogLayout, ControlsAndOuterSizeFollowTheLayoutRules) {
  const ProgramCase& c = GetParam();
  rt::ScriptedRuntime runtime;
  dialog::DialogEngine engine(runtime);
  engine.DlgInit();
  engine.DlgBegin("Options");
  engine.DlgFontName = "Arial";
  engine.DlgFontSize = 12;
  BoundItems bound;
  bound.AddTo(engine, *c.items);
  EXPECT_EQ(engine.DlgEntryCount, c.entries);

  const rt::DialogRecord& rec = ShowOnce(runtime, engine);
  const Layout expected = ExpectedLayout(*c.items, runtime);

  EXPECT_EQ(expected.width, c.width);
  EXPECT_EQ(expected.height, c.height);
  EXPECT_EQ(rec.outerWidth, c.width);
  EXPECT_EQ(rec.outerHeight, c.height);
  EXPECT_EQ(rec.outerHeight, 10 + c.entries * (16 + 10) + 40);

  ASSERT_EQ(rec.controls.size(), expected.controls.size());
  for (size_t i = 0; i < expected.controls.size(); ++i)
    EXPECT_EQ(rec.controls[i].definition, expected.controls[i]) << "control " << i;

  // Key rows by hand: the first label, the first option's frame and box, the
  // last command button.
  const rt::ControlRecord* label = rec.Find("D_L", 1);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->definition.width, c.labelWidth);
  const rt::ControlRecord* frame = rec.Find("D_G", 1);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->definition.x, c.labelWidth + 20 - 3);
  EXPECT_EQ(frame->definition.y, 15 - 8 - 3);
  EXPECT_EQ(frame->definition.width, c.valueWidth + 6);
  EXPECT_EQ(frame->definition.height, 26 * 3 + 8 + 2);
  const rt::ControlRecord* cancel = rec.Find("D_Cmd", 2);
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->definition.identifier, 102);
  EXPECT_EQ(cancel->definition.x, 10 + 56 + 5);
  EXPECT_EQ(cancel->definition.y, 15 + (c.entries - 1) * 26);
  EXPECT_EQ(cancel->definition.width, 56);  // "CancelX"
  EXPECT_EQ(rec.defaultButton, 101);
  EXPECT_EQ(rec.cancelButton, 102);
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, ProgramDialogLayout,
    ::testing::Values(ProgramCase{"Tarnquist", &kTarnquistItems, 17, 338, 492, 136, 172},
                      ProgramCase{"Morvane", &kMorvaneItems, 14, 298, 414, 136, 132}),
    [](const ::testing::TestParamInfo<ProgramCase>& test) { return std::string(test.param.name); });

// Text extents of a real font are fractions of a pixel; each is taken to the
// nearest whole pixel before it enters a maximum.
class FractionalMetrics : public rt::ScriptedRuntime {
 public:
  double TextWidth(std::string_view text) const override {
    const double characters = ScriptedRuntime::TextWidth(text) / kCharWidth;
    return 7.4 * characters;
  }
  double TextHeight(std::string_view) const override { return 15.5; }
};

TEST(DialogLayout, FractionalMetricsAreRoundedToWholePixels) {
  FractionalMetrics runtime;
  dialog::DialogEngine engine(runtime);
  engine.DlgInit();
  engine.DlgBegin("Options");
  BoundItems bound;
  bound.AddTo(engine, kTarnquistItems);
  const rt::DialogRecord& rec = ShowOnce(runtime, engine);
  const Layout expected = ExpectedLayout(kTarnquistItems, runtime);
  ASSERT_EQ(rec.controls.size(), expected.controls.size());
  for (size_t i = 0; i < expected.controls.size(); ++i)
    EXPECT_EQ(rec.controls[i].definition, expected.controls[i]) << "control " << i;
  // 7.4 pixels per character: "How many squares?" 125.8 -> 126, "squares (min,
  // max)." 140.6 -> 141 (+ 20), "CancelX" 51.8 -> 52; lh 15.5 -> 16.
  EXPECT_EQ(rec.Find("D_L", 1)->definition.width, 126);
  EXPECT_EQ(rec.Find("D_B", 1)->definition.width, 161);
  EXPECT_EQ(rec.Find("D_Cmd", 1)->definition.width, 52);
  EXPECT_EQ(rec.Find("D_B", 1)->definition.height, 16);
  EXPECT_EQ(rec.outerWidth, 126 + 161 + 10 + 20);
  EXPECT_EQ(rec.outerHeight, 10 + 17 * 26 + 40);
}

TEST(DialogLayout, CaptionAndFontComeFromTheEngineSettings) {
  rt::ScriptedRuntime runtime;
  dialog::DialogEngine engine(runtime);
  engine.DlgInit();
  engine.DlgBegin("  Water Retention Options ");
  engine.DlgFontName = " Arial ";
  engine.DlgFontSize = 10;
  engine.DlgFontSwitch1 = 1;
  engine.DlgFontSwitch2 = 0;
  int32_t save = 0;
  engine.DlgCheckGroup("Save options?", save);
  const rt::DialogRecord& rec = ShowOnce(runtime, engine);
  EXPECT_EQ(rec.dialog, 9);
  EXPECT_EQ(rec.caption, "Water Retention Options   ");
  EXPECT_EQ(rec.fontFace, "Arial");
  EXPECT_EQ(rec.fontPoints, 10);
  EXPECT_EQ(rec.fontSwitch1, 1);
  EXPECT_EQ(rec.fontSwitch2, 0);
  EXPECT_TRUE(rec.shown);
  EXPECT_TRUE(rec.closed);
}

// The option buttons of one group exclude one another; different groups are
// independent (the runtime sees a new group at each frame).
TEST(DialogLayout, OptionGroupsAreSeparate) {
  rt::ScriptedRuntime runtime;
  dialog::DialogEngine engine(runtime);
  engine.DlgInit();
  engine.DlgBegin("Options");
  BoundItems bound;
  bound.AddTo(engine, kMorvaneItems);
  const rt::DialogRecord& rec = ShowOnce(runtime, engine);
  const int numbers = rec.Find(601)->group;
  EXPECT_NE(numbers, 0);
  EXPECT_EQ(rec.Find(602)->group, numbers);
  EXPECT_EQ(rec.Find(603)->group, numbers);
  const int separator = rec.Find(611)->group;
  EXPECT_NE(separator, 0);
  EXPECT_NE(separator, numbers);
  EXPECT_EQ(rec.Find(612)->group, separator);
}

}  // namespace
