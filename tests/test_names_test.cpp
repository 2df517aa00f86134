// The test program's own cases: every case of a table is listed under a name made from its
// data, not under its index, so ctest names say which case failed; and the suites are named
// as CONTRIBUTING's Tests says (no fixture ending in Test, a table's prefix a plural noun).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kavron {
namespace {

TEST(TestNames, EveryParameterisedCaseHasANameBesidesItsIndex) {
    const ::testing::UnitTest& program = *::testing::UnitTest::GetInstance();
    int tables = 0;
    for (int s = 0; s < program.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *program.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& test = *suite.GetTestInfo(t);
            if (test.value_param() == nullptr) continue;
            ++tables;
            const std::string name = test.name();
            const std::string param = name.substr(name.rfind('/') + 1);
            EXPECT_FALSE(std::all_of(param.begin(), param.end(), [](char c) { return c >= '0' && c <= '9'; }))
                << suite.name() << "." << name << ": its table needs a name generator";
        }
    }
    EXPECT_GT(tables, 0);
}

TEST(TestNames, FixturesAreNamedForWhatTheyHoldAndTablesForTheirKindOfCase) {
    const ::testing::UnitTest& program = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < program.total_test_suite_count(); ++s) {
        const std::string name = program.GetTestSuite(s)->name();
        // "Prefix/Suite" for a table's cases.
        const std::size_t slash = name.find('/');
        const std::string suite = slash == std::string::npos ? name : name.substr(slash + 1);
        EXPECT_FALSE(suite.ends_with("Test")) << name << ": a suite is named for what it holds, without Test";
        if (slash == std::string::npos) continue;
        const std::string prefix = name.substr(0, slash);
        EXPECT_TRUE(prefix.ends_with('s')) << name << ": a table's prefix is its kind of case, a plural noun";
        for (const char* vague : {"Cases", "Values", "Tables", "Params"})
            EXPECT_NE(prefix, vague) << name << ": a table's prefix says what its cases are";
    }
}

}  // namespace
}  // namespace kavron
