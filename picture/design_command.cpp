/*
 * Draws one design on the runtime's screen and saves that screen as a PNG file. A fault from the
 * drawing step returns before the picture is written, so a return of 2 leaves the file at path as
 * it was.
 */
#include "picture/design_command.h"

#include <ostream>

#include "designer/picture_design.h"
#include "picture/design_picture.h"

namespace picture {

int DrawDesignCommand(rt::Runtime& runtime, const std::string& program, const std::string& path,
                      int32_t order, const std::optional<std::string>& lines, std::ostream& out,
                      std::ostream& err) {
  designer::PictureDesign design(runtime);
  // A view into the caller's string, which outlives the Draw call.
  const std::optional<std::string_view> given =
      lines ? std::optional<std::string_view>(*lines) : std::nullopt;
  if (const std::optional<std::string> fault = design.Draw(order, given)) {
    err << program << ": " << *fault << "\n";
    return 2;
  }
  std::string reason, written;
  if (!WriteDesignPicture(runtime.Screen(), design.Caption(), path, reason, &written)) {
    err << program << ": " << path << ": " << reason << "\n";
    return 1;
  }
  out << written << "\n";
  return 0;
}

}  // namespace picture
