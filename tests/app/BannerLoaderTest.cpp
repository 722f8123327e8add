// The banner loader against a loopback web server the test runs: what it writes to the program's
// folder, what picture reaches the window (on the GUI thread), and what it asks the server for;
// then the main window's strip, refreshed by its timer and opening the home page on a click.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include <jpeglib.h>

#include "app/BannerLoader.h"
#include "app/UrlDownload.h"
#include "app/skMainForm.h"
#include "base/Thread.h"
#include "gui/Application.h"
#include "gui/Picture.h"
#include "support/LoopbackHttpServer.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"

namespace {

using kw::test::LoopbackHttpServer;
using kw::test::TempDir;

// A JPEG of width x height in one colour, made by the same library the program decodes with.
std::string MakeJpeg(int width, int height) {
  // Standard libjpeg compression into memory, with the library's default error handler rather than
  // one that returns to the caller.
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates buffer itself, and the compressor sets buffer and size; both are read
  // only after jpeg_finish_compress.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
  // Every pixel gets the same RGB triple, so one row buffer serves every scanline; the loop below
  // writes it height times.
  for (int x = 0; x < width; ++x) row[3 * x] = 200, row[3 * x + 1] = 90, row[3 * x + 2] = 30;
  JSAMPROW rows[1] = {row.data()};
  while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, rows, 1);
  jpeg_finish_compress(&info);
  // The bytes are copied out before the compressor is destroyed and the memory-destination buffer
  // is released with free.
  std::string jpeg(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return jpeg;
}

std::string File(const TempDir& folder, const std::string& name) {
  std::ifstream in(folder.Path(name), std::ios::binary);
  // A missing file reads as the text (missing), so an expectation on the contents also fails when
  // the file was never written.
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "(missing)";
}

// Each test gets its own temporary program folder and its own loopback server. The slot's callback
// records what reached the window in shown_.
class Banner : public ::testing::Test {
 protected:
  struct Shown {
    int count = 0, width = 0, height = 0;
  };

  // The callback copies the picture into image_ before reading its size, so the recorded sizes do
  // not depend on the loader's picture staying alive.
  void SetUp() override {
    // The window's image takes a copy of the picture, as this one does.
    slot_ = std::make_shared<kw::TBannerSlot>([this](kw::TGraphic& picture) {
      image_.Assign(picture);
      ++shown_.count;
      shown_.width = image_.Width();
      shown_.height = image_.Height();
    });
  }

  // Both roots end in a separator: a slash after the server root and a backslash after the folder.
  // The main window's BannerSource is set the same way below.
  kw::TBannerSource Source() const { return {server_.Root() + "/", folder_.Path() + "\\"}; }

  // One timer tick, run to its end, and the queued calls of the GUI thread run.
  void Refresh() {
    // StartBannerLoader returns false when it starts nothing, such as when a loader is still busy
    // or the slot is closed.
    ASSERT_TRUE(kw::StartBannerLoader(slot_, Source()));
    WaitForLoader(true);
  }
  // Waits until no loader runs; pumps the GUI thread's calls meanwhile when asked.
  void WaitForLoader(bool pump) {
    // The wait is at most 600 rounds of 50 ms, about 30 seconds. When pumping,
    // CheckSynchronize(50) takes the place of the sleep.
    for (int i = 0; i < 600 && slot_->Busy(); ++i) pump ? (void)kw::CheckSynchronize(50) : Sleep(50);
    ASSERT_FALSE(slot_->Busy()) << "the loader did not end";
    // A call queued just before Busy turned false would otherwise stay unrun; this last pass
    // delivers it.
    if (pump) kw::CheckSynchronize();
  }

  std::string File(const std::string& name) const { return ::File(folder_, name); }
  void PutFile(const std::string& name, const std::string& contents) const {
    std::ofstream(folder_.Path(name), std::ios::binary) << contents;
  }
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The last-write time of a file in the folder, set or read.
  FILETIME WriteTime(const std::string& name, const FILETIME* set = nullptr) const {
    // FILE_WRITE_ATTRIBUTES lets SetFileTime change the time through this handle. A file that
    // cannot be opened gives a zeroed FILETIME.
    HANDLE file = CreateFileA(folder_.Path(name).c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME time{};
    if (file == INVALID_HANDLE_VALUE) return time;
    if (set) SetFileTime(file, nullptr, nullptr, set);
    GetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
    return time;
  }

  // Members are destroyed in reverse order. slot_, whose callback writes shown_ and image_,
  // therefore goes before them, and the server goes before the folder.
  TempDir folder_;
  LoopbackHttpServer server_;
  Shown shown_;
  kw::TPicture image_;
  std::shared_ptr<kw::TBannerSlot> slot_;
};

// Only the first line names the picture, as a path relative to the server root.
const std::string kDescription = "pics/banner.jpg\r\nfurther lines are not read\r\n";

TEST_F(Banner, FetchesTheDescriptionAndPictureWritesBothAndShowsThePicture) {
  const std::string picture = MakeJpeg(120, 40);
  server_.Serve("/prod_banner.php", kDescription);
  server_.Serve("/pics/banner.jpg", picture);
  // Old files stand in the folder, so the test shows they are replaced and not merely created.
  PutFile("banner.txt", "old/banner.jpg\r\n");
  PutFile("banner.jpg", MakeJpeg(8, 8));

  Refresh();

  // Each refresh makes exactly two requests: first the description, then the picture path it
  // names.
  EXPECT_EQ(server_.Requests(), (std::vector<std::string>{"/prod_banner.php", "/pics/banner.jpg"}));
  EXPECT_EQ(File("banner.txt"), kDescription);
  EXPECT_EQ(File("banner.jpg"), picture);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"banner.jpg", "banner.txt"})) << "no temporary file is left";
  EXPECT_EQ(shown_.count, 1);
  EXPECT_EQ(shown_.width, 120);
  EXPECT_EQ(shown_.height, 40);
}

TEST_F(Banner, AnIdenticalDownloadWritesNothingButIsFetchedAndShownAgain) {
  server_.Serve("/prod_banner.php", kDescription);
  server_.Serve("/pics/banner.jpg", MakeJpeg(60, 20));
  Refresh();
  const FILETIME old{0x2A69C000, 0x01C0F2C6};  // a day in 2001
  // The files get a time that no fresh write would give, so an unchanged time proves neither file
  // was rewritten.
  WriteTime("banner.txt", &old);
  WriteTime("banner.jpg", &old);

  Refresh();

  // Two requests per tick makes four after two ticks.
  EXPECT_EQ(server_.Requests().size(), 4u) << "the second tick asks the server again, not a cache";
  const FILETIME text = WriteTime("banner.txt"), picture = WriteTime("banner.jpg");
  EXPECT_EQ(CompareFileTime(&old, &text), 0);
  EXPECT_EQ(CompareFileTime(&old, &picture), 0);
  EXPECT_EQ(shown_.count, 2);
}

// Every way a refresh can fail keeps the picture shown, and keeps the files it did not get anew.
TEST_F(Banner, AFailedStepKeepsTheOldFilesAndPicture) {
  // One valid picture serves every case; only the server's answers change.
  const std::string valid = MakeJpeg(64, 32);
  const struct Case {
    const char* name;
    bool serverDown;
    std::optional<std::string> description;  // nullopt: 404
    std::optional<std::string> image;        // nullopt: 404
    std::vector<std::string> requests;
    bool descriptionRenewed;
  } cases[] = {
      {"server down", true, kDescription, valid, {}, false},
      {"description missing", false, std::nullopt, valid, {"/prod_banner.php"}, false},
      {"empty description", false, "", valid, {"/prod_banner.php"}, true},
      {"description with an empty first line", false, "\r\npics/banner.jpg\r\n", valid, {"/prod_banner.php"}, true},
      {"picture missing", false, kDescription, std::nullopt, {"/prod_banner.php", "/pics/banner.jpg"}, true},
      {"not a JPEG", false, kDescription, "GIF89a and more", {"/prod_banner.php", "/pics/banner.jpg"}, true},
      {"corrupt JPEG", false, kDescription, "\xFF\xD8\xFF\xDB\x00\x43garbage", {"/prod_banner.php", "/pics/banner.jpg"},
       true},
      {"truncated JPEG", false, kDescription, valid.substr(0, valid.size() / 2), {"/prod_banner.php", "/pics/banner.jpg"},
       true},
  };
  // Each case gets its own server, while the folder and slot are shared. The files and shown_ are
  // therefore reset every round.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttpServer server;
    if (c.description) server.Serve("/prod_banner.php", *c.description);
    if (c.image) server.Serve("/pics/banner.jpg", *c.image);
    if (c.serverDown) server.Stop();
    PutFile("banner.txt", "old/banner.jpg\r\n");
    PutFile("banner.jpg", "old picture");
    shown_ = {};

    // The root is passed without the trailing slash that Source adds, yet the expected request
    // paths below still begin with a single slash.
    ASSERT_TRUE(kw::StartBannerLoader(slot_, {server.Root(), folder_.Path() + "\\"}));
    WaitForLoader(true);

    EXPECT_EQ(server.Requests(), c.requests);
    // Once a description arrives it is written as received, even when it is empty or its first
    // line is empty. Only a missing description or an unreachable server leaves the old text.
    EXPECT_EQ(File("banner.txt"), c.descriptionRenewed ? *c.description : "old/banner.jpg\r\n");
    // In no case does a picture reach the folder or the window, so the old picture file stays as
    // it was.
    EXPECT_EQ(File("banner.jpg"), "old picture");
    EXPECT_EQ(shown_.count, 0);
  }
}

TEST_F(Banner, PicturesLargerThan4096EitherWayAreDropped) {
  const struct {
    int width, height;
    bool shown;
  } cases[] = {{4096, 2, true}, {4097, 2, false}, {2, 4097, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    server_.Serve("/prod_banner.php", kDescription);
    server_.Serve("/pics/banner.jpg", MakeJpeg(c.width, c.height));
    shown_ = {};
    Refresh();
    EXPECT_EQ(shown_.count, c.shown ? 1 : 0);
    // Only the width is compared; the one shown case has a height of 2.
    if (c.shown) {
      EXPECT_EQ(shown_.width, c.width);
    }
  }
}

// The description's path is appended to the root as it stands. A leading slash therefore gives the
// request path //pics/banner.jpg, which the server must serve exactly.
TEST_F(Banner, ALeadingSlashGivesTwoSlashesAfterTheRoot) {
  server_.Serve("/prod_banner.php", "/pics/banner.jpg\n");
  server_.Serve("//pics/banner.jpg", MakeJpeg(30, 10));
  Refresh();
  EXPECT_EQ(server_.Requests(), (std::vector<std::string>{"/prod_banner.php", "//pics/banner.jpg"}));
  EXPECT_EQ(shown_.count, 1);
}

TEST_F(Banner, ATickWhileALoaderWaitsForTheServerStartsNothing) {
  server_.Serve("/prod_banner.php", kDescription);
  server_.Serve("/pics/banner.jpg", MakeJpeg(30, 10));
  // Hold leaves the description request unanswered until ReleaseHeld, so the loader stays busy
  // while the test ticks again.
  server_.Hold("/prod_banner.php");

  ASSERT_TRUE(kw::StartBannerLoader(slot_, Source()));
  // Waiting up to 30000 ms for the first request makes sure the loader is inside its wait before
  // the extra ticks.
  ASSERT_TRUE(server_.WaitForRequests(1, 30000));
  // While the loader is busy, each further start returns false and adds no request.
  EXPECT_FALSE(kw::StartBannerLoader(slot_, Source()));
  EXPECT_FALSE(kw::StartBannerLoader(slot_, Source()));
  server_.ReleaseHeld();
  WaitForLoader(true);

  EXPECT_EQ(server_.Requests(), (std::vector<std::string>{"/prod_banner.php", "/pics/banner.jpg"}));
  EXPECT_EQ(shown_.count, 1);
  // The slot stops being busy when the loader ends, so a new start is accepted.
  EXPECT_TRUE(kw::StartBannerLoader(slot_, Source())) << "the next tick starts a loader again";
  WaitForLoader(true);
}

TEST_F(Banner, ALoaderThatOutlivesTheWindowDropsItsPicture) {
  server_.Serve("/prod_banner.php", kDescription);
  server_.Serve("/pics/banner.jpg", MakeJpeg(30, 10));

  // The window goes after the picture was handed over, before the GUI thread took it.
  ASSERT_TRUE(kw::StartBannerLoader(slot_, Source()));
  // Not pumping leaves the picture's handover queued for the GUI thread, so Close runs before it
  // is delivered.
  WaitForLoader(false);
  slot_->Close();
  // The queued call runs here and meets a closed slot, so nothing is shown.
  kw::CheckSynchronize();
  EXPECT_EQ(shown_.count, 0);

  // The window goes while the loader waits for the description: the picture is not fetched.
  server_.Hold("/prod_banner.php");
  // A fresh slot is needed because the first one is closed; its callback only counts.
  slot_ = std::make_shared<kw::TBannerSlot>([this](kw::TGraphic&) { ++shown_.count; });
  ASSERT_TRUE(kw::StartBannerLoader(slot_, Source()));
  // Three requests means the two from the first part plus this part's held description request.
  ASSERT_TRUE(server_.WaitForRequests(3, 30000));
  slot_->Close();
  EXPECT_FALSE(kw::StartBannerLoader(slot_, Source())) << "a closed slot starts no loader";
  server_.ReleaseHeld();
  WaitForLoader(true);
  // Still three after release: the closed slot stops the loader before it asks for the picture.
  EXPECT_EQ(server_.Requests().size(), 3u);
  EXPECT_EQ(shown_.count, 0);
}

// Both forms of the root, with and without a trailing slash, open the same URL ending in one
// slash.
TEST(BannerHomePage, TheClickOpensTheServersRootThroughTheShell) {
  struct Call {
    HWND owner;
    std::string verb, file;
    int show;
  };
  std::vector<Call> calls;
  // BannerShellOpen replaces the shell call, so no browser starts. It is reset right after, so
  // later tests see the default again.
  kw::BannerShellOpen = [&](HWND owner, const std::string& verb, const std::string& file, int show) {
    calls.push_back({owner, verb, file, show});
  };
  HWND owner = GetDesktopWindow();
  kw::OpenBannerHomePage(owner, "http://127.0.0.1:8731/");
  kw::OpenBannerHomePage(owner, "http://127.0.0.1:8731");
  kw::BannerShellOpen = nullptr;

  ASSERT_EQ(calls.size(), 2u);
  for (const Call& call : calls) {
    EXPECT_EQ(call.owner, owner);
    EXPECT_EQ(call.verb, "open");
    EXPECT_EQ(call.file, "http://127.0.0.1:8731/");
    EXPECT_EQ(call.show, SW_SHOW);
  }
}

TEST(UrlDownload, TellsTheDocumentFromAnErrorPage) {
  // COM is set up on this thread for the downloads and released by CoUninitialize at the end.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  LoopbackHttpServer server;
  server.Serve("/a.txt", "some text");
  server.Serve("/broken", "the server failed", 500);
  LoopbackHttpServer down;
  down.Stop();
  const struct {
    std::string url;
    std::size_t maxBytes;
    bool ok;
    DWORD status;
    const char* body;
  } cases[] = {
      {server.Root() + "/a.txt", 100, true, 200, "some text"},
      {server.Root() + "/missing", 100000, false, 404, nullptr},
      {server.Root() + "/broken", 100, false, 500, nullptr},
      {server.Root() + "/a.txt", 4, false, 200, nullptr},  // longer than allowed
      {down.Root() + "/a.txt", 100, false, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const kw::TUrlDownload download = kw::DownloadUrl(c.url, c.maxBytes);
    EXPECT_EQ(download.Ok(), c.ok);
    // HttpStatus is checked for failures too, which tells a 404 or 500 apart from a stopped
    // server's 0.
    EXPECT_EQ(download.HttpStatus, c.status);
    if (c.body) {
      EXPECT_EQ(download.Body, c.body);
    }
  }
  CoUninitialize();
}

// Runs the real main window against the test's own server and folder.
class MainWindowBanner : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = kw::CreateOwned<kw::TfrmMainFormSk>(nullptr);
    // The source is set before Show, so the window's timer uses the test's server and folder from
    // its first tick.
    form_->BannerSource = {server_.Root() + "/", folder_.Path() + "\\"};
    form_->Show();
    kwtest::PumpUntilIdle();
  }
  void TearDown() override {
    kw::BannerShellOpen = nullptr;
    // The form is destroyed explicitly, before the server and folder members are destroyed after
    // TearDown.
    form_.reset();
    kwtest::PumpUntilIdle();
  }

  TempDir folder_;
  LoopbackHttpServer server_;
  kw::TOwned<kw::TfrmMainFormSk> form_;
};

TEST_F(MainWindowBanner, TheTimerBringsTheServersPictureIntoTheStrip) {
  // As created, the timer fires every 30000 ms and is enabled from the start.
  EXPECT_EQ(form_->Timer1->Interval(), 30000u);
  EXPECT_TRUE(form_->Timer1->Enabled());
  kw::TPicture* shown = form_->Image1->Picture();
  EXPECT_EQ(shown->Width(), 600) << "the program's own banner until a download arrives";
  server_.Serve("/prod_banner.php", kDescription);
  server_.Serve("/pics/banner.jpg", MakeJpeg(300, 48));

  // The interval is cut to 50 ms so a tick comes soon; the loop gives up after 400 rounds of at
  // least 5 ms each.
  form_->Timer1->SetInterval(50);
  for (int i = 0; i < 400 && shown->Width() != 300; ++i) {
    kw::Application->ProcessMessages();
    Sleep(5);
  }
  // Stopping the timer keeps later ticks from starting loaders after the checks.
  form_->Timer1->SetEnabled(false);

  EXPECT_EQ(shown->Width(), 300);
  EXPECT_EQ(shown->Height(), 48);
  EXPECT_EQ(File(folder_, "banner.txt"), kDescription);
  kwtest::SaveScreenshot(form_->Handle(), "main-window-banner-downloaded");
}

TEST_F(MainWindowBanner, AClickOnThePictureOpensTheHomePage) {
  struct Call {
    HWND owner;
    std::string verb, file;
    int show;
  };
  std::vector<Call> calls;
  kw::BannerShellOpen = [&](HWND owner, const std::string& verb, const std::string& file, int show) {
    calls.push_back({owner, verb, file, show});
  };
  kw::TImage* image = form_->Image1;
  // The press and release go to sPanel3's window, at the centre point computed from the image's
  // Left, Top, Width and Height.
  const LPARAM centre = MAKELPARAM(image->Left() + image->Width() / 2, image->Top() + image->Height() / 2);
  SendMessageA(form_->sPanel3->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, centre);
  SendMessageA(form_->sPanel3->Handle(), WM_LBUTTONUP, 0, centre);
  kwtest::PumpUntilIdle();

  ASSERT_EQ(calls.size(), 1u);
  // The shell call is owned by the main window and opens the server's root with one trailing
  // slash.
  EXPECT_EQ(calls[0].owner, form_->Handle());
  EXPECT_EQ(calls[0].verb, "open");
  EXPECT_EQ(calls[0].file, server_.Root() + "/");
  EXPECT_EQ(calls[0].show, SW_SHOW);
}

}  // namespace
