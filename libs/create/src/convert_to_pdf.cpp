#include "create/convert_to_pdf.hpp"

#include <fmt/format.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>

#include <cos/document.hpp>
#include <cos/object.hpp>
#include <cos/utf8.hpp>
#include <cos/writer.hpp>
#include <fonts/line_wrap.hpp>
#include <fonts/literal_string.hpp>
#include <fonts/win_ansi.hpp>

#include "create/input_kind.hpp"

namespace quill::create {

namespace {

constexpr double kPointsPerPixel = 0.75;  // 96 pixels per inch
constexpr double kMaxPageSide = 14400;    // the largest page readers accept
constexpr double kLetterWidth = 612, kLetterHeight = 792, kMargin = 72;
constexpr double kFontSize = 11, kLeading = 14;

std::unexpected<Error> fail(std::string text) { return std::unexpected(Error{std::move(text)}); }

bool size_allowed(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

cos::Object number_array(std::initializer_list<double> values) {
  cos::Array array;
  for (double v : values) array.push_back(cos::Object(v));
  return cos::Object(std::move(array));
}

// The image XObject of one picture, with its size in pixels.
struct ImageObject {
  cos::Stream stream;
  std::uint32_t width = 0, height = 0;
};

cos::Dictionary image_dictionary(std::uint32_t width, std::uint32_t height, std::string_view space) {
  cos::Dictionary dict;
  dict.set("Type", cos::Object::new_name("XObject"));
  dict.set("Subtype", cos::Object::new_name("Image"));
  dict.set("Width", cos::Object(static_cast<std::int64_t>(width)));
  dict.set("Height", cos::Object(static_cast<std::int64_t>(height)));
  dict.set("ColorSpace", cos::Object::new_name(space));
  dict.set("BitsPerComponent", cos::Object(static_cast<std::int64_t>(8)));
  return dict;
}

std::expected<ImageObject, Error> png_image_object(std::span<const std::uint8_t> bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  struct Free {
    png_image* image;
    ~Free() { png_image_free(image); }
  } guard{&image};
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return fail(fmt::format("the picture is damaged ({})", image.message));
  if (!size_allowed(image.width, image.height)) return fail("the picture is too large");
  // Transparent parts are laid on white, as the page behind them is.
  image.format = PNG_FORMAT_RGB;
  png_color white{255, 255, 255};
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, &white, pixels.data(), 0, nullptr))
    return fail(fmt::format("the picture is damaged ({})", image.message));
  return ImageObject{cos::Stream::new_flate(image_dictionary(image.width, image.height, "DeviceRGB"), pixels),
                     image.width, image.height};
}

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jpeg_fail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void jpeg_quiet(j_common_ptr, int) {}

// Only the header is read: the JPEG data goes into the PDF as it is.
bool read_jpeg_header(std::span<const std::uint8_t> bytes, jpeg_decompress_struct& info, JpegError& error) {
  if (setjmp(error.jump)) return false;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_save_markers(&info, JPEG_APP0 + 14, 0xffff);
  jpeg_read_header(&info, TRUE);
  return true;
}

std::expected<ImageObject, Error> jpeg_image_object(std::span<const std::uint8_t> bytes) {
  jpeg_decompress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpeg_fail;
  error.manager.emit_message = jpeg_quiet;
  const bool read = read_jpeg_header(bytes, info, error);
  const std::uint32_t width = read ? info.image_width : 0, height = read ? info.image_height : 0;
  const int components = read ? info.num_components : 0;
  const bool adobe = read && info.saw_Adobe_marker;
  jpeg_destroy_decompress(&info);
  if (!read) return fail("the picture is damaged");
  if (!size_allowed(width, height)) return fail("the picture is too large");
  std::string_view space = components == 1 ? "DeviceGray" : components == 3 ? "DeviceRGB" : "DeviceCMYK";
  if (components != 1 && components != 3 && components != 4) return fail("the picture's colours can't be read");
  cos::Dictionary dict = image_dictionary(width, height, space);
  dict.set("Filter", cos::Object::new_name("DCTDecode"));
  // Adobe's CMYK JPEGs store every channel inverted.
  if (components == 4 && adobe) dict.set("Decode", number_array({1, 0, 1, 0, 1, 0, 1, 0}));
  return ImageObject{cos::Stream::create(std::move(dict), std::vector<std::uint8_t>(bytes.begin(), bytes.end())), width,
                     height};
}

bool starts_with(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Pages (content stream, resources, size) made into a document's page tree.
struct PageSpec {
  std::string content;
  cos::Dictionary resources;
  double width = 0, height = 0;
};

std::expected<cos::Buffer, Error> write_pages(std::vector<PageSpec> specs) {
  cos::Document document = cos::Document::new_empty();
  const cos::ObjectId tree{1, 0};
  cos::Array kids;
  for (auto& spec : specs) {
    const std::uint32_t content = document.add_object(cos::Object(cos::Stream::new_flate({}, spec.content)));
    cos::Dictionary page;
    page.set("Type", cos::Object::new_name("Page"));
    page.set("Parent", cos::Object(tree));
    page.set("MediaBox", number_array({0, 0, spec.width, spec.height}));
    page.set("Resources", cos::Object(std::move(spec.resources)));
    page.set("Contents", cos::Object(cos::ObjectId{content, 0}));
    kids.push_back(cos::Object(cos::ObjectId{document.add_dictionary(std::move(page)), 0}));
  }
  cos::Dictionary pages;
  pages.set("Type", cos::Object::new_name("Pages"));
  pages.set("Count", cos::Object(static_cast<std::int64_t>(kids.size())));
  pages.set("Kids", cos::Object(std::move(kids)));
  document.set_object(tree.number, tree.generation, cos::Object(std::move(pages)));
  auto written = document.write_full({});
  if (!written) return fail(written.error().message());
  return std::move(*written);
}

}  // namespace

std::expected<cos::Buffer, Error> images_to_pdf(std::span<const std::span<const std::uint8_t>> images) {
  if (images.empty()) return fail("there is no picture");
  std::vector<PageSpec> specs;
  specs.reserve(images.size());
  for (const auto& bytes : images) {
    std::expected<ImageObject, Error> object = starts_with(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'})
                                                   ? png_image_object(bytes)
                                               : starts_with(bytes, {0xff, 0xd8, 0xff})
                                                   ? jpeg_image_object(bytes)
                                                   : fail("only PNG and JPEG pictures can be turned into a PDF");
    if (!object) return std::unexpected(object.error());
    double width = object->width * kPointsPerPixel, height = object->height * kPointsPerPixel;
    const double scale = std::min(1.0, kMaxPageSide / std::max(width, height));
    width = std::max(1.0, width * scale);
    height = std::max(1.0, height * scale);
    PageSpec spec;
    spec.width = width;
    spec.height = height;
    cos::Dictionary xobjects;
    xobjects.set("Im0", cos::Object(std::move(object->stream)));
    spec.resources.set("XObject", cos::Object(std::move(xobjects)));
    spec.content = fmt::format("q {} 0 0 {} 0 0 cm /Im0 Do Q\n", width, height);
    specs.push_back(std::move(spec));
  }
  return write_pages(std::move(specs));
}

std::expected<cos::Buffer, Error> text_to_pdf(std::string_view text) {
  const std::string clean = cos::utf8::lossy(text);
  const std::vector<std::string> lines = fonts::wrap_helvetica_lines(clean, kFontSize, kLetterWidth - 2 * kMargin);
  const auto per_page = static_cast<std::size_t>((kLetterHeight - 2 * kMargin) / kLeading);
  cos::Dictionary font;
  font.set("Type", cos::Object::new_name("Font"));
  font.set("Subtype", cos::Object::new_name("Type1"));
  font.set("BaseFont", cos::Object::new_name("Helvetica"));
  font.set("Encoding", cos::Object::new_name("WinAnsiEncoding"));
  std::vector<PageSpec> specs;
  for (std::size_t first = 0; first < lines.size() || specs.empty(); first += per_page) {
    PageSpec spec;
    spec.width = kLetterWidth;
    spec.height = kLetterHeight;
    cos::Dictionary fonts_used;
    fonts_used.set("F1", cos::Object(font));
    spec.resources.set("Font", cos::Object(std::move(fonts_used)));
    spec.content = fmt::format("BT /F1 {} Tf {} TL {} {} Td\n", kFontSize, kLeading, kMargin,
                               kLetterHeight - kMargin - kFontSize);
    for (std::size_t i = first; i < std::min(lines.size(), first + per_page); ++i)
      spec.content += fmt::format("{} '\n", fonts::pdf_literal_string(fonts::win_ansi_text(lines[i])));
    spec.content += "ET\n";
    specs.push_back(std::move(spec));
    if (lines.empty()) break;
  }
  return write_pages(std::move(specs));
}

std::expected<cos::Buffer, Error> convert_input_to_pdf(std::string_view name, std::span<const std::uint8_t> bytes) {
  switch (detect_input_kind(name, bytes)) {
    case InputKind::Image: {
      const std::span<const std::uint8_t> one[] = {bytes};
      return images_to_pdf(one);
    }
    case InputKind::Text:
      return text_to_pdf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    case InputKind::Pdf: return fail("the file is already a PDF");
    case InputKind::Unknown: break;
  }
  return fail("the file is not a PDF, a picture or a text file");
}

}  // namespace quill::create
