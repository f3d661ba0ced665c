// Feeds arbitrary text to the readers of field scripts and typed values:
// the AF call recognisers, the button-script classifier, the number, date
// and mask readers and the calculation notation. The input's first line is
// the pattern or mask, the rest the script or value. Any result is fine but
// a crash, a hang or a sanitizer report.
#include <cstdint>
#include <string_view>

#include "forms/button_action.hpp"
#include "forms/calculation.hpp"
#include "forms/date_time.hpp"
#include "forms/display_format.hpp"
#include "forms/entry_checks.hpp"
#include "forms/field_format.hpp"

using namespace quill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line = input.find('\n');
  const std::string_view pattern = input.substr(0, line == std::string_view::npos ? 0 : line);
  const std::string_view text = line == std::string_view::npos ? input : input.substr(line + 1);

  (void)forms::af_format_builtins(input);
  (void)forms::recognise_range_validation(input);
  if (const auto calculation = forms::recognise_calculation(input))
    (void)forms::evaluate_calculation(*calculation, [](std::string_view) { return std::vector<std::string>{"1"}; });
  (void)forms::recognise_action_script(input);
  (void)forms::read_number(text);
  if (const auto date = forms::read_date_time(text, pattern)) (void)forms::write_date_time(*date, pattern);
  (void)forms::apply_mask(pattern, text);
  (void)forms::check_format({forms::FieldFormat::Special{3}}, "f", text);
  return 0;
}
