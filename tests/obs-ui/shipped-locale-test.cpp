/*
 * Checks the shipped texts from two sides: through the program's own loader and lookup, and by
 * reading the raw lines of the .ini files. The sections of locale.ini drive the loops over
 * languages, and a section's name is also the name of that language's file under locale/. The
 * en-US file is the reference that the keys of the listed languages are held against.
 */
#include "locale.hpp"

#include <harness/test-env.h>

#include <util/config-file.h>
#include <util/util.hpp>

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <string>

// The locale files the build ships, read from the source tree.
namespace {

QString shippedData()
{
	return vto::test::sourceDir() + "/data/velto-studio";
}

// An unreadable file gives an empty set, the same as a file without keys, so callers check for
// emptiness before they compare sets.
QSet<QString> keysOf(const QString &path)
{
	QSet<QString> keys;
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
		return keys;
	// The line Undo.Undo="Undo" yields the key Undo.Undo. Blank lines, and lines with a space
	// before the equals sign or no closing quote, yield nothing.
	const QRegularExpression line("^([^=\\s]+)=\".*\"$");
	while (!file.atEnd()) {
		const QString text = QString::fromUtf8(file.readLine()).trimmed();
		const QRegularExpressionMatch match = line.match(text);
		if (match.hasMatch())
			keys.insert(match.captured(1));
	}
	return keys;
}

TEST(ShippedLocale, EnglishHasTheTextsTheProgramAsksFor)
{
	lookup_t *lookup = nullptr;
	load_locale_files(lookup, (shippedData() + "/locale").toStdString(), "en-US");
	ASSERT_NE(lookup, nullptr);

	for (const char *key : {"Untitled", "Alert.Title", "obs.engine.error.title", "obs.engine.error.content"}) {
		SCOPED_TRACE(key);
		const char *text = nullptr;
		ASSERT_TRUE(text_lookup_getstr(lookup, key, &text));
		EXPECT_STRNE(text, "");
	}
	const char *content = nullptr;
	ASSERT_TRUE(text_lookup_getstr(lookup, "obs.engine.error.content", &content));
	EXPECT_EQ(QString::fromUtf8(content).count("%1"), 1);
	text_lookup_destroy(lookup);
}

TEST(ShippedLocale, EveryListedLanguageShipsAFileWithKnownKeys)
{
	ConfigFile ini;
	ASSERT_EQ(ini.Open((shippedData() + "/locale.ini").toUtf8().constData(), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
	// Without this bound an empty list would let the loop below pass with nothing checked.
	ASSERT_GE(config_num_sections(ini), 2u);

	const QSet<QString> english = keysOf(shippedData() + "/locale/en-US.ini");
	ASSERT_FALSE(english.isEmpty());
	for (size_t i = 0; i < config_num_sections(ini); i++) {
		const QString tag = config_get_section(ini, i);
		SCOPED_TRACE(tag.toStdString());
		EXPECT_STRNE(config_get_string(ini, config_get_section(ini, i), "Name"), "");

		const QSet<QString> keys = keysOf(shippedData() + "/locale/" + tag + ".ini");
		EXPECT_FALSE(keys.isEmpty());
		// A key only a translation has would never be the fallback's.
		EXPECT_TRUE(english.contains(keys))
			<< (QSet<QString>(keys).subtract(english).values().join(", ").toStdString());
	}
}

TEST(ShippedLocale, UndoMenuTextsNameTheEdit)
{
	ConfigFile ini;
	ASSERT_EQ(ini.Open((shippedData() + "/locale.ini").toUtf8().constData(), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
	for (size_t i = 0; i < config_num_sections(ini); i++) {
		const std::string tag = config_get_section(ini, i);
		SCOPED_TRACE(tag);
		lookup_t *lookup = nullptr;
		load_locale_files(lookup, (shippedData() + "/locale").toStdString(), tag);
		ASSERT_NE(lookup, nullptr);
		for (const char *key : {"Undo.Undo", "Undo.Redo", "Undo.Item.Undo", "Undo.Item.Redo"}) {
			SCOPED_TRACE(key);
			const char *text = nullptr;
			ASSERT_TRUE(text_lookup_getstr(lookup, key, &text));
			// "Undo.Item.Undo" contains ".Item." and needs exactly one %1 for the edit's name;
			// "Undo.Undo" must have none, since nothing would fill it.
			const bool item = std::string(key).find(".Item.") != std::string::npos;
			EXPECT_EQ(QString::fromUtf8(text).count("%1"), item ? 1 : 0);
		}
		text_lookup_destroy(lookup);
	}
}

} // namespace
