// The picture tests paint on Qt's offscreen platform, in one application for
// the whole run.
#include <gtest/gtest.h>

#include "picture/offscreen_painting.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const picture::OffscreenPainting painting;
  return RUN_ALL_TESTS();
}
