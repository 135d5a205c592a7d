#include "platform/presenter.h"

#include <SDL.h>
#include <png.h>

#include <bit>
#include <cstring>

namespace platform {

bool WriteSurfacePng(const Surface& surface, const std::string& path) {
  if (surface.IsEmpty()) return false;
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(surface.Width());
  image.height = static_cast<png_uint_32>(surface.Height());
  // The word 0xAARRGGBB is the bytes B, G, R, A on a little-endian machine.
  image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  const png_int_32 rowStride = static_cast<png_int_32>(surface.Pitch()) * 4;  // in components
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, surface.Pixels(), rowStride, nullptr);
  png_image_free(&image);
  return ok != 0;
}

bool HeadlessPresenter::Present(const Surface& frame) {
  if (lastFrame_.Width() != frame.Width() || lastFrame_.Height() != frame.Height())
    lastFrame_.Reset(frame.Width(), frame.Height());
  lastFrame_.CopyRect(frame, frame.Bounds(), 0, 0);
  ++frameCount_;
  return true;
}

bool HeadlessPresenter::WritePng(const std::string& path) const {
  if (frameCount_ == 0) return false;
  return WriteSurfacePng(lastFrame_, path);
}

std::unique_ptr<SdlPresenter> SdlPresenter::Create(SDL_Window* window, int logicalWidth,
                                                   int logicalHeight) {
  if (window == nullptr || logicalWidth <= 0 || logicalHeight <= 0) return nullptr;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) return nullptr;
  if (SDL_RenderSetLogicalSize(renderer, logicalWidth, logicalHeight) != 0) {
    SDL_DestroyRenderer(renderer);
    return nullptr;
  }
  return std::make_unique<SdlPresenter>(CreateKey{}, renderer);
}

SdlPresenter::~SdlPresenter() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
}

bool SdlPresenter::Present(const Surface& frame) {
  if (frame.IsEmpty()) return false;
  if (texture_ == nullptr || textureWidth_ != frame.Width() || textureHeight_ != frame.Height()) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    // SDL's ARGB8888 is the same 32-bit word 0xAARRGGBB.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 frame.Width(), frame.Height());
    if (texture_ == nullptr) return false;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    textureWidth_ = frame.Width();
    textureHeight_ = frame.Height();
  }
  if (SDL_UpdateTexture(texture_, nullptr, frame.Pixels(), frame.Pitch() * 4) != 0) return false;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0) return false;
  SDL_RenderPresent(renderer_);
  return true;
}

}  // namespace platform
