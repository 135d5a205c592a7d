// Presenters: the headless one keeps the frame and writes it as PNG; the SDL
// one runs under SDL's dummy video driver.

#include "platform/presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "tests/platform/raster_test_util.h"

namespace {

using platform::HeadlessPresenter;
using platform::Surface;

std::filesystem::path TempDir() {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tolva_presenter_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(PresenterTest, HeadlessKeepsACopyOfTheLastFrame) {
  HeadlessPresenter presenter;
  EXPECT_EQ(presenter.FrameCount(), 0u);
  EXPECT_FALSE(presenter.WritePng((TempDir() / "none.png").string())) << "no frame yet";
  Surface frame(5, 3);
  frame.Fill(0xFF102030u);
  ASSERT_TRUE(presenter.Present(frame));
  frame.Fill(0);  // drawing the next frame does not touch the kept one
  EXPECT_EQ(presenter.LastFrame().Pixel(4, 2), 0xFF102030u);
  Surface bigger(7, 4);
  bigger.SetPixel(6, 3, 0x11223344u);
  ASSERT_TRUE(presenter.Present(bigger));
  EXPECT_EQ(presenter.FrameCount(), 2u);
  EXPECT_EQ(presenter.LastFrame().Width(), 7);
  EXPECT_EQ(presenter.LastFrame().Pixel(6, 3), 0x11223344u);
}

TEST(PresenterTest, PngRoundTripKeepsEveryByte) {
  // Pitch wider than the width, and every alpha value.
  Surface frame;
  ASSERT_TRUE(frame.Reset(33, 9, 40));
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 33; ++x)
      frame.SetPixel(x, y, (static_cast<uint32_t>(x * 8 + y) << 24) | static_cast<uint32_t>(x * 0x010305 + y * 0x0700));
  HeadlessPresenter presenter;
  ASSERT_TRUE(presenter.Present(frame));
  const auto path = (TempDir() / "frame.png").string();
  ASSERT_TRUE(presenter.WritePng(path));
  Surface back;
  ASSERT_TRUE(raster_test::ReadPng(path, back));
  ASSERT_EQ(back.Width(), 33);
  ASSERT_EQ(back.Height(), 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 33; ++x) ASSERT_EQ(back.Pixel(x, y), frame.Pixel(x, y)) << x << "," << y;
  std::filesystem::remove_all(TempDir());
}

TEST(PresenterTest, PngWriteFailuresAreReported) {
  Surface frame(2, 2);
  EXPECT_FALSE(platform::WriteSurfacePng(frame, "/nonexistent-folder/x/frame.png"));
  EXPECT_FALSE(platform::WriteSurfacePng(Surface(), (TempDir() / "empty.png").string()));
  std::filesystem::remove_all(TempDir());
}

TEST(PresenterTest, SdlPresenterUnderTheDummyDriver) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("test", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    EXPECT_EQ(platform::SdlPresenter::Create(nullptr), nullptr);
    auto presenter = platform::SdlPresenter::Create(window);
    ASSERT_NE(presenter, nullptr) << SDL_GetError();
    Surface frame(1024, 768);
    frame.Fill(0xFF336699u);
    EXPECT_TRUE(presenter->Present(frame));
    EXPECT_TRUE(presenter->Present(frame));
    Surface other(320, 200);  // a new size makes a new texture
    EXPECT_TRUE(presenter->Present(other));
    EXPECT_FALSE(presenter->Present(Surface()));
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
