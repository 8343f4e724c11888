// A scratch folder of the running test's own, so tests may run in parallel.
#ifndef TESTS_SUPPORT_TEST_DIR_H
#define TESTS_SUPPORT_TEST_DIR_H

#include <gtest/gtest.h>

#include <string>

inline std::string CurrentTestDir()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(VOTRACKING_TEST_TMP_DIR) + "/" + info->test_suite_name() + "." + info->name();
}

#endif // TESTS_SUPPORT_TEST_DIR_H
