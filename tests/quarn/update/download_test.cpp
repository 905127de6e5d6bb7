#include "quarn/update/download.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "support/archive_builder.h"
#include "support/dir_listing.h"
#include "support/raw_server.h"
#include "support/release_server.h"
#include "support/result_assert.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace quarn::update {
namespace {

using testing::FilesIn;
using testing::GitHubDigest;
using testing::RawServer;
using testing::ReleaseServer;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TestServer;

const http::Context kCtx = http::Context::Background();
const std::string kBytes(300 * 1024, 'b');
const std::string kDigest = GitHubDigest(kBytes).substr(7);

TEST(Sha256DigestTest, OnlyASha256OfThirtyTwoBytes) {
  const std::string hex(64, 'a');
  EXPECT_EQ(sha256Digest("sha256:" + hex), hex);
  EXPECT_EQ(sha256Digest("SHA256:" + std::string(64, 'F')), std::string(64, 'f'));
  for (const std::string& bad : {"sha1:" + std::string(40, 'a'), "sha1:" + hex, "sha256:" + std::string(63, 'a'),
                                 "sha256:" + std::string(65, 'a'), "sha256:" + std::string(63, 'a') + "g", hex,
                                 std::string(), std::string("sha256:"), "sha-256:" + hex, "sha256: " + hex}) {
    EXPECT_FALSE(sha256Digest(bad)) << bad;
  }
}

TEST(FormatByteSizeTest, MebibytesWhenWhole) {
  EXPECT_EQ(FormatByteSize(kMaxUpdateAssetBytes), "256 MiB");
  EXPECT_EQ(FormatByteSize(1000), "1000 bytes");
  EXPECT_EQ(FormatByteSize(0), "0 bytes");
}

class DownloadTest : public ::testing::Test {
 protected:
  TempDir tmp_;
  ScopedEnv tmpdir_{"TMPDIR", tmp_.Path()};
};

TEST_F(DownloadTest, StreamsIntoATemporaryFileThroughTheRedirect) {
  ReleaseServer server;
  server.Publish("v1", {{.name = "telvio", .bytes = kBytes}});
  auto file = downloadReleaseAsset(kCtx, "telvio", server.URL() + "/assets/telvio", kDigest, "telvio");
  ASSERT_OK(file);
  EXPECT_TRUE(file->Path().starts_with(tmp_.Path() + "/quarn-update-")) << file->Path();
  EXPECT_EQ(testing::ReadFile(file->Path()), kBytes);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].target, "/download/telvio");
  EXPECT_EQ(requests[1].Header("Accept"), "application/octet-stream");
  const std::string path = file->Path();
  { auto gone = std::move(*file); }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(DownloadTest, EveryFailureLeavesNoFileBehind) {
  ReleaseServer server;
  server.Publish("v1", {{.name = "telvio", .bytes = kBytes}});
  RawServer truncated("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly this much");
  struct Case {
    std::string url;
    std::string digest;
    size_t limit;
    std::string want;
  };
  const Case cases[] = {
      {server.URL() + "/assets/telvio", std::string(64, '0'), kMaxUpdateAssetBytes, "download telvio: sha256 mismatch"},
      {server.URL() + "/assets/missing", kDigest, kMaxUpdateAssetBytes,
       "download telvio: server returned 404 Not Found"},
      {server.URL() + "/assets/telvio", kDigest, 1024, "download telvio: larger than 1024 bytes"},
      {truncated.URL() + "/telvio", kDigest, kMaxUpdateAssetBytes,
       "download telvio: the server closed the connection after 14 of the 1000 body bytes it announced"},
  };
  for (const Case& c : cases) {
    auto file = downloadReleaseAsset(kCtx, "telvio", c.url, c.digest, "telvio", c.limit);
    ASSERT_FALSE(file) << c.want;
    EXPECT_EQ(file.error().Message(), c.want);
    EXPECT_TRUE(FilesIn(tmp_.Path()).empty()) << c.want;
  }
}

TEST_F(DownloadTest, AStalledServerEndsWithTheDeadline) {
  std::atomic<bool> done{false};  // outlives the server, whose handler reads it
  TestServer server;
  server.Routes().Get("/stall", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream", [&](size_t, httplib::DataSink& sink) {
      sink.write("abc", 3);
      while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      sink.done();
      return true;
    });
  });
  server.Start();
  const auto ctx = kCtx.WithTimeout(std::chrono::milliseconds(500));
  auto file = downloadReleaseAsset(ctx, "telvio", server.URL() + "/stall", kDigest, "telvio");
  done = true;
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().Message(), "download telvio: timed out after 500ms");
  EXPECT_TRUE(FilesIn(tmp_.Path()).empty());
}

TEST_F(DownloadTest, AnUnwritableTemporaryDirectoryIsReported) {
  ScopedEnv missing("TMPDIR", tmp_.Join("missing"));
  auto file = downloadReleaseAsset(kCtx, "telvio", "http://127.0.0.1:9/x", kDigest, "telvio");
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().Message(), "create temporary file in " + tmp_.Join("missing") + ": no such file or directory");
}

}  // namespace
}  // namespace quarn::update
