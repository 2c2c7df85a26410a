#include "pages/value_format.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <ctime>

#include "base/strings.h"
#include "collectors/os/os_dates.h"
#include "helpers/accessors.h"
#include "text/labels.h"

namespace tavrin::pages {
namespace {

using base::ContainsNoCase;

// "scheme://user@host" or "scheme://user:pass@host": an "@" between "://" and the end of the
// authority. Proxy variables often carry the password this way.
bool HasUrlUserInfo(std::string_view value) {
  for (std::size_t at = value.find("://"); at != std::string_view::npos;
       at = value.find("://", at + 3)) {
    const std::string_view rest = value.substr(at + 3);
    const std::size_t end = rest.find_first_of("/?# \t,;");
    const std::size_t user = rest.find('@');
    if (user != std::string_view::npos && user < end) return true;
  }
  return false;
}

}  // namespace

std::string LocalShortDate(std::string_view picture, int64_t unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  return collectors::ShortDateText(picture, local.tm_year + 1900,
                                   static_cast<unsigned>(local.tm_mon + 1),
                                   static_cast<unsigned>(local.tm_mday));
}

const std::string& UserThousandSeparator() {
  // The program itself stays in the C locale (parsing must not change with the user's
  // settings); the user's separator is looked up without switching to it.
  static const std::string separator = [] {
    std::string sep;
    if (locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr))) {
      if (const char* text = nl_langinfo_l(THOUSEP, user)) sep = text;
      freelocale(user);
    }
    return sep;
  }();
  return separator;
}

std::string FormatKilobytesText(uint64_t kilobytes) {
  // The unit label carries its own leading blank; the extra blank before it collapses when
  // the row is added.
  return helpers::Helper().FormatBytes(helpers::kFormatExactGrouped, UserThousandSeparator(),
                                       kilobytes, 0, 1, " " + lbl::S_COUNT_KB);
}

std::string FormatByteSizeText(uint64_t bytes) {
  return helpers::Helper().FormatBytes(helpers::kFormatAuto, UserThousandSeparator(), bytes, 2, 0,
                                       "");
}

bool IsSecretAssignment(std::string_view name, std::string_view value) {
  static constexpr std::array<std::string_view, 7> kSecretWords = {
      "TOKEN", "SECRET", "PASSWORD", "PASSWD", "KEY", "CREDENTIAL", "_AUTH"};
  for (std::string_view word : kSecretWords)
    if (ContainsNoCase(name, word)) return true;
  return HasUrlUserInfo(value);
}

std::string EnvironmentValueText(std::string_view name, std::string_view value) {
  return IsSecretAssignment(name, value) ? lbl::S_VALUE_HIDDEN : std::string(value);
}

}  // namespace tavrin::pages
