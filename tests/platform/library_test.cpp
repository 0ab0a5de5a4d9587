#include "platform/library.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace platform {
namespace {

using testing::RunChild;

TEST(Library, BindsAFunctionByNameAtItsFirstCall) {
  static LazyFunction<double(double)> cosine{"libm.so.6", "cos"};
  EXPECT_DOUBLE_EQ(cosine()(0.0), 1.0);
  EXPECT_EQ(cosine(), cosine());
}

TEST(Library, AMissingLibraryOrFunctionEndsTheProgramWithAMessage) {
  std::string output;
  EXPECT_EQ(RunChild({"bind", "libm.so.6", "cos"}, output), 0);

  EXPECT_EQ(RunChild({"bind", "libm.so.6", "NoSuchFunction"}, output), 255);  // exit code -1
  EXPECT_NE(output.find("libm.so.6"), std::string::npos);
  EXPECT_NE(output.find("NoSuchFunction"), std::string::npos);

  EXPECT_EQ(RunChild({"bind", "libnothing-here.so", "XInitXCGUI"}, output), 255);
  EXPECT_NE(output.find("libnothing-here.so"), std::string::npos);
  EXPECT_NE(output.find("XInitXCGUI"), std::string::npos);
}

}  // namespace
}  // namespace platform
