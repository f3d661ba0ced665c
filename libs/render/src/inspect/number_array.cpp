#include "inspect/number_array.hpp"

namespace quill::render {

std::optional<std::vector<float>> number_array(fz_context* ctx, pdf_obj* dict, const char* key) {
  pdf_obj* array = nullptr;
  int length = -1;
  if (mupdf_try(ctx, [&] {
        array = pdf_dict_gets(ctx, dict, key);
        if (pdf_is_array(ctx, array)) length = pdf_array_len(ctx, array);
      })) {
    return std::nullopt;
  }
  if (length < 0) return std::nullopt;
  std::vector<float> values(static_cast<std::size_t>(length));
  float* out = values.data();
  int numbers = 1;
  if (mupdf_try(ctx, [&] {
        for (int i = 0; i < length && numbers; ++i) {
          pdf_obj* item = pdf_array_get(ctx, array, i);
          if (pdf_is_int(ctx, item)) {
            out[i] = static_cast<float>(pdf_to_int64(ctx, item));
          } else if (pdf_is_real(ctx, item)) {
            out[i] = pdf_to_real(ctx, item);
          } else {
            numbers = 0;
          }
        }
      })) {
    return std::nullopt;
  }
  if (!numbers) return std::nullopt;
  return values;
}

}  // namespace quill::render
