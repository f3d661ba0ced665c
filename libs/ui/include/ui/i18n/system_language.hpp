#pragma once
// The interface language the system asks for and its measurement
// preference, read from the environment once per process.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/i18n/catalog.hpp"

namespace quill::ui::i18n {

// Reads one environment variable; nothing when unset.
using EnvReader = std::function<std::optional<std::string>(std::string_view name)>;
EnvReader process_environment();

// The table entry for one locale text ("pt_BR.UTF-8"), or nothing.
const Language* language_for_locale(std::string_view locale);

// LC_ALL, LC_MESSAGES, LANG (a "C" or "POSIX" value skips its variable),
// then the system's list of preferred languages ($LANGUAGE), else English.
const Language& system_language_from(const EnvReader& env);
// The same over the process environment, computed once.
const Language& system_language();

// The region of LC_ALL, LC_MEASUREMENT or LANG: "US", "LR" and "MM" measure
// in inches, any other region in millimetres; no region means inches.
bool prefers_metric_from(const EnvReader& env);
bool system_prefers_metric();

// The "language" setting: a table code (any ASCII case), else the system's language.
const Language& language_for_setting(std::string_view setting);

}  // namespace quill::ui::i18n
