// The translations of the module's string table: every language has every key of the
// English table, translated, with the placeholders the caller fills, and its compiled table
// answers with those texts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "resource_paths.h"
#include "string_table_source.h"

namespace {

QCoreApplication& app() { return quorvelle::test::application<QCoreApplication>("resources-translations-test"); }

// id -> translation, in file order.
using Table = std::vector<std::pair<QString, QString>>;

// A failed read is recorded as a non-fatal failure, and whatever entries were read are still
// returned. Callers therefore add their own checks, such as the English table having to be
// non-empty.
Table readTable(const QString& language) {
  auto table = quorvelle::test::readStringTableSource(language);
  EXPECT_TRUE(table.error.isEmpty()) << table.error.toStdString();
  return std::move(table.entries);
}

// The placeholders as (position, kind) pairs, sorted: "%@ of %@" and "%2$@ … %1$@" both
// read as {(1, text), (2, text)}. Whole-number forms are one kind; "%%" is no placeholder.
std::vector<std::pair<int, QChar>> placeholders(const QString& text) {
  // An optional "N$" position, then one conversion: @, d/i/u with up to two l's, n, or a second %.
  // For example, "%lld" captures "lld" in group 2. The expression is static, so it is compiled
  // once for all calls.
  static const QRegularExpression placeholder(QStringLiteral("%(?:([0-9]+)\\$)?(@|l{0,2}[diu]|n|%)"));
  std::vector<std::pair<int, QChar>> out;
  int next = 1;
  for (auto it = placeholder.globalMatch(text); it.hasNext();) {
    const auto match = it.next();
    const QString conversion = match.captured(2);
    // "%%" is matched so that both characters are consumed and the second one cannot start a
    // placeholder; "100%%" yields nothing.
    if (conversion == u"%") continue;
    // Unnumbered placeholders take the running counter, while numbered ones keep their own number
    // and leave the counter alone. So "%@ of %@" gives 1 then 2, and "%2$@ von %1$@" gives 2 then
    // 1.
    const int position = match.captured(1).isEmpty() ? next++ : match.captured(1).toInt();
    // Every conversion other than @ and n counts as 'd', so %u, %i and %lld all compare equal to
    // %d.
    const QChar kind = conversion == u"@" ? u'@' : conversion == u"n" ? u'n' : u'd';
    out.emplace_back(position, kind);
  }
  // Sorting makes the order in the sentence irrelevant, but duplicates stay. Two %d therefore
  // differ from one, as the "%d MB of %d MB" case checks.
  std::sort(out.begin(), out.end());
  return out;
}

// English texts that read the same in a language: names, file formats, units, and words
// the language shares. Anything else left in English is a text nobody translated.
const std::map<QString, QSet<QString>> kSameAsEnglish = {
    {QStringLiteral("de"),
     {QStringLiteral("OK"), QStringLiteral("Quorvelle"), QStringLiteral("JPEG"), QStringLiteral("PNG"),
      QStringLiteral("Status"), QStringLiteral("Tags"), QStringLiteral("Tags:"), QStringLiteral("Code:"),
      QStringLiteral("Format:"), QStringLiteral(" Details: %@."), QStringLiteral("%@/s"), QStringLiteral("%d s"),
      QStringLiteral("%d min"), QStringLiteral("%d h %d min")}},
    {QStringLiteral("fr"),
     {QStringLiteral("OK"), QStringLiteral("Quorvelle"), QStringLiteral("JPEG"), QStringLiteral("PNG"),
      QStringLiteral("Photo"), QStringLiteral("Description"), QStringLiteral("Public"), QStringLiteral("Tags"),
      QStringLiteral("800 pixels"), QStringLiteral("%d × %d pixels"), QStringLiteral("%@/s"), QStringLiteral("%d s"),
      QStringLiteral("%d min"), QStringLiteral("%d h %d min")}},
    {QStringLiteral("ja"),
     {QStringLiteral("OK"), QStringLiteral("Quorvelle"), QStringLiteral("JPEG"), QStringLiteral("PNG")}},
};

// Parameterised by a language code; the instantiation below runs each test for de, fr and ja.
class Translations : public ::testing::TestWithParam<const char*> {};

TEST_P(Translations, EveryKeyIsTranslatedWithTheSamePlaceholders) {
  const QString language = QString::fromLatin1(GetParam());
  const Table english = readTable(QStringLiteral("en"));
  ASSERT_FALSE(english.empty());
  const Table translated = readTable(language);
  // The range constructor keeps only the first of any repeated id, so the size comparison below is
  // what detects a key written twice.
  std::map<QString, QString> byId(translated.begin(), translated.end());
  EXPECT_EQ(byId.size(), translated.size()) << "a key stands twice";
  // at() throws for a language with no row in kSameAsEnglish, so every language added to the
  // instantiation needs a row there too.
  const QSet<QString>& same = kSameAsEnglish.at(language);

  for (const auto& [id, text] : english) {
    SCOPED_TRACE(id.toStdString());
    const auto found = byId.find(id);
    // The scoped trace names the key; the assertion ends the test at the first missing one.
    ASSERT_NE(found, byId.end()) << "missing";
    const QString& translation = found->second;
    EXPECT_FALSE(translation.trimmed().isEmpty());
    // The exemption is looked up by the English text, not by the key, so an exempt text is exempt
    // under every key that uses it.
    if (!same.contains(text)) {
      EXPECT_NE(translation, id) << "left as its key";
      EXPECT_NE(translation, text) << "left in English";
    }
    // Positions and kinds must match as sorted lists, so a translation may reorder its arguments
    // with "%N$" forms but may not drop, add or retype one.
    EXPECT_EQ(placeholders(translation), placeholders(text)) << translation.toStdString();
    // Erasing each matched id leaves in byId only the keys English lacks, which the loop below
    // reports.
    byId.erase(found);
  }
  for (const auto& [id, text] : byId) ADD_FAILURE() << "a key the English table does not have: " << id.toStdString();
}

TEST_P(Translations, TheCompiledTableAnswersWithTheTranslations) {
  // Makes sure an application object exists before the translator is created.
  app();
  const QString language = QString::fromLatin1(GetParam());
  QTranslator table;
  // The compiled table is staged as "<language>.lproj/Localizable.qm".
  ASSERT_TRUE(table.load(quorvelle::test::stagedResource(GetParam()) + QStringLiteral(".lproj/Localizable.qm")));
  for (const auto& [id, text] : readTable(language)) {
    SCOPED_TRACE(id.toStdString());
    // The lookup uses a null context and the id as source text, so this passes only when the
    // compiled messages can be found by id alone. The answer must equal the text in the language's
    // source table.
    EXPECT_EQ(table.translate(nullptr, id.toUtf8().constData()), text);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, Translations, ::testing::Values("de", "fr", "ja"));

// The last two cases show that the count of placeholders and the kind at each position both
// matter.
TEST(TranslationPlaceholders, ReadPositionsAndKinds) {
  using P = std::vector<std::pair<int, QChar>>;
  EXPECT_EQ(placeholders(QStringLiteral("%@ of %@")), (P{{1, u'@'}, {2, u'@'}}));
  EXPECT_EQ(placeholders(QStringLiteral("%2$@ von %1$@")), (P{{1, u'@'}, {2, u'@'}}));
  EXPECT_EQ(placeholders(QStringLiteral("%@ (code %d), 100%%")), (P{{1, u'@'}, {2, u'd'}}));
  EXPECT_EQ(placeholders(QStringLiteral("%lld photos")), (P{{1, u'd'}}));
  EXPECT_NE(placeholders(QStringLiteral("%d MB of %d MB")), placeholders(QStringLiteral("%d MB")));
  EXPECT_NE(placeholders(QStringLiteral("%@ (%d)")), placeholders(QStringLiteral("%d (%@)")));
}

}  // namespace
