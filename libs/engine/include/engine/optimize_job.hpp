#pragma once
// What an optimisation run takes to its worker: a working copy of the
// document (sharing the file buffer), the hidden-information kinds and the
// settings as the caller gave them, and the write options of every save.
// Nothing in it refers to the session.

#include <cstdint>
#include <vector>

#include <cos/document.hpp>
#include <cos/writer.hpp>

namespace quill::engine {

struct OptimizeWork {
  cos::Document document;
  std::vector<std::uint8_t> hidden_kinds;
  cos::SaveOptions write_options;
};

// The settings record belongs to the optimiser and is carried unchanged.
template <class Settings>
struct OptimizeJob : OptimizeWork {
  Settings settings;
};

}  // namespace quill::engine
