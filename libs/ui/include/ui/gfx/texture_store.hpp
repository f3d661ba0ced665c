#pragma once
// Named textures: name -> {ImGui texture id, size, bytes}. The renderer does
// the uploads and frees; without one (headless) ids are counted so draw lists
// can still be inspected. Interface thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <imgui.h>

namespace quill::ui::gfx {

struct Texture {
  ImTextureID id = nullptr;
  int width = 0, height = 0;
  std::size_t bytes = 0;
};

struct TextureBackend {
  // Straight-alpha RGBA rows, top to bottom.
  std::function<ImTextureID(int width, int height, const std::uint8_t* rgba)> create;
  std::function<void(ImTextureID)> destroy;
  std::uint32_t max_side = 8192;  // GL_MAX_TEXTURE_SIZE or maxImageDimension2D
};

class TextureStore {
 public:
  explicit TextureStore(TextureBackend backend = {});
  ~TextureStore();
  TextureStore(const TextureStore&) = delete;
  TextureStore& operator=(const TextureStore&) = delete;

  // Uploads (replacing an older texture of the name); null when the size is
  // empty or beyond the largest side.
  const Texture* upload(const std::string& name, int width, int height, const std::uint8_t* rgba);
  const Texture* find(const std::string& name) const;
  void free(const std::string& name);
  std::size_t total_bytes() const { return total_; }
  std::uint32_t max_side() const { return backend_.max_side; }
  // The renderer's uploads and frees, set once before the first texture.
  void set_backend(TextureBackend backend) { backend_ = std::move(backend); }

 private:
  TextureBackend backend_;
  std::map<std::string, Texture> textures_;
  std::size_t total_ = 0;
  std::uintptr_t next_fake_ = 1;
};

}  // namespace quill::ui::gfx
