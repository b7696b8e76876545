#pragma once
// A game's data folder in a fresh current folder, for the readers of map and tileset
// files: messages in Japanese, message boxes and reports taken (acknowledged at once,
// whatever screen state earlier tests left), and a damaged file's exit recorded instead
// of ending the test program.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/data_folder.h"
#include "base/error_report.h"
#include "base/text_encoding.h"
#include "data/current_temp_folder.h"
#include "data/game_data_file_stream.h"
#include "data/japanese_messages.h"
#include "platform/testing.h"
#include "support/acknowledging_report_kit.h"
#include "support/data_file_writer.h"

class DataFileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    DataFolder = "Data/";
    CodePageIndex = 1;
    SetDataFileExitHandler([this](int code) { exit_codes.push_back(code); });
    SetErrorReportKitForTest(&report_kit_);
    platform::testing::TakeMessageBoxes();
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    SetDataFileExitHandler(nullptr);
    SetErrorReportKitForTest(nullptr);
    TakeReportedErrorsForTest();
  }

  // Path inside the data folder, as a path from the current folder.
  std::string DataPath(const std::string& name) const { return folder / ("Data/" + name); }
  void WriteDataFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(testsupport::WriteFileBytes(DataPath(name), bytes));
  }

  test_support::AcknowledgingReportKit report_kit_;
  JapaneseMessages japanese_;
  CurrentTempFolder folder;
  std::vector<int> exit_codes;
};
