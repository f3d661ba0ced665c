#pragma once
// The engine's error: a value with a fixed lower-case sentence per case.
// The interface places the text into notices of its own and translates
// several of the fixed sentences, so they must stay exactly as written.
//
// The feature libraries' errors are kept whole where those libraries are
// part of the build, so callers can still tell their cases apart; the others
// (redaction, data exchange, page content, creation) as their display text.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include <annot/error.hpp>
#include <cos/error.hpp>
#include <forms/error.hpp>
#include <organize/error.hpp>
#include <organize/outline.hpp>
#include <sign/error.hpp>

namespace quill::engine {

struct Error {
  struct NoSuchDocument {};
  struct NotEditable { std::string reason; };
  struct NotPermitted { const char* action = ""; };  // a fixed phrase
  struct Organize { organize::Error error; };
  struct Outline { organize::OutlineError error; };
  struct Annot { annot::AnnotError error; };
  // An annotation error, or a message.
  struct Measure { std::variant<annot::AnnotError, std::string> error; };
  struct Pdf { std::string text; };
  struct WrongPassword {};
  struct Forms { forms::Error error; };
  struct Redact { std::string text; };
  struct Print { std::string text; };
  struct Accessibility { std::string text; };
  struct Xfdf { std::string text; };
  struct Edit { std::string text; };
  // A message, or a subject and a message.
  struct Create {
    std::optional<std::string> subject;
    std::string message;
  };
  struct WriteFailed { std::string detail; };
  struct ReopenFailed { std::string detail; };
  struct CouldNotUse { std::string what; };
  struct NothingToUndo {};
  struct NothingToRedo {};
  struct Sign { std::string text; };
  struct Optimize { std::string text; };
  struct Cancelled {};
  struct NotInSignedDocument { std::string action; };
  struct SignedDocument {};
  struct Other { std::string text; };

  // Declared in this order; index() is the discriminant.
  using Value = std::variant<NoSuchDocument, NotEditable, NotPermitted, Organize, Outline, Annot, Measure, Pdf,
                             WrongPassword, Forms, Redact, Print, Accessibility, Xfdf, Edit, Create, WriteFailed,
                             ReopenFailed, CouldNotUse, NothingToUndo, NothingToRedo, Sign, Optimize, Cancelled,
                             NotInSignedDocument, SignedDocument, Other>;
  Value value;

  template <class T, std::size_t I = 0>
  static constexpr bool is_alternative() {
    if constexpr (I == std::variant_size_v<Value>) return false;
    else return std::is_same_v<T, std::variant_alternative_t<I, Value>> || is_alternative<T, I + 1>();
  }

  template <class T>
    requires(is_alternative<T>())
  Error(T v) : value(std::move(v)) {}

  std::string message() const;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }
  template <class T>
  const T* get() const {
    return std::get_if<T>(&value);
  }

  // An object-model error passed on as Pdf.
  static Error from_cos(const cos::Error& error) { return Pdf{error.message()}; }
  // A signature error passed on by its text.
  static Error from_sign(const sign::SignError& error) { return Sign{error.message()}; }
  static Error write_failed(std::string detail) { return WriteFailed{std::move(detail)}; }
  static Error reopen_failed(std::string detail) { return ReopenFailed{std::move(detail)}; }
  static Error other(std::string text) { return Other{std::move(text)}; }
};

// Why another PDF (to insert, combine or convert) can't be used.
struct UseError {
  struct PasswordProtected {};
  struct WrongPassword {};
  struct CopyNotAllowed {};
  struct Other { std::string message; };
  std::variant<PasswordProtected, WrongPassword, CopyNotAllowed, Other> value;
  std::string message() const;
};

// The photo and signature capture path; texts are whole sentences for
// direct display.
struct CaptureError {
  struct UnsupportedType {};
  struct TooLarge {};
  struct NoSignatureFound {};
  struct Read { std::string error; };
  struct Decode { std::string error; };
  struct Picture { std::string text; };
  std::variant<UnsupportedType, TooLarge, NoSignatureFound, Read, Decode, Picture> value;
  std::string message() const;
};

}  // namespace quill::engine
