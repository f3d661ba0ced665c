#include "picture_decoders.hpp"

#include <gif_lib.h>
#include <openjpeg.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace quill::create {

namespace {

std::unexpected<Error> fail(std::string text) { return std::unexpected(Error{std::move(text)}); }

const char* const damaged = "the picture is damaged";
const char* const too_large = "the picture is too large";

// ---- TIFF ----

struct MemoryFile {
  std::span<const std::uint8_t> bytes;
  std::uint64_t position = 0;
};

tmsize_t tiff_read(thandle_t handle, void* out, tmsize_t size) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (size <= 0 || file->position >= file->bytes.size()) return 0;
  const auto n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), file->bytes.size() - file->position);
  std::memcpy(out, file->bytes.data() + file->position, n);
  file->position += n;
  return static_cast<tmsize_t>(n);
}
tmsize_t tiff_write(thandle_t, void*, tmsize_t) { return -1; }
toff_t tiff_seek(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  std::uint64_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->bytes.size() : 0;
  if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
  file->position = base + offset;
  return file->position;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t handle) { return static_cast<MemoryFile*>(handle)->bytes.size(); }
int tiff_map(thandle_t, void**, toff_t*) { return 0; }
void tiff_unmap(thandle_t, void*, toff_t) {}
int tiff_quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The colour of an RGBA pixel with 8-bit alpha laid on white.
std::uint8_t on_white(std::uint32_t colour, std::uint32_t alpha) {
  return static_cast<std::uint8_t>((colour * alpha + 255 * (255 - alpha) + 127) / 255);
}

// ---- GIF ----

struct GifSource {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
};

int gif_read(GifFileType* gif, GifByteType* out, int size) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  if (size <= 0) return 0;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), source->bytes.size() - source->position);
  std::memcpy(out, source->bytes.data() + source->position, n);
  source->position += n;
  return static_cast<int>(n);
}

// ---- JPEG 2000 ----

struct Jp2Source {
  std::span<const std::uint8_t> bytes;
  std::uint64_t position = 0;
};

OPJ_SIZE_T jp2_read(void* out, OPJ_SIZE_T size, void* user) {
  auto* source = static_cast<Jp2Source*>(user);
  if (source->position >= source->bytes.size()) return static_cast<OPJ_SIZE_T>(-1);
  const auto n = std::min<std::uint64_t>(size, source->bytes.size() - source->position);
  std::memcpy(out, source->bytes.data() + source->position, n);
  source->position += n;
  return static_cast<OPJ_SIZE_T>(n);
}
OPJ_OFF_T jp2_skip(OPJ_OFF_T count, void* user) {
  auto* source = static_cast<Jp2Source*>(user);
  if (count < 0) return -1;
  const auto n = std::min<std::uint64_t>(static_cast<std::uint64_t>(count), source->bytes.size() - source->position);
  source->position += n;
  return static_cast<OPJ_OFF_T>(n);
}
OPJ_BOOL jp2_seek(OPJ_OFF_T offset, void* user) {
  auto* source = static_cast<Jp2Source*>(user);
  if (offset < 0 || static_cast<std::uint64_t>(offset) > source->bytes.size()) return OPJ_FALSE;
  source->position = static_cast<std::uint64_t>(offset);
  return OPJ_TRUE;
}
void jp2_quiet(const char*, void*) {}

bool starts_with(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

}  // namespace

bool picture_size_allowed(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

std::expected<RgbPicture, Error> decode_tiff(std::span<const std::uint8_t> bytes) {
  MemoryFile file{bytes};
  std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
  if (!options) return fail(damaged);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), tiff_quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), tiff_quiet, nullptr);
  // One strip or tile buffer at most this large; the pixels are counted below.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), 256 * 1024 * 1024);
  std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(
      TIFFClientOpenExt("picture", "rm", &file, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size, tiff_map,
                        tiff_unmap, options.get()),
      TIFFClose);
  if (!tiff) return fail(damaged);
  std::uint32_t width = 0, height = 0;
  if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
    return fail(damaged);
  if (!picture_size_allowed(width, height)) return fail(too_large);
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
  if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
    return fail(damaged);
  RgbPicture out{width, height, {}};
  out.rgb.resize(raster.size() * 3);
  for (std::size_t i = 0; i < raster.size(); ++i) {
    const std::uint32_t p = raster[i], a = TIFFGetA(p);
    out.rgb[3 * i] = on_white(TIFFGetR(p), a);
    out.rgb[3 * i + 1] = on_white(TIFFGetG(p), a);
    out.rgb[3 * i + 2] = on_white(TIFFGetB(p), a);
  }
  return out;
}

std::expected<RgbPicture, Error> decode_gif(std::span<const std::uint8_t> bytes) {
  GifSource source{bytes};
  int error = 0;
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(DGifOpen(&source, gif_read, &error), [](GifFileType* g) {
    int ignored = 0;
    DGifCloseFile(g, &ignored);
  });
  if (!gif) return fail(damaged);
  const auto width = static_cast<std::uint64_t>(std::max(0, gif->SWidth));
  const auto height = static_cast<std::uint64_t>(std::max(0, gif->SHeight));
  if (!picture_size_allowed(width, height)) return fail(width == 0 || height == 0 ? damaged : too_large);

  // Records up to the first frame, read line by line, so that nothing but
  // the checked frame is ever held.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) != GIF_OK) return fail(damaged);
    if (record == TERMINATE_RECORD_TYPE) return fail(damaged);
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK) return fail(damaged);
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock control;
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
      }
      while (block) {
        if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK) return fail(damaged);
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.get()) != GIF_OK) return fail(damaged);
    break;
  }
  const GifImageDesc& desc = gif->Image;
  if (desc.Width <= 0 || desc.Height <= 0) return fail(damaged);
  if (!picture_size_allowed(static_cast<std::uint64_t>(desc.Width), static_cast<std::uint64_t>(desc.Height)))
    return fail(too_large);
  const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  if (!map) return fail(damaged);

  std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
  RgbPicture out{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
  out.rgb.assign(width * height * 3, 255);
  auto put_row = [&](int y) {
    const std::int64_t row = static_cast<std::int64_t>(desc.Top) + y;
    if (row < 0 || row >= static_cast<std::int64_t>(height)) return;
    for (int x = 0; x < desc.Width; ++x) {
      const std::int64_t column = static_cast<std::int64_t>(desc.Left) + x;
      if (column < 0 || column >= static_cast<std::int64_t>(width)) continue;
      const int index = line[static_cast<std::size_t>(x)];
      if (index == transparent || index >= map->ColorCount) continue;
      const GifColorType colour = map->Colors[index];
      std::uint8_t* pixel = &out.rgb[(static_cast<std::size_t>(row) * width + static_cast<std::size_t>(column)) * 3];
      pixel[0] = colour.Red, pixel[1] = colour.Green, pixel[2] = colour.Blue;
    }
  };
  if (desc.Interlace) {
    constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = start[pass]; y < desc.Height; y += step[pass]) {
        if (DGifGetLine(gif.get(), line.data(), desc.Width) != GIF_OK) return fail(damaged);
        put_row(y);
      }
  } else {
    for (int y = 0; y < desc.Height; ++y) {
      if (DGifGetLine(gif.get(), line.data(), desc.Width) != GIF_OK) return fail(damaged);
      put_row(y);
    }
  }
  return out;
}

std::expected<RgbPicture, Error> decode_jpeg2000(std::span<const std::uint8_t> bytes) {
  const bool codestream = starts_with(bytes, {0xff, 0x4f, 0xff, 0x51});
  std::unique_ptr<opj_codec_t, void (*)(opj_codec_t*)> codec(opj_create_decompress(codestream ? OPJ_CODEC_J2K
                                                                                                : OPJ_CODEC_JP2),
                                                             opj_destroy_codec);
  if (!codec) return fail(damaged);
  opj_set_error_handler(codec.get(), jp2_quiet, nullptr);
  opj_set_warning_handler(codec.get(), jp2_quiet, nullptr);
  opj_set_info_handler(codec.get(), jp2_quiet, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(codec.get(), &parameters)) return fail(damaged);

  Jp2Source source{bytes};
  std::unique_ptr<opj_stream_t, void (*)(opj_stream_t*)> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE),
                                                                opj_stream_destroy);
  if (!stream) return fail(damaged);
  opj_stream_set_user_data(stream.get(), &source, nullptr);
  opj_stream_set_user_data_length(stream.get(), bytes.size());
  opj_stream_set_read_function(stream.get(), jp2_read);
  opj_stream_set_skip_function(stream.get(), jp2_skip);
  opj_stream_set_seek_function(stream.get(), jp2_seek);

  opj_image_t* raw = nullptr;
  if (!opj_read_header(stream.get(), codec.get(), &raw) || !raw) {
    if (raw) opj_image_destroy(raw);
    return fail(damaged);
  }
  std::unique_ptr<opj_image_t, void (*)(opj_image_t*)> image(raw, opj_image_destroy);
  const std::uint64_t width = image->x1 > image->x0 ? image->x1 - image->x0 : 0;
  const std::uint64_t height = image->y1 > image->y0 ? image->y1 - image->y0 : 0;
  if (!picture_size_allowed(width, height)) return fail(width == 0 || height == 0 ? damaged : too_large);
  if (image->numcomps != 1 && image->numcomps < 3) return fail("the picture's colours can't be read");
  if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
    return fail(damaged);

  const std::uint32_t channels = image->numcomps == 1 ? 1 : 3;
  for (std::uint32_t c = 0; c < channels; ++c) {
    const opj_image_comp_t& comp = image->comps[c];
    if (!comp.data || comp.w != width || comp.h != height || comp.prec < 1 || comp.prec > 31)
      return fail("the picture's colours can't be read");
  }
  RgbPicture out{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
  out.rgb.resize(width * height * 3);
  for (std::size_t i = 0; i < width * height; ++i) {
    for (std::uint32_t c = 0; c < 3; ++c) {
      const opj_image_comp_t& comp = image->comps[channels == 1 ? 0 : c];
      std::int64_t v = comp.data[i];
      if (comp.sgnd) v += std::int64_t{1} << (comp.prec - 1);
      const std::int64_t max = (std::int64_t{1} << comp.prec) - 1;
      v = std::clamp<std::int64_t>(v, 0, max);
      out.rgb[i * 3 + c] = static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
  }
  return out;
}

}  // namespace quill::create
