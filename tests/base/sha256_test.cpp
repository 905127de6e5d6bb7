#include "base/sha256.h"

#include <gtest/gtest.h>

namespace quarn::base {
namespace {

TEST(Sha256Test, KnownDigests) {
  EXPECT_EQ(Sha256Hex({}).value(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  const std::string_view abc[] = {"a", "", "bc"};
  EXPECT_EQ(Sha256Hex(abc).value(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256Test, PiecesFedOneByOneGiveTheWholeDigest) {
  auto hash = Sha256::New();
  ASSERT_TRUE(hash);
  ASSERT_TRUE(hash->Update("a"));
  ASSERT_TRUE(hash->Update(""));
  ASSERT_TRUE(hash->Update("bc"));
  EXPECT_EQ(hash->FinishHex().value(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256Test, ASpentComputationFailsInsteadOfHashingAgain) {
  auto hash = Sha256::New();
  ASSERT_TRUE(hash);
  ASSERT_TRUE(hash->FinishHex());
  EXPECT_EQ(hash->Update("x").error().Message(), "sha-256: digest failed");
  EXPECT_EQ(hash->FinishHex().error().Message(), "sha-256: digest failed");
}

}  // namespace
}  // namespace quarn::base
