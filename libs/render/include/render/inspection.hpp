// The inspection report of a document and its records: plain values.
//
// Texts come from the file as they stand. URIs, remote file names, action
// names and attachment names are untrusted: code that opens a URI or a file,
// or saves an attachment under its name, checks them first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <cos/object.hpp>

#include "render/page_geometry.hpp"

namespace quill::render {

// Why a document cannot be inspected.
struct InspectError {
  enum class Kind : std::uint8_t { Unreadable, PasswordRequired, WrongPassword, UnsupportedEncryption };
  Kind kind = Kind::Unreadable;
  std::string message;  // Unreadable and UnsupportedEncryption only

  static InspectError unreadable(std::string text) { return {Kind::Unreadable, std::move(text)}; }
  static InspectError password_required() { return {Kind::PasswordRequired, {}}; }
  static InspectError wrong_password() { return {Kind::WrongPassword, {}}; }
  static InspectError unsupported_encryption(std::string text) {
    return {Kind::UnsupportedEncryption, std::move(text)};
  }
  friend bool operator==(const InspectError&, const InspectError&) = default;
};

// How a destination shows its page.
struct DestinationFit {
  struct Other {
    friend bool operator==(const Other&, const Other&) = default;
  };
  struct Xyz {
    std::optional<float> left, top, zoom;
    friend bool operator==(const Xyz&, const Xyz&) = default;
  };
  struct Fit {
    friend bool operator==(const Fit&, const Fit&) = default;
  };
  struct FitH {
    std::optional<float> top;
    friend bool operator==(const FitH&, const FitH&) = default;
  };
  struct FitV {
    std::optional<float> left;
    friend bool operator==(const FitV&, const FitV&) = default;
  };
  struct FitR {
    float left = 0, bottom = 0, right = 0, top = 0;
    friend bool operator==(const FitR&, const FitR&) = default;
  };
  std::variant<Other, Xyz, Fit, FitH, FitV, FitR> value;
  friend bool operator==(const DestinationFit&, const DestinationFit&) = default;
};

struct Destination {
  std::uint64_t page = 0;  // from 0
  DestinationFit fit;
  friend bool operator==(const Destination&, const Destination&) = default;
};

struct RemoteGoTo {
  // A page of the other file (from 0) and its fit.
  struct Explicit {
    std::uint64_t page = 0;
    DestinationFit fit;
    friend bool operator==(const Explicit&, const Explicit&) = default;
  };
  std::string file;  // never empty
  std::optional<std::variant<std::string, Explicit>> destination;  // a named destination, or explicit
  std::optional<bool> new_window;
  friend bool operator==(const RemoteGoTo&, const RemoteGoTo&) = default;
};

struct OutlineNode {
  std::string title;  // empty when the bookmark has none
  // A page of this document; never set for an action into another file.
  std::optional<Destination> destination;
  bool open = false;
  std::vector<OutlineNode> children;
  // The other file and its destination, for a bookmark whose action goes
  // into another file (GoToR, Launch) and names it.
  std::optional<RemoteGoTo> remote;
};

// One change of a layer's visibility: action 0 ON, 1 OFF, 2 Toggle.
struct OcgStateChange {
  std::uint8_t action = 0;
  cos::ObjectId layer;
  friend bool operator==(const OcgStateChange&, const OcgStateChange&) = default;
};

struct LinkTarget {
  struct Uri {
    std::string uri;
    friend bool operator==(const Uri&, const Uri&) = default;
  };
  struct SetOcgState {
    std::vector<OcgStateChange> changes;
    bool preserve_rb = true;
    friend bool operator==(const SetOcgState&, const SetOcgState&) = default;
  };
  struct Other {
    std::string action;  // the action type name
    friend bool operator==(const Other&, const Other&) = default;
  };
  std::variant<Destination, Uri, SetOcgState, RemoteGoTo, Other> value;
  friend bool operator==(const LinkTarget&, const LinkTarget&) = default;
};

struct LinkEntry {
  LinkTarget target;
  std::array<float, 4> rect{};  // smallest x, smallest y, largest x, largest y
  std::uint64_t page = 0;
  std::uint64_t index = 0;  // position in the page's /Annots
};

struct AnnotationEntry {
  std::string subtype;
  std::uint64_t page = 0;
  std::uint64_t index = 0;  // position in the page's /Annots, skipped elements counted
  std::array<float, 4> rect{};
  std::optional<std::array<float, 3>> color;
  std::vector<std::array<float, 8>> quad_points;
  std::vector<std::array<float, 2>> vertices;
  std::optional<std::string> author, contents, modified, name, state, in_reply_to, intent;
  bool locked = false;
  bool fill_sign = false;  // placed by the Fill & Sign tool
};

// Where an attachment sits: an entry of the embedded-files name tree, or a
// file attachment annotation.
struct AttachmentLocator {
  struct Named {
    std::string name;
    friend bool operator==(const Named&, const Named&) = default;
  };
  struct Annotation {
    std::uint64_t page = 0;
    std::uint64_t index = 0;
    friend bool operator==(const Annotation&, const Annotation&) = default;
  };
  std::variant<Named, Annotation> value;
  friend bool operator==(const AttachmentLocator&, const AttachmentLocator&) = default;
};

struct AttachmentInfo {
  std::string name;
  std::optional<std::int64_t> size;  // of the embedded stream that read_attachment returns
  std::optional<std::string> description;
  AttachmentLocator locator;
};

struct FontEntry {
  std::string name;     // without a subset tag, or "(unnamed)"
  std::string subtype;  // empty when absent
  std::optional<std::string> encoding;
  std::optional<std::string> substitute;  // the face drawn in its place
  std::optional<std::string> reason;      // why that face
  bool embedded = false;
  bool subset = false;
};

enum class TransitionStyle : std::uint8_t {
  Split = 0, Blinds = 1, Box = 2, Wipe = 3, Dissolve = 4, Glitter = 5, R = 6, Fly = 7, Push = 8, Cover = 9,
  Uncover = 10, Fade = 11, None = 255,  // None: no /Trans dictionary
};

struct PageTransition {
  std::optional<float> duration;  // /Dur
  std::uint64_t page = 0;
  std::optional<std::uint16_t> direction;  // absent for /Di /None
  float transition_duration = 1;          // /D
  float scale = 1;                        // /SS
  bool horizontal = true;
  bool inward = true;
  bool opaque = false;
  TransitionStyle style = TransitionStyle::None;
};

struct LayerEntry {
  std::string name;
  cos::ObjectId id;
  bool visible = true;
  bool default_visible = true;
};

enum class FieldKind : std::uint8_t {
  Text = 0, CheckBox = 1, RadioButton = 2, PushButton = 3, ComboBox = 4, ListBox = 5, Signature = 6, Other = 7,
};

// One terminal form field.
struct FieldInfo {
  std::string name;  // full name, partial names joined with "."
  FieldKind kind = FieldKind::Other;
  std::optional<std::string> value;
  std::optional<std::string> tooltip;
  std::optional<std::uint64_t> page;
  std::optional<std::array<float, 4>> rect;
  bool has_actions = false;
};

struct DocumentInspection {
  std::string version;  // "1.7"
  std::uint64_t file_size = 0;
  std::vector<PageGeometry> pages;

  std::optional<std::string> title, author, subject, keywords, creator, producer;
  std::vector<std::pair<std::string, std::string>> custom_info;

  bool encrypted = false;
  bool marked = false;
  // A hint only: set by field actions, JavaScript links, document scripts
  // and a JavaScript open action; page and annotation /AA are not looked at.
  bool has_javascript = false;
  bool outline_truncated = false;
  bool xfa_render_required = false;
  // Whether the XFA configuration sets dynamicRender to "forbidden"; absent
  // when the form has no XFA.
  std::optional<bool> xfa_forbidden;

  std::vector<OutlineNode> outline;
  std::vector<AnnotationEntry> annotations;
  std::vector<FieldInfo> fields;
  std::vector<LinkEntry> links;
  std::vector<LayerEntry> layers;
  std::vector<std::vector<cos::ObjectId>> radio_groups;
  std::vector<FontEntry> fonts;
  std::vector<AttachmentInfo> attachments;
  std::vector<PageTransition> transitions;
  std::vector<std::string> notes;
};

}  // namespace quill::render
