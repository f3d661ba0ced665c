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
#include <cos/text_string.hpp>
#include <cos/writer.hpp>
#include <fonts/line_wrap.hpp>
#include <fonts/literal_string.hpp>
#include <fonts/win_ansi.hpp>

#include "create/input_kind.hpp"
#include "picture_decoders.hpp"

namespace quill::create {

namespace {

constexpr double kPointsPerPixel = 0.75;  // 96 pixels per inch
constexpr double kMaxPageSide = 14400;    // the largest page readers accept
constexpr double kLetterWidth = 612, kLetterHeight = 792, kMargin = 72;
constexpr double kFontSize = 11, kLeading = 14;

std::unexpected<Error> fail(std::string text) { return std::unexpected(Error{std::move(text)}); }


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
  if (!picture_size_allowed(image.width, image.height)) return fail("the picture is too large");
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
  if (!picture_size_allowed(width, height)) return fail("the picture is too large");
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

cos::Document document_of(std::vector<PageSpec> specs) {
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
  return document;
}

std::expected<cos::Buffer, Error> written(std::expected<cos::Document, Error> document) {
  if (!document) return std::unexpected(document.error());
  auto bytes = document->write_full({});
  if (!bytes) return fail(bytes.error().message());
  return std::move(*bytes);
}

std::expected<ImageObject, Error> rgb_image_object(std::expected<RgbPicture, Error> picture) {
  if (!picture) return std::unexpected(picture.error());
  return ImageObject{cos::Stream::new_flate(image_dictionary(picture->width, picture->height, "DeviceRGB"),
                                            picture->rgb),
                     picture->width, picture->height};
}

std::expected<ImageObject, Error> image_object(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'})) return png_image_object(bytes);
  if (starts_with(bytes, {0xff, 0xd8, 0xff})) return jpeg_image_object(bytes);
  if (starts_with(bytes, {'I', 'I', 0x2a, 0}) || starts_with(bytes, {'M', 'M', 0, 0x2a}) ||
      starts_with(bytes, {'I', 'I', 0x2b, 0}) || starts_with(bytes, {'M', 'M', 0, 0x2b}))
    return rgb_image_object(decode_tiff(bytes));
  if (starts_with(bytes, {'G', 'I', 'F', '8', '7', 'a'}) || starts_with(bytes, {'G', 'I', 'F', '8', '9', 'a'}))
    return rgb_image_object(decode_gif(bytes));
  if (starts_with(bytes, {0, 0, 0, 0x0c, 'j', 'P', ' ', ' ', '\r', '\n', 0x87, '\n'}) ||
      starts_with(bytes, {0xff, 0x4f, 0xff, 0x51}))
    return rgb_image_object(decode_jpeg2000(bytes));
  return fail("only PNG, JPEG, TIFF, GIF and JPEG 2000 pictures can be turned into a PDF");
}

bool usable_page_size(const PageSize& size) {
  return std::isfinite(size.width) && std::isfinite(size.height) && size.width >= 1 && size.height >= 1 &&
         size.width <= kMaxPageSide && size.height <= kMaxPageSide;
}

// The Windows-1252 characters of the bytes 0x80-0x9F; the five unassigned
// ones are read as the C1 controls of the same value, as Windows does.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool valid_utf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    if (cos::utf8::next(text, pos) == cos::utf8::replacement) {
      // A genuine U+FFFD is three bytes long; a malformed sequence one.
      if (pos - at != 3) return false;
    }
  }
  return true;
}

std::string utf16_text(std::span<const std::uint8_t> bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](std::size_t i) -> char32_t {
    return big_endian ? (bytes[i] << 8 | bytes[i + 1]) : (bytes[i + 1] << 8 | bytes[i]);
  };
  const std::size_t count = bytes.size() / 2;
  for (std::size_t i = 0; i < count; ++i) {
    char32_t c = unit(2 * i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count) {
      const char32_t low = unit(2 * (i + 1));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    cos::utf8::append(out, c);  // a lone surrogate becomes U+FFFD
  }
  if (bytes.size() % 2 != 0) cos::utf8::append(out, cos::utf8::replacement);
  return out;
}

}  // namespace

std::string decode_text(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, {0xef, 0xbb, 0xbf})) return cos::utf8::lossy(std::string_view(
      reinterpret_cast<const char*>(bytes.data()) + 3, bytes.size() - 3));
  if (starts_with(bytes, {0xff, 0xfe})) return utf16_text(bytes.subspan(2), false);
  if (starts_with(bytes, {0xfe, 0xff})) return utf16_text(bytes.subspan(2), true);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (valid_utf8(text)) return std::string(text);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) cos::utf8::append(out, b >= 0x80 && b <= 0x9f ? kWindows1252High[b - 0x80] : b);
  return out;
}

std::expected<cos::Document, Error> pdf_from_images(std::span<const Picture> pictures,
                                                    std::optional<PageSize> page_size) {
  if (pictures.empty()) return fail("there is no picture");
  if (page_size && !usable_page_size(*page_size)) return fail("the page size is not usable");
  std::vector<PageSpec> specs;
  specs.reserve(pictures.size());
  for (const Picture& picture : pictures) {
    auto object = image_object(picture.bytes);
    if (!object) return std::unexpected(object.error());
    double width = object->width * kPointsPerPixel, height = object->height * kPointsPerPixel;
    PageSpec spec;
    double x = 0, y = 0;
    if (page_size) {
      const double scale = std::min(page_size->width / width, page_size->height / height);
      width *= scale;
      height *= scale;
      spec.width = page_size->width;
      spec.height = page_size->height;
      x = (spec.width - width) / 2;
      y = (spec.height - height) / 2;
    } else {
      const double scale = std::min(1.0, kMaxPageSide / std::max(width, height));
      width = std::max(1.0, width * scale);
      height = std::max(1.0, height * scale);
      spec.width = width;
      spec.height = height;
    }
    cos::Dictionary xobjects;
    xobjects.set("Im0", cos::Object(std::move(object->stream)));
    spec.resources.set("XObject", cos::Object(std::move(xobjects)));
    spec.content = fmt::format("q {} 0 0 {} {} {} cm /Im0 Do Q\n", width, height, x, y);
    specs.push_back(std::move(spec));
  }
  return document_of(std::move(specs));
}

std::expected<cos::Document, Error> pdf_from_text(std::string_view title, std::string_view text, double page_width,
                                                  double page_height, double font_size) {
  if (!usable_page_size({page_width, page_height})) return fail("the page size is not usable");
  if (!std::isfinite(font_size) || font_size < 1 || font_size > 200) return fail("the font size is not usable");
  const double margin = std::min(kMargin, std::min(page_width, page_height) / 8);
  const double leading = font_size * kLeading / kFontSize;
  const std::string clean = cos::utf8::lossy(text);
  const std::vector<std::string> lines =
      fonts::wrap_helvetica_lines(clean, font_size, std::max(1.0, page_width - 2 * margin));
  const auto per_page = std::max<std::size_t>(1, static_cast<std::size_t>((page_height - 2 * margin) / leading));
  cos::Dictionary font;
  font.set("Type", cos::Object::new_name("Font"));
  font.set("Subtype", cos::Object::new_name("Type1"));
  font.set("BaseFont", cos::Object::new_name("Helvetica"));
  font.set("Encoding", cos::Object::new_name("WinAnsiEncoding"));
  std::vector<PageSpec> specs;
  for (std::size_t first = 0; first < lines.size() || specs.empty(); first += per_page) {
    PageSpec spec;
    spec.width = page_width;
    spec.height = page_height;
    cos::Dictionary fonts_used;
    fonts_used.set("F1", cos::Object(font));
    spec.resources.set("Font", cos::Object(std::move(fonts_used)));
    spec.content =
        fmt::format("BT /F1 {} Tf {} TL {} {} Td\n", font_size, leading, margin, page_height - margin - font_size);
    for (std::size_t i = first; i < std::min(lines.size(), first + per_page); ++i)
      spec.content += fmt::format("{} '\n", fonts::pdf_literal_string(fonts::win_ansi_text(lines[i])));
    spec.content += "ET\n";
    specs.push_back(std::move(spec));
    if (lines.empty()) break;
  }
  cos::Document document = document_of(std::move(specs));
  if (!title.empty()) {
    cos::Dictionary info;
    info.set("Title", cos::text_string_object(cos::utf8::lossy(title)));
    document.trailer.set("Info", cos::Object(cos::ObjectId{document.add_dictionary(std::move(info)), 0}));
  }
  return document;
}

std::expected<cos::Buffer, Error> images_to_pdf(std::span<const std::span<const std::uint8_t>> images) {
  std::vector<Picture> pictures;
  pictures.reserve(images.size());
  for (const auto& bytes : images) pictures.push_back(Picture{{}, bytes});
  return written(pdf_from_images(pictures, std::nullopt));
}

std::expected<cos::Buffer, Error> text_to_pdf(std::string_view text) {
  return written(pdf_from_text({}, text, kLetterWidth, kLetterHeight, kFontSize));
}

std::expected<cos::Buffer, Error> convert_input_to_pdf(std::string_view name, std::span<const std::uint8_t> bytes) {
  switch (detect_input_kind(name, bytes)) {
    case InputKind::Image: {
      const std::span<const std::uint8_t> one[] = {bytes};
      return images_to_pdf(one);
    }
    case InputKind::Text:
      return text_to_pdf(decode_text(bytes));
    case InputKind::Pdf: return fail("the file is already a PDF");
    case InputKind::Unknown: break;
  }
  return fail("the file is not a PDF, a picture or a text file");
}

}  // namespace quill::create
