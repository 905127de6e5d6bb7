#include <gtest/gtest.h>

#include "cli/command.h"

namespace quarn::cli {
namespace {

class CountingText final : public LazyAnnotation {
 public:
  explicit CountingText(int& calls) : calls_(calls) {}
  [[nodiscard]] std::string Text() const override {
    ++calls_;
    return "computed";
  }

 private:
  int& calls_;
};

TEST(Annotation, LazyValueIsComputedOnFirstReadOnly) {
  Command cmd("x", "");
  int calls = 0;
  cmd.SetLazyAnnotation("k", std::make_unique<CountingText>(calls));
  EXPECT_TRUE(cmd.HasAnnotation("k"));
  EXPECT_NE(cmd.PendingAnnotation("k"), nullptr);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(cmd.Annotation("k"), "computed");
  EXPECT_EQ(cmd.Annotation("k"), "computed");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(cmd.PendingAnnotation("k"), nullptr);
  EXPECT_FALSE(cmd.Annotation("other"));
}

TEST(Annotation, TheLaterSettingWins) {
  Command cmd("x", "");
  int calls = 0;
  cmd.SetLazyAnnotation("k", std::make_unique<CountingText>(calls));
  cmd.SetAnnotation("k", "plain");
  EXPECT_EQ(cmd.PendingAnnotation("k"), nullptr);
  EXPECT_EQ(cmd.Annotation("k"), "plain");

  cmd.SetLazyAnnotation("k", std::make_unique<CountingText>(calls));
  EXPECT_EQ(cmd.Annotation("k"), "computed");
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace quarn::cli
