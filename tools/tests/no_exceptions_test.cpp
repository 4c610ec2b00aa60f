// zil/table.h and zil/build.h in a build without exceptions (-fno-exceptions):
// both compile, lookups work (the fast tables' too), and what throws
// elsewhere (`at` on a missing key, the table of a failed build) ends the
// program with std::abort.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "zil/build.h"
#include "zil/table.h"

static_assert(ZIL_HAS_EXCEPTIONS == 0, "this test is compiled without exceptions");

namespace {

// "a" => 1, "b" => 2 under the generator's first hash key: "b" in slot 0.
constexpr zil::table::Disp kDisps[] = {{0, 0}};
constexpr zil::table::Entry<std::string_view, int> kEntries[] = {{"b", 2}, {"a", 1}};
constexpr zil::table::Map<std::string_view, int> kTwo(12913932095322966823u, kDisps, kEntries);
static_assert(kTwo.at("a") == 1 && !kTwo.contains("c"));

TEST(NoExceptions, LookupsWork) {
  EXPECT_EQ(kTwo.at(std::string("b")), 2);
  const auto built =
      zil::table::build_map(std::vector<std::string>{"x", "y"}, std::vector<int>{3, 4});
  ASSERT_TRUE(built.ok());
  EXPECT_EQ(built->at("y"), 4);
  EXPECT_FALSE(built->contains("z"));
  const auto fast =
      zil::table::build_map(std::vector<std::string>{"x", "y"}, std::vector<int>{3, 4}, zil::fast);
  ASSERT_TRUE(fast.ok());
  EXPECT_EQ(fast->at("x"), 3);
  EXPECT_FALSE(fast->contains("z"));
}

TEST(NoExceptionsDeathTest, AtOnAMissingKeyAborts) {
  EXPECT_DEATH(kTwo.at("c"), "");
  const auto built = zil::table::build_set(std::vector<int>{1, 2});
  ASSERT_TRUE(built.ok());
  EXPECT_DEATH(built->at(3), "");
  EXPECT_DEATH(built->at(-1LL), "");
  const auto fast = zil::table::build_set(std::vector<int>{1, 2}, zil::fast);
  ASSERT_TRUE(fast.ok());
  EXPECT_DEATH(fast->at(3), "");
}

TEST(NoExceptionsDeathTest, TheTableOfAFailedBuildAborts) {
  const auto failed = zil::table::build_set(std::vector<int>{1, 1});
  ASSERT_FALSE(failed.ok());
  EXPECT_DEATH(failed->size(), "");
  EXPECT_DEATH(*failed, "");
  const auto fast = zil::table::build_set(std::vector<int>{1, 1}, zil::fast);
  ASSERT_FALSE(fast.ok());
  EXPECT_DEATH(fast->size(), "");
}

}  // namespace
