// Names from scripts and servers, end to end through the start and the real worker:
// nothing is ever written outside the game folder, and a failed download into the
// downloaded-data folder leaves nothing there for the next start to merge.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "download_worker_fixture.h"
#include "net/downloaded_data.h"

namespace download_test {
namespace {

using test_support::RedirectReply;

class HostileNamesTest : public WorkerTest {
 protected:
  // The link game/out leads to the sentinel folder, so a destination such as "out/x" would leave
  // the game folder without any "..". The snapshot is taken last, once the sentinel files exist.
  void SetUp() override {
    WorkerTest::SetUp();
    temp_.Write("sentinel/x", "sentinel");
    ASSERT_EQ(symlink((temp_ / "sentinel").c_str(), (game_ + "out").c_str()), 0);
    server_.Handle("/f.txt", BodyReply("data"));
    outside_ = Outside();
  }
  // Compares names and bytes after every test of this fixture, so a file added, changed or removed
  // outside fails the test even when its own checks pass.
  void TearDown() override {
    EXPECT_EQ(Outside(), outside_);
    WorkerTest::TearDown();
  }

  // Every file outside the game folder with its bytes.
  std::map<std::string, std::string> Outside() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp_.path())) {
      const std::string relative = entry.path().string().substr(temp_.path().size());
      // The prefix test needs relative names without a leading slash, so temp_.path() has to end
      // in one.
      if (relative.starts_with("game") || !entry.is_regular_file()) continue;
      files[relative] = temp_.Read(relative);
    }
    return files;
  }

  HttpTestServer server_;
  std::map<std::string, std::string> outside_;
};

TEST_F(HostileNamesTest, NamesThatLeaveTheGameFolderAreRefusedAtTheStart) {
  struct Case {
    std::string url_path;
    std::string destination;
  };
  // The first nine cases put the bad name in the destination. The others use "dir/", whose file
  // name comes from the URL path. The strings with a zero byte give their length of 3, since a
  // plain literal would end at the "a".
  const Case cases[] = {
      {"/f.txt", "../x"},
      {"/f.txt", "a/../../x"},
      {"/f.txt", "..\\x"},
      {"/f.txt", "C:/x"},
      {"/f.txt", "C:\\x"},
      {"/f.txt", "c:x"},
      {"/f.txt", "out/x"},
      {"/f.txt", std::string("a\0b", 3)},
      {"/f.txt", "a\nb"},
      {"/a\\..\\..\\x", "dir/"},
      {"/..", "dir/"},
      {"/.", "dir/"},
      {"/" + std::string(241, 'n'), "dir/"},
      {"/a\nb", "dir/"},
      {std::string("/a\0b", 3), "dir/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination + " " + c.url_path);
    EXPECT_EQ(Run(server_.Url(c.url_path), c.destination).result, -1);
  }
  // Refused at the start means that no case got as far as a request.
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(HostileNamesTest, OtherNamesLandInsideTheGameFolder) {
  server_.Handle("/%2e%2e%2fx", BodyReply("dots"));
  server_.Handle("/a%5c..%5cx", BodyReply("backslashes"));
  // The dot segments of the redirect target collapse, so the request ends up at "/x", handled
  // below.
  server_.Handle("/r.txt", RedirectReply(302, "/../../x"));
  server_.Handle("/x", BodyReply("redirected"));
  struct Case {
    std::string url_path;
    std::string destination;
    std::string written_as;  // empty: refused
    std::string bytes;
  };
  // Leading slashes are dropped and backslashes become slashes, which turns an absolute or share
  // path into folders below the game folder. Percent escapes are not decoded: "%2e%2e%2f" stays
  // part of one file name and never becomes "../".
  const Case cases[] = {
      {"/f.txt", "/tmp/x", "tmp/x", "data"},
      {"/f.txt", "\\\\srv\\share\\x", "srv/share/x", "data"},
      {"/f.txt", std::string(4000, 'd'), "", ""},
      {"/%2e%2e%2fx", "dir/", "dir/%2e%2e%2fx", "dots"},
      {"/a%5c..%5cx", "dir/", "dir/a%5c..%5cx", "backslashes"},
      // The name is the first URL's, wherever the server sends the request.
      {"/r.txt", "dir/", "dir/r.txt", "redirected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination.substr(0, 40) + " " + c.url_path);
    const Outcome outcome = Run(server_.Url(c.url_path), c.destination);
    if (c.written_as.empty()) {
      // A name the system cannot hold is refused at the start, before any copy.
      EXPECT_EQ(outcome.result, -1);
      EXPECT_EQ(outcome.reports.size(), 1u);
    } else {
      EXPECT_EQ(outcome.result, 1);
      EXPECT_EQ(ReadGameFile(c.written_as), c.bytes);
    }
    EXPECT_TRUE(TemporaryFiles().empty());
  }
}

// The link occupies the temporary file's usual name and points at sentinel/x. The download must
// succeed without writing through it or replacing it, and TearDown confirms that sentinel/x kept
// its bytes.
TEST_F(HostileNamesTest, ALinkInTheTemporaryFilesPlaceIsNotFollowed) {
  ASSERT_EQ(symlink((temp_ / "sentinel/x").c_str(), (game_ + "f.txt_tmp").c_str()), 0);
  EXPECT_EQ(Run(server_.Url("/f.txt"), "f.txt").result, 1);
  EXPECT_EQ(ReadGameFile("f.txt"), "data");
  EXPECT_TRUE(std::filesystem::is_symlink(game_ + "f.txt_tmp"));
  EXPECT_FALSE(platform::FileExists(game_ + "f.txt_tmp1"));
}

TEST_F(HostileNamesTest, AFailedDownloadLeavesNothingForTheMerge) {
  using platform::testing::FileCall;
  DataFolderPath = game_ + "Data/";
  temp_.Write("game/Data/BasicData/x.dat", "original");
  HttpReply cut = BodyReply("replacement");
  // Only 4 of the 11 bytes of "replacement" arrive, so this transfer fails part way.
  cut.cutAfter = 4;
  server_.Handle("/cut/x.dat", cut);
  server_.Handle("/whole/x.dat", BodyReply("replacement"));
  const std::string destination = "Data/_NetDownloadData/BasicData/x.dat";

  EXPECT_EQ(Run(server_.Url("/cut/x.dat"), destination).result, -1);
  // Here the whole body arrives and the rename fails, which is the last moment at which a complete
  // file could be left behind.
  platform::testing::FailFileCall(FileCall::kRename, 1, 1, EIO);
  EXPECT_EQ(Run(server_.Url("/whole/x.dat"), destination).result, -1);
  platform::testing::ClearFileFaults();

  // The iterator throws if the folder does not exist, so the failed downloads must have created
  // it. Folders and names starting with a dot may remain.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(game_ + "Data/_NetDownloadData")) {
    EXPECT_TRUE(entry.is_directory() || entry.path().filename().string().starts_with(".")) << entry.path();
  }
  // With nothing left to merge, the existing x.dat must survive. The injected faults are cleared
  // before this, so they cannot be what protects it.
  ApplyDownloadedData();
  EXPECT_EQ(ReadGameFile("Data/BasicData/x.dat"), "original");
}

}  // namespace
}  // namespace download_test
