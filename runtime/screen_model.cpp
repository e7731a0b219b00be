#include "runtime/screen_model.h"

namespace rt {

void ScreenModel::Clear() {}
void ScreenModel::Locate(int, int) {}
void ScreenModel::Print(std::string_view) {}
void ScreenModel::NewLine() {}
std::string_view ScreenModel::RowText(int) const { return {}; }
Colour ScreenModel::ColourAt(int, int) const { return 0; }
void ScreenModel::AddLine(double, double, double, double) {}
void ScreenModel::AddBox(double, double, double, double) {}

}  // namespace rt
