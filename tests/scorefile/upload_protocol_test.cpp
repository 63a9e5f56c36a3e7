// The upload protocol's one table, and each client held against it: the native sender's decision for every
// status, and the page's list of statuses that are never sent again and its run header, read from
// page_files.js itself.
#include "scorefile/upload_protocol.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace {

std::string pageScript() {
  std::ifstream file(MANYFOLD_PAGE_FILES_SCRIPT);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(UploadProtocolTest, ThePageNeverSendsAgainExactlyTheStatusesTheTableMarksNever) {
  const std::string script = pageScript();
  std::smatch found;
  ASSERT_TRUE(std::regex_search(script, found, std::regex(R"(const kNeverStatuses = \[([0-9, ]*)\];)")));
  std::vector<int> page;
  std::istringstream numbers(std::regex_replace(found[1].str(), std::regex(","), " "));
  for (int status = 0; numbers >> status;) page.push_back(status);
  std::vector<int> table;
  for (const manyfold::UploadStatus& entry : manyfold::kUploadStatuses) {
    if (entry.outcome == manyfold::UploadOutcome::Never) table.push_back(entry.status);
  }
  EXPECT_EQ(page, table);
  EXPECT_NE(script.find("const kRunHeader = \"" + std::string(manyfold::kRunHeader) + "\";"), std::string::npos);
}

TEST(UploadProtocolTest, OnlyTwoHundredConfirmsAndAnUnlistedStatusIsSentAgain) {
  for (int status = 100; status < 600; ++status) {
    const manyfold::UploadOutcome outcome = manyfold::uploadOutcome(status);
    if (status == 200) {
      EXPECT_EQ(outcome, manyfold::UploadOutcome::Confirmed);
    } else if (status == 400 || status == 413 || status == 415 || status == 422) {
      EXPECT_EQ(outcome, manyfold::UploadOutcome::Never) << status;
    } else {
      EXPECT_EQ(outcome, manyfold::UploadOutcome::Again) << status;
    }
  }
  EXPECT_EQ(manyfold::kUploadByteLimit, std::size_t{1024} * 1024);
}

}  // namespace
