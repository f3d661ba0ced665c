#include "ui/gfx/texture_store.hpp"

namespace quill::ui::gfx {

TextureStore::TextureStore(TextureBackend backend) : backend_(std::move(backend)) {}

TextureStore::~TextureStore() {
  for (auto& [name, texture] : textures_)
    if (backend_.destroy) backend_.destroy(texture.id);
}

const Texture* TextureStore::upload(const std::string& name, int width, int height, const std::uint8_t* rgba) {
  if (width <= 0 || height <= 0 || std::uint32_t(width) > backend_.max_side || std::uint32_t(height) > backend_.max_side)
    return nullptr;
  free(name);
  Texture texture;
  texture.id = backend_.create ? backend_.create(width, height, rgba) : reinterpret_cast<ImTextureID>(next_fake_++);
  if (!texture.id) return nullptr;
  texture.width = width;
  texture.height = height;
  texture.bytes = std::size_t(width) * std::size_t(height) * 4;
  total_ += texture.bytes;
  return &(textures_[name] = texture);
}

const Texture* TextureStore::find(const std::string& name) const {
  const auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : &it->second;
}

void TextureStore::free(const std::string& name) {
  const auto it = textures_.find(name);
  if (it == textures_.end()) return;
  if (backend_.destroy) backend_.destroy(it->second.id);
  total_ -= it->second.bytes;
  textures_.erase(it);
}

}  // namespace quill::ui::gfx
