/*
 * Loads translation files into a lookup and answers requests for text. load_locale_files walks a
 * folder tree for one language, while lookup_text and OBSTranslator ask the application object.
 * Both fall back to the text they were given, so a missing translation shows as its key and not as
 * a blank.
 */
#include "locale.hpp"

#include "obs-app.hpp"

#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>

#include <util/config-file.h>
#include <util/util.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr const char *k_module = "main/main-frame";

void load_locale_folder(lookup_t *&lookup, const QString &folder, const QString &relative, const QString &tag)
{
	// A folder that does not exist has no entries, so lookup stays as it was.
	QFileInfoList entries =
		QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
	// Code-point order, not the user's collation: the override order of the
	// files must not depend on the system locale.
	std::sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
		if (a.isDir() != b.isDir())
			return !a.isDir();
		return a.fileName() < b.fileName();
	});

	for (const QFileInfo &entry : entries) {
		const QString name =
			relative.isEmpty() ? entry.fileName() : relative + QLatin1Char('/') + entry.fileName();

		if (entry.isDir()) {
			// A linked folder could lead back up the tree.
			if (!entry.isSymLink())
				load_locale_folder(lookup, entry.filePath(), name, tag);
			continue;
		}

		// Compares up to the first dot: for en-US both en-US.ini and en-US.extra.ini match,
		// en-US-x.ini does not.
		if (entry.fileName().section(QLatin1Char('.'), 0, 0) != tag)
			continue;

		const QByteArray path = entry.filePath().toUtf8();
		bool loaded;
		// A failed create leaves lookup null, so the next matching file tries again and one bad
		// file does not stop the rest.
		if (!lookup) {
			lookup = text_lookup_create(path.constData());
			loaded = lookup != nullptr;
		} else {
			loaded = text_lookup_add(lookup, path.constData());
		}

		const QByteArray shown = name.toUtf8();
		if (loaded)
			vto_info(false, k_module, __FILE__, __LINE__, 1, "Successful to load locale file %s.",
				 shown.constData());
		else
			vto_error(false, k_module, __FILE__, __LINE__, 1, "Failed to load locale file %s.",
				  shown.constData());
	}
}

} // namespace

QString lookup_text(const char *key)
{
	if (!key)
		return {};

	const char *text = nullptr;
	const OBSApp *app = App();
	// A missing application object or lookup counts as not found, which lets this be called before
	// either exists.
	if (app && app->GetTextLookup() && text_lookup_getstr(app->GetTextLookup(), key, &text))
		return QString::fromUtf8(text);
	return QString::fromUtf8(key);
}

void load_locale_files(lookup_t *&lookup, const std::string &folder, const std::string &tag)
{
	load_locale_folder(lookup, QString::fromStdString(folder), QString(), QString::fromStdString(tag));
}

std::vector<std::pair<std::string, std::string>> load_locale_names()
{
	std::vector<std::pair<std::string, std::string>> names;

	const QByteArray path = (vto_get_app_dir() + QStringLiteral("/../../data/velto-studio/locale.ini")).toUtf8();
	ConfigFile ini;
	if (ini.Open(path.constData(), CONFIG_OPEN_EXISTING) != CONFIG_SUCCESS) {
		vto_error(false, "MainWindowView", __FILE__, __LINE__, 0, "Could not open locale.ini");
		return names;
	}

	const size_t count = config_num_sections(ini);
	names.reserve(count);
	for (size_t i = 0; i < count; i++) {
		const char *tag = config_get_section(ini, i);
		const char *display = config_get_string(ini, tag, "Name");
		// Copied, because the strings belong to ini, which closes on return. A section without a
		// Name keeps its place with an empty display name.
		names.emplace_back(tag ? tag : "", display ? display : "");
	}
	return names;
}

// Asks the error handler first, then the application. The context, the disambiguation and n play
// no part in the result.
QString OBSTranslator::translate(const char *context, const char *sourceText, const char *disambiguation, int n) const
{
	if (!sourceText)
		return {};

	QString key = QString::fromUtf8(sourceText);
	// "Scene Collection" is looked up as "SceneCollection"; the last return gives the source text
	// with its spaces.
	key.remove(QLatin1Char(' '));

	QString text;
	if (VTOErrorHandler::instance()->getTranslateString(key, text))
		return text;

	const OBSApp *app = App();
	const QByteArray utf8Key = key.toUtf8();
	const char *out = nullptr;
	if (app && app->TranslateString(utf8Key.constData(), &out)) {
		text = QString::fromUtf8(out);
		// Limited to this key and to text from the application; an answer from the error handler
		// has already been returned as it came.
		if (utf8Key == "Dialog.About.Button.Forums")
			text.replace(QStringLiteral("VELTO"), QStringLiteral("OBS"));
		return text;
	}

	return QString::fromUtf8(sourceText);
}
