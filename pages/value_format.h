// Value texts the pages share, so every page shows sizes and counts the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin::pages {

/// The local date of `unixSeconds` (seconds since 1970 UTC) in the locale's short-date
/// picture ("dd.MM.yyyy"); an empty picture gives "2026-12-06".
std::string LocalShortDate(std::string_view picture, int64_t unixSeconds);

/// The thousand separator of the user's numeric locale (LC_NUMERIC, LC_ALL, LANG), decided once;
/// empty for the C locale.
const std::string& UserThousandSeparator();

/// A count already in kilobytes as "16,384 KB" (grouped digits, then the KB unit label).
std::string FormatKilobytesText(uint64_t kilobytes);

/// A byte size with the largest fitting unit and two decimals ("1.21 GB").
std::string FormatByteSizeText(uint64_t bytes);

/// Whether an environment assignment must never be shown: its name looks like a secret
/// (contains TOKEN, SECRET, PASSWORD, PASSWD, KEY, CREDENTIAL or _AUTH, in any case), or its
/// value holds a URL with user information ("https://user:pass@host/").
bool IsSecretAssignment(std::string_view name, std::string_view value);

/// The value an environment row shows: `value` itself, or "(hidden)" for a secret.
std::string EnvironmentValueText(std::string_view name, std::string_view value);

}  // namespace tavrin::pages
