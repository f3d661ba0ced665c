#include "render/destinations.hpp"

#include <cmath>

#include "render/inspection_values.hpp"
#include "render/limits.hpp"

namespace quill::render {
namespace {

// Up to four numbers from the array's element `first` on, each resolved.
std::array<std::optional<float>, 4> fit_numbers(const ObjectSource& source, const cos::Array& array,
                                                std::size_t first) {
  std::array<std::optional<float>, 4> numbers;
  for (std::size_t i = 0; i < 4 && first + i < array.size(); ++i) {
    numbers[i] = number_value(resolve_or_self(source, array[first + i]));
  }
  return numbers;
}

std::optional<std::string> fit_name(const ObjectSource& source, const cos::Array& array) {
  if (array.size() < 2) return std::nullopt;
  const cos::Name* name = resolve_or_self(source, array[1]).as_name();
  if (name == nullptr) return std::nullopt;
  return name->bytes;
}

}  // namespace

void collect_named_destinations(const ObjectSource& source, const cos::Dictionary& node,
                                std::unordered_set<const cos::Dictionary*>& visited, std::uint32_t depth,
                                std::unordered_map<std::string, const cos::Object*>& map) {
  if (depth > max_name_tree_depth || !visited.insert(&node).second) return;
  if (const cos::Object* names = node.get("Names")) {
    if (const cos::Array* array = resolve_or_self(source, *names).as_array()) {
      for (std::size_t i = 0; i + 1 < array->size(); i += 2) {
        const cos::Object& key = resolve_or_self(source, (*array)[i]);
        if (const cos::String* s = key.as_string()) {
          map.emplace(s->bytes, &(*array)[i + 1]);
        } else if (const cos::Name* n = key.as_name()) {
          map.emplace(n->bytes, &(*array)[i + 1]);
        }
      }
    }
  }
  if (const cos::Object* kids = node.get("Kids")) {
    if (const cos::Array* array = resolve_or_self(source, *kids).as_array()) {
      for (const cos::Object& kid : *array) {
        if (const cos::Dictionary* dict = resolve_dictionary(source, kid)) {
          collect_named_destinations(source, *dict, visited, depth + 1, map);
        }
      }
    }
  }
}

DestinationFit destination_fit(const std::optional<std::string>& name,
                               const std::array<std::optional<float>, 4>& numbers) {
  std::array<std::optional<float>, 4> n;
  for (std::size_t i = 0; i < 4; ++i) {
    if (numbers[i] && std::isfinite(*numbers[i])) n[i] = numbers[i];
  }
  if (!name) return {DestinationFit::Other{}};
  const std::string& fit = *name;
  if (fit == "XYZ") {
    std::optional<float> zoom;
    if (n[2] && *n[2] > 0) zoom = n[2];
    return {DestinationFit::Xyz{n[0], n[1], zoom}};
  }
  if (fit == "Fit" || fit == "FitB") return {DestinationFit::Fit{}};
  if (fit == "FitH" || fit == "FitBH") return {DestinationFit::FitH{n[0]}};
  if (fit == "FitV" || fit == "FitBV") return {DestinationFit::FitV{n[0]}};
  if (fit == "FitR") {
    if (!n[0] || !n[1] || !n[2] || !n[3]) return {DestinationFit::Other{}};
    return {DestinationFit::FitR{std::min(*n[0], *n[2]), std::min(*n[1], *n[3]), std::max(*n[0], *n[2]),
                                 std::max(*n[1], *n[3])}};
  }
  return {DestinationFit::Other{}};
}

std::optional<Destination> resolve_destination(const InspectContext& context, const cos::Object& value,
                                               std::uint32_t depth) {
  if (depth > max_destination_depth) return std::nullopt;
  const ObjectSource& source = context.source;
  const cos::Object& reached = resolve_or_self(source, value);

  const std::string* key = nullptr;
  if (const cos::Name* name = reached.as_name()) key = &name->bytes;
  if (const cos::String* string = reached.as_string()) key = &string->bytes;
  if (key != nullptr) {
    if (auto it = context.named_destinations.find(*key); it != context.named_destinations.end()) {
      return resolve_destination(context, *it->second, depth + 1);
    }
    auto catalog = source.catalog();
    if (!catalog) return std::nullopt;
    const cos::Dictionary* dests = entry_dictionary(source, **catalog, "Dests");
    if (dests == nullptr) return std::nullopt;
    const cos::Object* entry = dests->get(*key);
    if (entry == nullptr) return std::nullopt;
    return resolve_destination(context, *entry, depth + 1);
  }

  if (const cos::Array* array = reached.as_array()) {
    if (array->empty()) return std::nullopt;
    auto page = page_index_of(context, (*array)[0]);
    if (!page) return std::nullopt;
    return Destination{*page, destination_fit(fit_name(source, *array), fit_numbers(source, *array, 2))};
  }

  if (const cos::Dictionary* dict = reached.dictionary_or_stream_dict()) {
    const cos::Object* d = dict->get("D");
    if (d == nullptr) return std::nullopt;
    return resolve_destination(context, *d, depth + 1);
  }
  return std::nullopt;
}

LinkTarget::SetOcgState parse_set_ocg_state(const InspectContext& context, const cos::Dictionary& action) {
  LinkTarget::SetOcgState result;
  if (const cos::Object* state = action.get("State")) {
    if (const cos::Array* array = resolve_or_self(context.source, *state).as_array()) {
      std::optional<std::uint8_t> current;
      const std::size_t n = std::min(array->size(), max_ocg_state_elements);
      for (std::size_t i = 0; i < n; ++i) {
        const cos::Object& element = (*array)[i];
        if (const cos::Name* name = element.as_name()) {
          if (name->bytes == "ON") current = 0;
          else if (name->bytes == "OFF") current = 1;
          else if (name->bytes == "Toggle") current = 2;
          else current.reset();
        } else if (auto id = element.as_reference(); id && current) {
          result.changes.push_back(OcgStateChange{*current, *id});
        }
      }
    }
  }
  if (const cos::Object* preserve = action.get("PreserveRB")) {
    result.preserve_rb = entry_bool(context.source, *preserve).value_or(true);
  }
  return result;
}

std::optional<RemoteGoTo> parse_remote_go_to(const InspectContext& context, const cos::Dictionary& action) {
  const ObjectSource& source = context.source;
  if (name_value(source, action, "FS") == "URL") return std::nullopt;

  const cos::Object* f = action.get("F");
  if (f == nullptr) return std::nullopt;
  const cos::Object& file_value = resolve_or_self(source, *f);
  std::optional<std::string> file;
  const cos::String* file_string = file_value.as_string();
  if (file_string == nullptr) {
    const cos::Dictionary* spec = file_value.dictionary_or_stream_dict();
    if (spec == nullptr) return std::nullopt;
    if (name_value(source, *spec, "FS") == "URL") return std::nullopt;
    if (const cos::Object* uf = spec->get("UF")) {
      if (auto bytes = entry_string(source, *uf); bytes && bytes->size() <= max_remote_file_bytes) {
        std::string text = decode_text_bytes(*bytes);
        if (text.size() <= max_remote_file_bytes) file = std::move(text);
      }
    }
    if (!file) {
      const cos::Object* inner = spec->get("F");
      if (inner == nullptr) return std::nullopt;
      file_string = resolve_or_self(source, *inner).as_string();
      if (file_string == nullptr) return std::nullopt;
    }
  }
  if (!file) {
    if (file_string->bytes.size() > max_remote_file_bytes) return std::nullopt;
    file = decode_text_bytes(file_string->bytes);
  }
  if (file->empty() || file->size() > max_remote_file_bytes) return std::nullopt;

  RemoteGoTo result;
  result.file = std::move(*file);
  if (const cos::Object* d = action.get("D")) {
    const cos::Object& dest = resolve_or_self(source, *d);
    std::optional<std::string> named;
    if (const cos::Name* name = dest.as_name()) {
      if (name->bytes.size() > max_remote_destination_bytes) return std::nullopt;
      named = lossy_utf8(name->bytes);
    } else if (const cos::String* string = dest.as_string()) {
      if (string->bytes.size() > max_remote_destination_bytes) return std::nullopt;
      named = decode_text_bytes(string->bytes);
    } else if (const cos::Array* array = dest.as_array()) {
      if (array->empty()) return std::nullopt;
      auto page = (*array)[0].as_integer();
      if (!page || *page < 0) return std::nullopt;
      result.destination = RemoteGoTo::Explicit{static_cast<std::uint64_t>(*page),
                                                destination_fit(fit_name(source, *array),
                                                                fit_numbers(source, *array, 2))};
    } else {
      return std::nullopt;
    }
    if (named) {
      if (named->empty() || named->size() > max_remote_destination_bytes) return std::nullopt;
      result.destination = std::move(*named);
    }
  }
  if (const cos::Object* window = action.get("NewWindow")) result.new_window = entry_bool(source, *window);
  return result;
}

}  // namespace quill::render
