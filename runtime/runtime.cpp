#include "runtime/runtime.h"

#include <errno.h>

#include <cstdio>

namespace rt {

Runtime::~Runtime() = default;

void Runtime::Tell(std::string_view text) {
  std::fprintf(stderr, "%s: %.*s\n", program_invocation_short_name, static_cast<int>(text.size()),
               text.data());
}

}  // namespace rt
