// How a document is opened for rendering; copied into every handle and
// worker.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/reading_colors.hpp"

namespace quill::render {

// A collection of the interpreter's own kind that callers hand through to the
// interpreter settings unchanged. Every caller creates a fresh, empty one.
struct InterpreterList {};

// The user's choice for one optional-content group (layer), named by its
// object number and generation.
struct LayerVisibility {
  std::uint32_t number = 0;
  std::uint16_t generation = 0;
  bool visible = true;
};

struct HandleOptions {
  // The password for an encrypted document; absent means none (the parser is
  // given an empty password).
  std::shared_ptr<const std::string> password;
  std::shared_ptr<const InterpreterList> interpreter_list;
  ReadingColors reading_colors;
  // Copied into the interpreter settings: when set, only the links and form
  // fields among a page's annotations are drawn.
  std::uint8_t settings_switch = 0;
  // Refuse a whole-page scale above the page's limit instead of lowering it.
  bool strict_scale = false;
  // Leave the page background fully transparent.
  bool transparent_background = false;
  // Which layers pages are drawn and read with; layers not listed (and every
  // layer when absent) keep the state of the document's default
  // configuration.
  std::shared_ptr<const std::vector<LayerVisibility>> layers;
};

}  // namespace quill::render
