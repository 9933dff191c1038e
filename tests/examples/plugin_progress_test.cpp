// The progress callback of every real plug-in, decoding its example picture: the reports come in
// order and reach the end, and a stop asked for at any report ends the decoding at once with
// SPI_ABORTED, hands out no picture and leaves no memory handle behind.
#include "platform/memhandle.h"
#include "tests/examples/examples.h"
#include "tests/support/spi_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Report {
    int32_t done;
    int32_t total;
    int32_t data;
};

// What the callback saw; a C callback has no closure, so it writes here.
struct ProgressLog {
    std::vector<Report> reports;
    int stopAt = -1; // the report answered with "stop", counted from 0; -1 for none
};
ProgressLog* currentLog = nullptr;

int32_t RecordReport(int32_t done, int32_t total, int32_t data) {
    currentLog->reports.push_back({done, total, data});
    return int(currentLog->reports.size()) - 1 == currentLog->stopAt ? 1 : 0;
}

constexpr int32_t kProgressData = 0x5A5A;

struct Decoding {
    int32_t rc = SPI_INTERNAL_ERROR;
    HGLOBAL32 info = 0;
    HGLOBAL32 bits = 0;
    std::vector<Report> reports;
};

class PluginProgressTest : public ::testing::TestWithParam<examples::PluginExample> {
protected:
    Decoding Decode(int stopAt) const {
        ProgressLog log;
        log.stopAt = stopAt;
        currentLog = &log;
        Decoding d;
        const std::string path = examples::Path(GetParam().file).string();
        d.rc = plugin_.getPicture(path.c_str(), 0, SPI_INPUT_FILE, &d.info, &d.bits, RecordReport,
                                  kProgressData);
        currentLog = nullptr;
        d.reports = std::move(log.reports);
        return d;
    }

    testsupport::SpiPlugin plugin_{GetParam().plugin};
};

TEST_P(PluginProgressTest, ReportsComeInOrderAndReachTheEnd) {
    ASSERT_TRUE(plugin_.complete());
    const Decoding d = Decode(-1);
    const testsupport::DeliveredDib dib = testsupport::TakeDib(d.rc, d.info, d.bits);
    ASSERT_EQ(d.rc, SPI_OK);
    EXPECT_TRUE(dib.freed);
    ASSERT_FALSE(d.reports.empty());
    const int32_t total = d.reports.front().total;
    EXPECT_GT(total, 0);
    int32_t previous = 0;
    for (size_t i = 0; i < d.reports.size(); ++i) {
        SCOPED_TRACE("report " + std::to_string(i));
        const Report& r = d.reports[i];
        EXPECT_EQ(r.data, kProgressData);
        EXPECT_EQ(r.total, total) << "the whole does not change on the way";
        EXPECT_GE(r.done, previous) << "reports go forward";
        EXPECT_LE(r.done, total);
        previous = r.done;
    }
    EXPECT_EQ(d.reports.back().done, total) << "the last report says the decoding is done";
}

TEST_P(PluginProgressTest, StopAtAnyReportEndsTheDecodingAndHandsOutNothing) {
    ASSERT_TRUE(plugin_.complete());
    const Decoding whole = Decode(-1);
    testsupport::TakeDib(whole.rc, whole.info, whole.bits);
    ASSERT_EQ(whole.rc, SPI_OK);
    const int reports = int(whole.reports.size());
    for (int stopAt = 0; stopAt < reports; ++stopAt) {
        SCOPED_TRACE("stopped at report " + std::to_string(stopAt) + " of " +
                     std::to_string(reports));
        const size_t handles = GlobalLiveHandles();
        const Decoding d = Decode(stopAt);
        EXPECT_EQ(d.rc, SPI_ABORTED);
        EXPECT_EQ(int(d.reports.size()), stopAt + 1) << "no report after the stop";
        EXPECT_EQ(d.info, 0u) << "no half-made picture is handed out";
        EXPECT_EQ(d.bits, 0u);
        EXPECT_EQ(GlobalLiveHandles(), handles);
        if (::testing::Test::HasFailure()) break; // one stop point tells the fault
    }
}

INSTANTIATE_TEST_SUITE_P(Plugins, PluginProgressTest,
                         ::testing::ValuesIn(examples::kPluginExamples),
                         [](const auto& info) { return examples::Stem(info.param.plugin); });

} // namespace
