#include "cos/keyword_index.hpp"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "cos/parser.hpp"

namespace quill::cos {

namespace {

constexpr std::string_view kEndstream = "endstream";

bool is_digit(std::uint8_t b) { return b >= '0' && b <= '9'; }

struct Registry {
  std::mutex mutex;
  std::unordered_map<const Buffer*, std::shared_ptr<const KeywordIndex>> entries;
};

Registry& registry() {
  static Registry r;
  return r;
}

// The header the whole-file search would accept at p, when the needle "n "
// stands there: returns n, or nothing. Mirrors the header steps of
// parse_indirect_object (number, whitespace, generation with at most one
// leading '+', whitespace, obj) for a number written in canonical decimal.
// `c` reads the same bytes; one cursor serves the whole walk, so that it
// remembers where long comment lines end.
std::optional<std::uint32_t> header_at(std::span<const std::uint8_t> bytes, parser::Cursor& c, std::size_t p,
                                       std::size_t& token_end) {
  std::size_t n = bytes.size();
  std::size_t q = p;
  while (q < n && is_digit(bytes[q])) ++q;
  token_end = q;
  // The needle is the decimal number and one space: the token must end there.
  if (q >= n || bytes[q] != ' ') return std::nullopt;
  std::size_t len = q - p;
  if (len > 1 && bytes[p] == '0') return std::nullopt;  // never the decimal form of a number
  std::uint32_t number = 0;
  auto first = reinterpret_cast<const char*>(bytes.data()) + p;
  auto [ptr, ec] = std::from_chars(first, first + len, number);
  if (ec != std::errc() || ptr != first + len) return std::nullopt;

  c.set_position(q);
  c.skip_whitespace();
  std::string_view gen = c.read_token();
  if (!gen.empty() && gen[0] == '+') gen.remove_prefix(1);
  if (gen.empty() || !std::all_of(gen.begin(), gen.end(), [](char ch) { return is_digit(static_cast<std::uint8_t>(ch)); }))
    return std::nullopt;
  std::uint64_t g = 0;
  auto [gp, gec] = std::from_chars(gen.data(), gen.data() + gen.size(), g);
  if (gec != std::errc()) return std::nullopt;
  if (!c.match_keyword("obj")) return std::nullopt;
  return number;
}

// The literal-string rules over one byte: its effect on the nesting balance,
// and whether the byte after it is escaped. A run of backslashes escapes the
// byte after it when the run is odd, wherever the string started, because a
// string's content always follows a "(".
int paren_step(std::uint8_t b, bool& escaped) {
  if (escaped) {
    escaped = false;
    return 0;
  }
  if (b == '\\') {
    escaped = true;
    return 0;
  }
  return b == '(' ? 1 : b == ')' ? -1 : 0;
}

}  // namespace

KeywordIndex::KeywordIndex(const BufferPtr& buffer) : buffer_(buffer), address_(buffer.get()) {}

std::shared_ptr<const KeywordIndex> KeywordIndex::for_buffer(const BufferPtr& buffer) {
  if (!buffer) return nullptr;
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.entries, [](const auto& entry) { return entry.second->buffer_.expired(); });
  auto it = r.entries.find(buffer.get());
  if (it != r.entries.end() && it->second->indexes(buffer)) return it->second;
  auto index = std::make_shared<const KeywordIndex>(buffer);
  r.entries[buffer.get()] = index;
  return index;
}

bool KeywordIndex::indexes(const BufferPtr& buffer) const {
  if (!buffer || buffer_.expired()) return false;
  // Same control block, not merely the same address.
  return !buffer_.owner_before(buffer) && !buffer.owner_before(buffer_) && address_ == buffer.get();
}

std::optional<std::size_t> KeywordIndex::offset_of(std::span<const std::uint8_t> bytes) const {
  auto buffer = buffer_.lock();
  if (!buffer) return std::nullopt;
  auto begin = reinterpret_cast<std::uintptr_t>(buffer->data());
  auto view = reinterpret_cast<std::uintptr_t>(bytes.data());
  if (bytes.data() == nullptr || view < begin || view > begin + buffer->size()) return std::nullopt;
  std::size_t base = static_cast<std::size_t>(view - begin);
  if (bytes.size() > buffer->size() - base) return std::nullopt;
  return base;
}

void KeywordIndex::build_endstreams() const {
  std::call_once(endstream_once_, [this] {
    auto buffer = buffer_.lock();
    if (!buffer) return;
    std::string_view text(reinterpret_cast<const char*>(buffer->data()), buffer->size());
    // "endstream" cannot overlap itself, so this finds every occurrence.
    for (auto at = text.find(kEndstream); at != std::string_view::npos; at = text.find(kEndstream, at + kEndstream.size())) {
      endstreams_.push_back(at);
    }
  });
}

void KeywordIndex::build_headers() const {
  std::call_once(header_once_, [this] {
    auto buffer = buffer_.lock();
    if (!buffer) return;
    std::span<const std::uint8_t> bytes(buffer->data(), buffer->size());
    std::vector<std::pair<std::uint32_t, std::size_t>> found;
    const std::size_t n = bytes.size();
    parser::Cursor cursor(bytes);
    for (std::size_t p = 0; p < n;) {
      if (!is_digit(bytes[p]) || (p > 0 && !parser::is_whitespace(bytes[p - 1]))) {
        ++p;
        continue;
      }
      std::size_t token_end = p + 1;
      if (auto number = header_at(bytes, cursor, p, token_end)) found.emplace_back(*number, p);
      // The rest of the digit run follows a digit: no needle can start there.
      p = token_end;
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    header_numbers_.reserve(found.size());
    header_positions_.reserve(found.size());
    for (auto& [number, pos] : found) {
      header_numbers_.push_back(number);
      header_positions_.push_back(pos);
    }
  });
}

void KeywordIndex::build_strings() const {
  std::call_once(string_once_, [this] {
    auto buffer = buffer_.lock();
    if (!buffer) return;
    const std::uint8_t* bytes = buffer->data();
    const std::size_t n = buffer->size();
    const std::size_t blocks = (n + string_block_size - 1) / string_block_size;
    block_balance_.resize(blocks);
    block_escaped_.resize(blocks);
    block_lowest_after_.resize(blocks);
    std::int64_t balance = 0;
    bool escaped = false;
    for (std::size_t b = 0; b < blocks; ++b) {
      block_balance_[b] = balance;
      block_escaped_[b] = escaped ? 1 : 0;
      std::int64_t lowest = balance;
      const std::size_t stop = std::min(n, (b + 1) * string_block_size);
      for (std::size_t q = b * string_block_size; q < stop; ++q) {
        balance += paren_step(bytes[q], escaped);
        lowest = std::min(lowest, balance);
      }
      block_lowest_after_[b] = lowest;
    }
    for (std::size_t b = blocks; b-- > 1;)
      block_lowest_after_[b - 1] = std::min(block_lowest_after_[b - 1], block_lowest_after_[b]);
  });
}

bool KeywordIndex::literal_string_ends(std::size_t content_start) const {
  build_strings();
  auto buffer = buffer_.lock();
  if (!buffer || content_start >= buffer->size() || block_balance_.empty()) return false;
  const std::uint8_t* bytes = buffer->data();
  const std::size_t n = buffer->size();
  const std::size_t b = content_start / string_block_size;
  std::int64_t balance = block_balance_[b];
  bool escaped = block_escaped_[b] != 0;
  std::size_t q = b * string_block_size;
  for (; q < content_start; ++q) balance += paren_step(bytes[q], escaped);
  // The string closes where the balance first drops below its value here.
  const std::int64_t open = balance;
  const std::size_t stop = std::min(n, (b + 1) * string_block_size);
  for (; q < stop; ++q) {
    balance += paren_step(bytes[q], escaped);
    if (balance < open) return true;
  }
  return b + 1 < block_lowest_after_.size() && block_lowest_after_[b + 1] < open;
}

void KeywordIndex::build_line_ends() const {
  std::call_once(line_once_, [this] {
    auto buffer = buffer_.lock();
    if (!buffer) return;
    const std::uint8_t* bytes = buffer->data();
    const std::size_t n = buffer->size();
    const std::size_t blocks = (n + line_block_size - 1) / line_block_size;
    block_line_end_.assign(blocks, n);
    std::size_t next = n;
    for (std::size_t b = blocks; b-- > 0;) {
      const std::size_t stop = std::min(n, (b + 1) * line_block_size);
      for (std::size_t q = b * line_block_size; q < stop; ++q) {
        if (bytes[q] == '\r' || bytes[q] == '\n') {
          next = q;
          break;
        }
      }
      block_line_end_[b] = next;
    }
  });
}

std::optional<std::size_t> KeywordIndex::line_end_from(std::size_t from) const {
  build_line_ends();
  auto buffer = buffer_.lock();
  if (!buffer || from >= buffer->size() || block_line_end_.empty()) return std::nullopt;
  const std::uint8_t* bytes = buffer->data();
  const std::size_t n = buffer->size();
  const std::size_t b = from / line_block_size;
  const std::size_t stop = std::min(n, (b + 1) * line_block_size);
  for (std::size_t q = from; q < stop; ++q)
    if (bytes[q] == '\r' || bytes[q] == '\n') return q;
  if (b + 1 >= block_line_end_.size() || block_line_end_[b + 1] == n) return std::nullopt;
  return block_line_end_[b + 1];
}

std::optional<std::size_t> KeywordIndex::find_endstream(std::size_t from) const {
  build_endstreams();
  auto it = std::lower_bound(endstreams_.begin(), endstreams_.end(), from);
  if (it == endstreams_.end()) return std::nullopt;
  return *it;
}

std::span<const std::size_t> KeywordIndex::header_offsets(std::uint32_t number) const {
  build_headers();
  auto [lo, hi] = std::equal_range(header_numbers_.begin(), header_numbers_.end(), number);
  auto first = static_cast<std::size_t>(lo - header_numbers_.begin());
  return std::span<const std::size_t>(header_positions_).subspan(first, static_cast<std::size_t>(hi - lo));
}

std::size_t KeywordIndex::endstream_count() const {
  build_endstreams();
  return endstreams_.size();
}

std::size_t KeywordIndex::header_count() const {
  build_headers();
  return header_positions_.size();
}

}  // namespace quill::cos
