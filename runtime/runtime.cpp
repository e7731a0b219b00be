#include "runtime/runtime.h"

namespace rt {

Runtime::~Runtime() = default;

}  // namespace rt
