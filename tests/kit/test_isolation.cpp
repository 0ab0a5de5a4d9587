// Every kit test starts from a kit without windows: after each test the kit's session ends on the initialising
// thread, which releases the windows, pictures and packs the test left and ends every thread's loop. Without this a
// later test's XRunXCGUI would wait behind windows an earlier test left open when the tests share one process.
#include <gtest/gtest.h>

#include "xcgui.h"

namespace {

class EndKitSessionAfterEachTest : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { XExitXCGUI(); }
};

const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new EndKitSessionAfterEachTest());
  return true;
}();

}  // namespace
