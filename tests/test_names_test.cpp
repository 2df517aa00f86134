// The test program's own cases: every case of a table is listed under a name made from its
// data, not under its index, so ctest names say which case failed.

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

}  // namespace
}  // namespace kavron
