// Adds each GoogleTest skip, with the reason the test gives, to the log
// that tests/report_skipped.sh prints at the end of the CTest run: CTest
// lists a skipped test with no reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class skip_log final : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& test) override
    {
        const char* path = std::getenv("PARENDIAG_SKIP_LOG");
        const auto& result = *test.result();
        if (!result.Skipped() || path == nullptr || *path == '\0')
            return;
        std::string reason;
        for (int i = 0; i < result.total_part_count(); ++i)
            if (result.GetTestPartResult(i).skipped())
                reason += result.GetTestPartResult(i).message();
        // One line of tab-separated fields, as tests/lib.sh writes them.
        for (auto& c : reason)
            if (c == '\n' || c == '\r' || c == '\t')
                c = ' ';
        if (reason.empty())
            reason = "no reason given";
        // Binary, or a Windows runtime would end the line in CR LF.
        if (FILE* log = std::fopen(path, "ab")) {
            std::fprintf(log, "%s.%s\t%s\t\n", test.test_suite_name(), test.name(), reason.c_str());
            std::fclose(log);
        }
    }
};

// Registered before main runs, so that GoogleTest's own main serves.
[[maybe_unused]] const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new skip_log);
    return true;
}();

} // namespace
