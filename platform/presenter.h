#pragma once
// Presenters show finished frames: in an SDL window, or kept in memory by the
// headless presenter (tests, CI, screenshots).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/raster_surface.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows the frame; false when it could not be shown.
  virtual bool Present(const Surface& frame) = 0;
};

// Writes the surface as an 8-bit RGBA PNG file, alpha included. False when
// the surface is empty or the file cannot be written.
bool WriteSurfacePng(const Surface& surface, const std::string& path);

// Keeps a copy of the last frame presented.
class HeadlessPresenter : public Presenter {
 public:
  bool Present(const Surface& frame) override;
  const Surface& LastFrame() const { return lastFrame_; }
  // Frames presented so far.
  uint32_t FrameCount() const { return frameCount_; }
  // Writes the last frame as PNG; false before the first frame or when the
  // file cannot be written.
  bool WritePng(const std::string& path) const;

 private:
  Surface lastFrame_;
  uint32_t frameCount_ = 0;
};

// Presents through an SDL renderer of a window: the frame is uploaded to a
// streaming texture and drawn scaled to the renderer's logical size (the
// window, or the whole desktop in full-screen-desktop mode, letterboxed).
class SdlPresenter : public Presenter {
 public:
  // A presenter for the window (borrowed; it must outlive the presenter);
  // null when SDL cannot make a renderer for it.
  static std::unique_ptr<SdlPresenter> Create(SDL_Window* window, int logicalWidth = 1024,
                                              int logicalHeight = 768);
  ~SdlPresenter() override;
  SdlPresenter(const SdlPresenter&) = delete;
  SdlPresenter& operator=(const SdlPresenter&) = delete;

  bool Present(const Surface& frame) override;

  // Only Create makes presenters.
  class CreateKey {
    friend class SdlPresenter;
    CreateKey() = default;
  };
  SdlPresenter(CreateKey, SDL_Renderer* renderer) : renderer_(renderer) {}

 private:
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
};

}  // namespace platform
