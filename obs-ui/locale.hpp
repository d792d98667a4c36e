#pragma once
// Text lookup through the locale files shipped in data/velto-studio/locale.

#include <QString>
#include <QTranslator>

#include <string>
#include <utility>
#include <vector>

#include <util/text-lookup.h>

// The translation of a key, or the key itself; "" for a null key.
QString lookup_text(const char *key);

// Loads every file named "<tag>.*" below `folder` (files before sub-folders,
// each sorted by name) into `lookup`, creating it on the first file.
void load_locale_files(lookup_t *&lookup, const std::string &folder, const std::string &tag);

// (tag, display name) of every language in locale.ini, in file order.
std::vector<std::pair<std::string, std::string>> load_locale_names();

class OBSTranslator : public QTranslator {
	Q_OBJECT
public:
	using QTranslator::QTranslator;
	bool isEmpty() const override { return false; }
	QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
			  int n = -1) const override;
};
