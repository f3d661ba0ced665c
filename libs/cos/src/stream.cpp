#include <algorithm>

#include <filters/decode.hpp>
#include <filters/error.hpp>
#include <filters/flate.hpp>

#include "cos/limits.hpp"
#include "cos/object.hpp"

namespace quill::cos {

namespace {

std::span<const std::uint8_t> as_span(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A parameter as get_integer reads it; a missing dictionary or an unusable
// value gives the default.
std::int64_t param(const Dictionary* parms, std::string_view key, std::int64_t fallback) {
  if (!parms) return fallback;
  return parms->get_integer(key).value_or(fallback);
}

}  // namespace

Stream Stream::create(Dictionary dict, std::vector<std::uint8_t> bytes) {
  return Stream(std::move(dict), SharedBytes::from_vector(std::move(bytes)));
}

Stream Stream::create(Dictionary dict, std::string_view bytes) {
  return Stream(std::move(dict), SharedBytes::from_copy(as_span(bytes)));
}

Stream Stream::new_flate(Dictionary dict, std::span<const std::uint8_t> bytes) {
  dict.set("Filter", Object::new_name("FlateDecode"));
  dict.remove("DecodeParms");
  return Stream(std::move(dict), SharedBytes::from_vector(filters::flate_encode(bytes)));
}

Stream Stream::new_flate(Dictionary dict, std::string_view bytes) { return new_flate(std::move(dict), as_span(bytes)); }

std::vector<filters::FilterStep> Stream::filter_chain() const {
  std::vector<const Name*> names;
  if (const Object* f = dict.get("Filter")) {
    if (auto* n = f->as_name()) {
      names.push_back(n);
    } else if (auto* a = f->as_array()) {
      for (auto& e : *a)
        if (auto* n = e.as_name()) names.push_back(n);
    }
  }

  // The parameter dictionary of each name, paired by position among the names.
  std::vector<const Dictionary*> parms(names.size(), nullptr);
  if (const Object* p = dict.get("DecodeParms")) {
    if (auto* d = p->as_dictionary()) {
      if (!parms.empty()) parms[0] = d;
    } else if (auto* a = p->as_array()) {
      for (std::size_t i = 0; i < names.size() && i < a->size(); ++i) {
        const Object& e = (*a)[i];
        if (auto* d = e.as_dictionary())
          parms[i] = d;
        else if (auto* s = e.as_stream())
          parms[i] = &s->dict;
      }
    }
  }

  std::vector<filters::FilterStep> steps;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i]->bytes == "Crypt") continue;  // still counted in the pairing above
    filters::FilterStep step;
    step.filter = filters::parse_filter_name(std::string_view(names[i]->bytes));
    step.predictor = param(parms[i], "Predictor", 1);
    step.colors = param(parms[i], "Colors", 1);
    step.bits_per_component = param(parms[i], "BitsPerComponent", 8);
    step.columns = param(parms[i], "Columns", 1);
    step.early_change = param(parms[i], "EarlyChange", 1);
    steps.push_back(std::move(step));
  }
  return steps;
}

namespace {

std::expected<std::vector<std::uint8_t>, Error> run_chain(const Stream& s, std::vector<filters::FilterStep> steps,
                                                           std::uint64_t limit, bool strict) {
  auto bytes = s.data.bytes();
  if (steps.empty()) {
    if (bytes.size() > limit)
      return std::unexpected(Error::decode(filters::Error{filters::LimitExceeded{limit}}.message()));
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }
  auto out = filters::decode_stream_filters(steps, bytes, limit, strict);
  if (!out) return std::unexpected(Error::decode(out.error().message()));
  return std::move(*out);
}

}  // namespace

std::expected<std::vector<std::uint8_t>, Error> Stream::decode_strict() const {
  return run_chain(*this, filter_chain(), limits::decode_limit, true);
}

std::expected<std::vector<std::uint8_t>, Error> Stream::decode_lenient(std::uint64_t limit) const {
  return run_chain(*this, filter_chain(), std::min(limit, limits::decode_limit), false);
}

std::expected<std::vector<std::uint8_t>, Error> Stream::decode_first_filter(std::uint64_t limit) const {
  auto steps = filter_chain();
  if (steps.size() > 1) steps.resize(1);
  return run_chain(*this, std::move(steps), std::min(limit, limits::decode_limit), true);
}

bool Stream::eq(const Stream& other) const { return dict.eq(other.dict) && data.eq(other.data); }

}  // namespace quill::cos
