// Masking for reports meant to be shared, and the environment values that no report shows.
#include <gtest/gtest.h>

#include "pages/value_format.h"
#include "report/report_generator.h"
#include "report/report_masking.h"
#include "tests/helpers/test_support.h"
#include "tests/support/row_context.h"
#include "tests/support/run_program.h"
#include "text/labels.h"

namespace tavrin::report {
namespace {

using helpers::test::TempFolder;

class Masking : public ::testing::Test {
 protected:
  void SetUp() override {
    generator_.SetFixedHeader(ReportHeader{"Co Product", "", "", "1", "1.0", "", "box", "", ""});
    generator_.AddPage(&Page());
  }
  pages::Page& Page() { return *controller_.FindPage("wininfo"); }
  void Add(int section, const char* label, const char* value, bool sensitive) {
    pages::AddItem(::tavrin::testing::RowsOf(controller_), Page(), section, label, value, "", false,
                   pages::RowMeta{{}, sensitive});
  }

  TempFolder tmp_;
  helpers::test::IsolatedUser user_{tmp_.path()};
  gather::TGetFunctionsClass controller_;
  TReportGenerator generator_{controller_, (tmp_ / "SysInfo").string()};
};

TEST_F(Masking, OnlyMarkedValuesAreReplacedShortValuesElsewhereStayIntact) {
  // The user is "1" and environment values are "0" and "C.UTF-8": none of them may change in
  // rows that are not marked.
  Add(0, "Version:", "1.0 (Build 1)", false);
  Add(0, "Language:", "English (ID: C.UTF-8)", false);
  Add(0, "Feature:", "SHA-1/SHA-256 extensions", false);
  Add(0, "Count:", "0", false);
  Add(0, "C.UTF-8:", "1", false);
  Add(2, "LANG", "C.UTF-8", true);
  Add(2, "SHLVL", "1", true);
  Add(2, "DEBUG", "0", true);
  Add(2, "OLDLANG", "C.UTF-8", true);
  generator_.SetMask(true);
  const ReportDocument doc = generator_.Document();
  const auto& rows = doc.pages[0].sections[0].items;
  EXPECT_EQ(rows[0].param, " 1.0 (Build 1)");
  EXPECT_EQ(rows[1].param, " English (ID: C.UTF-8)");
  EXPECT_EQ(rows[2].param, " SHA-1/SHA-256 extensions");
  EXPECT_EQ(rows[3].param, " 0");
  EXPECT_EQ(rows[4].name, "C.UTF-8:");
  EXPECT_EQ(rows[4].param, " 1");
  EXPECT_EQ(doc.header.version, "1.0");
  // Marked values get stable placeholders in order of first sight; the user "1" came first.
  EXPECT_EQ(doc.header.user, "[masked-1]");
  const auto& env = doc.pages[0].sections[2].items;
  EXPECT_EQ(env[0].param, " [masked-3]");
  EXPECT_EQ(env[1].param, " [masked-1]");
  EXPECT_EQ(env[2].param, " [masked-4]");
  EXPECT_EQ(env[3].param, " [masked-3]") << "the same value, the same placeholder";
  EXPECT_EQ(env[0].name, "LANG") << "labels are never masked";

  const std::string text = generator_.RenderReport(ReportKind::Text);
  EXPECT_NE(text.find("SHA-1/SHA-256 extensions"), std::string::npos);
  EXPECT_EQ(text.find("SHA-[masked"), std::string::npos);
  const std::string json = generator_.RenderReport(ReportKind::Json);
  EXPECT_NE(json.find("\"text\": \"English (ID: C.UTF-8)\""), std::string::npos);
  EXPECT_EQ(json.find("\"text\": \"C.UTF-8\""), std::string::npos);
}

TEST_F(Masking, MaskedQuantitiesLoseTheirRawNumberAndHiddenValuesStayHidden) {
  pages::AddItem(::tavrin::testing::RowsOf(controller_), Page(), 1, "Serial:", "4711", "", false,
                 pages::RowMeta{{}, true, pages::Quantity::Of(4711, pages::QuantityUnit::kCount)});
  Add(2, "GITHUB_TOKEN", lbl::S_VALUE_HIDDEN.c_str(), true);
  generator_.SetMask(true);
  const ReportDocument doc = generator_.Document();
  EXPECT_EQ(doc.pages[0].sections[1].items[0].param, " [masked-3]");
  EXPECT_FALSE(doc.pages[0].sections[1].items[0].quantity);
  EXPECT_EQ(doc.pages[0].sections[2].items[0].param, " (hidden)");
  EXPECT_EQ(generator_.RenderReport(ReportKind::Json).find("4711"), std::string::npos);
}

TEST(SecretEnvironment, NamesAndUrlsThatLookSecretAreHidden) {
  for (const char* name : {"GITHUB_TOKEN", "aws_secret_access_key", "DB_PASSWORD", "PGPASSWD",
                           "SSH_KEY_PATH", "API_KEY", "GOOGLE_APPLICATION_CREDENTIALS",
                           "NPM_CONFIG__AUTH", "npm_config__auth", "MY_SECRET"})
    EXPECT_TRUE(pages::IsSecretAssignment(name, "x")) << name;
  for (const char* value : {"https://user:pw@proxy.example:3128/", "http://me@host",
                            "git+ssh://git@host/repo.git", "a, https://u:p@h"})
    EXPECT_TRUE(pages::IsSecretAssignment("http_proxy", value)) << value;
  for (const auto& [name, value] :
       std::vector<std::pair<const char*, const char*>>{{"LANG", "C.UTF-8"},
                                                        {"PATH", "/usr/bin:/bin"},
                                                        {"HOME", "/home/annika"},
                                                        {"http_proxy", "http://proxy:3128/"},
                                                        {"EMAIL", "annika@example.org"},
                                                        {"URL", "https://host/a@b"}})
    EXPECT_FALSE(pages::IsSecretAssignment(name, value)) << name << "=" << value;
  EXPECT_EQ(pages::EnvironmentValueText("GITHUB_TOKEN", "ghp_123"), "(hidden)");
  EXPECT_EQ(pages::EnvironmentValueText("LANG", "C.UTF-8"), "C.UTF-8");
}

TEST(SecretEnvironment, NoReportOfTheCommandLineShowsAToken) {
  TempFolder home;
  const std::vector<std::string> env = {
      "HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + (home.path() / "config").string(),
      "XDG_STATE_HOME=" + (home.path() / "state").string(), "GITHUB_TOKEN=ghp-secret-4711",
      "HTTPS_PROXY=https://annika:pa55@proxy.example:3128/"};
  for (const char* kind : {"html", "json"}) {
    const ::tavrin::testing::ProgramRun run = ::tavrin::testing::RunProgram(
        ::tavrin::testing::BinDir() / "tavrin-cli", {"--report", kind, "-o", "-"}, env);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("GITHUB_TOKEN"), std::string::npos) << "the variable is listed";
    EXPECT_EQ(run.out.find("ghp-secret-4711"), std::string::npos) << kind;
    EXPECT_EQ(run.out.find("pa55"), std::string::npos) << kind;
  }
}

}  // namespace
}  // namespace tavrin::report
