// Every resource the program's sources name, in code, forms and style
// sheets, is compiled into the front end and opens; every image its
// resource files list decodes, and every style sheet they list parses.

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>
#include <QXmlStreamReader>

namespace {

// The folders of what the program is built from; tests name resources of
// their own.
const QStringList k_product_folders = {"obs-ui", "velto-ui", "host", "platform", "libgatesign"};

const QStringList k_image_suffixes = {"svg", "png", "jpg", "jpeg", "gif", "ico", "webp"};

// Paths the code builds at run time: each pattern with the values it is
// filled with. The values are those of the forms' owners: the login
// platforms the login window knows, the source-type keys of the add-source
// dialog, the spinners' frames and so on.
struct Pattern {
	QString path;
	QList<QStringList> values; // one list per placeholder, %1 first
};

const QStringList k_login_platforms = {"facebook", "google",          "twitch",  "torvu",
				       "line",     "torvu cloud b2b", "twitter", "wumpaspace"};
const QStringList k_source_keys = {"scene",       "group",   "image",    "color", "slideshow", "audioinput",
				   "audiooutput", "monitor", "window",   "game",  "camera",    "text",
				   "media",       "browser", "appaudio", "plugin"};
const QStringList k_still_picture_keys = {
	"appaudio",      "audioinput", "audiooutput", "bgm",    "browser", "camera",  "capturecard", "color",
	"decklinkinput", "game",       "group",       "image",  "media",   "monitor", "ndi",         "plugin",
	"veltomobile",   "scene",      "slideshow",   "spout2", "text",    "window"};
const QStringList k_frames = {"1", "2", "3", "4", "5", "6", "7", "8"};
const QStringList k_on_off = {"off", "on"};
const QStringList k_side_states = {"normal", "over", "click", "disable"};

const QList<Pattern> k_patterns = {
	{":/channels/resource/images/ChannelsSource/btn_dualoutput_%1_%2.svg",
	 {{"none", "horizontal", "vertical"}, {"on", "off"}}},
	{":/channels/resource/images/ChannelsSource/golive-loading/loading-%1.svg", {k_frames}},
	{":/channels/resource/images/ChannelsSource/loading/loading-%1.svg", {k_frames}},
	// The play list's and the launch wizard's loading rows.
	{":/resource/images/loading/loading-%1.svg", {k_frames}},
	{":/resource/images/bgm/BGM_equalizer-%1.png",
	 {{"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11",
	   "12", "13", "14", "15", "16", "17", "18", "19", "20", "21"}}},
	// The free-music library's group covers.
	{":/resource/images/bgm/group-%1.svg",
	 {{"hot", "beatdrop", "retro", "seasonal", "action", "sentimental", "playful"}}},
	{":/resource/images/add-source-view/icon-source-%1-normal.svg", {k_source_keys}},
	{":/resource/images/add-source-view/icon-source-%1-select.svg", {k_source_keys}},
	// Composed from the dialog's picture folder.
	{":/resource/images/add-source-view/ic-addsource-%1.svg", {k_still_picture_keys}},
	{":/resource/images/add-source-view/ic-addsource-%1.png", {{"default", "bgm"}}},
	{":/resource/images/resolution-guide/platform-%1.svg",
	 {{"twitch", "youtube", "facebook", "torvushoppinglive", "zibbo", "torvutv", "gavo", "torvuaudiolive",
	   "afreecatv", "kakaotv", "torvucloudplatform"}}},
	// The chat themes' thumbnails by language and id, the My Theme marks by id.
	{":/resource/images/chat-template-source/%1_%2.png", {{"en", "ko"}, {"1000", "1001", "1002", "1003", "1004"}}},
	// Those of the themes the served library adds, drawn as they are.
	{":/resource/images/chat-template-source/%1_%2.svg", {{"en", "ko"}, {"1005", "1006", "1007"}}},
	{":/resource/images/chat-template-source/ic_chat_mytheme_%1.svg",
	 {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}}},
	// The chat font picker: three pictures a font of the built-in list.
	{":/resource/images/chatv2-source/btn_VELTOChat_%1_%2.svg",
	 {{"en_GamjaFlower",   "en_barlowcondensed", "en_bmdohyeon", "en_bmjua",      "en_cafe24",    "en_caveat",
	   "en_comingsoon",    "en_courierprime",    "en_gmarket",   "en_notosans",   "en_nunito",    "en_pelumgothic",
	   "en_pelummyeongjo", "en_poorstory",       "en_poppins",   "en_pretendard", "en_quicksand", "en_sanchez",
	   "en_scoredream",    "kr_GamjaFlower",     "kr_bmdohyeon", "kr_bmjua",      "kr_cafe24",    "kr_gmarket",
	   "kr_pelumgothic",   "kr_pelummyeongjo",   "kr_poorstory", "kr_pretendard", "kr_scoredream"},
	  {"normal", "over", "select"}}},
	{":/resource/images/sns-profile/img-%1-profile.png", {{"wumpa"}}},
	{":/resource/images/sns-profile/img-%1-profile.svg", {{"facebook", "google", "twitch", "torvu", "line"}}},
	{":/resource/images/velto-login/login-%1.svg", {k_login_platforms}},
	{":/settings/images/settings/hotkeys/%1-%2.svg",
	 {{"undo", "clear", "add", "remove"}, {"normal", "disabled", "hover"}}},
	// The side bar's feature buttons: off and on sets named after the
	// off-normal icon of each feature.
	{":/resource/images/dual-output/ic_dualoutput_%1_%2.svg", {k_on_off, k_side_states}},
	{":/resource/images/ic-chat-%1-%2.svg", {k_on_off, k_side_states}},
	{":/resource/images/ic-error-%1-%2.svg", {k_on_off, k_side_states}},
	{":/resource/images/zorp/ic_browser_%1_%2.svg", {k_on_off, k_side_states}},
	{":/resource/images/ic-virtualcamera-%1-%2.svg", {k_on_off, k_side_states}},
	{":/resource/images/icon-source/ic_veltoLens_off_%1.svg", {k_side_states}},
	{":/resource/images/icon-source/ic_scenetemplate_%1_%2.svg",
	 {k_on_off, {"normal", "hover", "click", "disable"}}},
	{":/resource/images/draw-pen/ic-drawing-%1-%2.svg", {k_on_off, k_side_states}},
	{":/resource/images/velto-sticker/ic-vetlosticker-%1-%2.svg", {k_on_off, k_side_states}},
	{":/resource/images/giphy/ic-giphy-%1-%2.svg", {k_on_off, k_side_states}},
	{":/resource/images/bgm/ic-bgm-%1-%2.svg", {k_on_off, k_side_states}},
	{":/resource/images/remote-control/ic-remotecontrol-%1-%2.svg", {k_on_off, k_side_states}},
	// The chat tabs: a set per service the chat shows, and the default set.
	{":/resource/images/chat/btn-tab-%1-%2-%3.svg",
	 {{"all", "twitch", "youtube", "facebook", "zibbo", "torvutv", "kmova", "afreecatv", "torvushopping",
	   "default"},
	  k_on_off,
	  k_side_states}},
	{":/resource/images/chat/btn-tab-default-%1-%2.svg", {k_on_off, k_side_states}},
};

// Resources the code only looks for, with a fallback of its own when they
// are absent: a counter icon's disabled variants.
const QStringList k_optional = {":/images/ChannelsSource/statistics/"};
// Resources of Qt's own libraries that this program does not load: Qt
// WebChannel's page script, read by the browser engine module (its page
// tests show it arrives).
const QStringList k_qt_library = {":/qtwebchannel/qwebchannel.js"};

struct Named {
	QString path;
	QString where; // file:line
};

int line_of(const QString &text, qsizetype offset)
{
	return int(QStringView(text).left(offset).count(QLatin1Char('\n'))) + 1;
}

QString product_file(const QString &path)
{
	return QFileInfo(path).absoluteFilePath().mid(vto::test::sourceDir().size() + 1);
}

QStringList product_files(const QStringList &suffixes)
{
	QStringList files;
	for (const QString &folder : k_product_folders) {
		QDirIterator it(vto::test::sourcePath(folder), QDir::Files, QDirIterator::Subdirectories);
		while (it.hasNext()) {
			const QString file = it.next();
			if (suffixes.contains(QFileInfo(file).suffix()))
				files << file;
		}
	}
	files.sort();
	return files;
}

QString read_text(const QString &path)
{
	QFile file(path);
	return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Resource paths in the sources: string literals in code, and resource URLs
// and paths in forms and style sheets. Style sheets loaded by name count as
// the resource of that name.
QList<Named> named_resources()
{
	static const QRegularExpression literal(QStringLiteral(R"re("((?:qrc)?:/[^"\\\s<>]*)")re"));
	static const QRegularExpression markup(QStringLiteral(R"re((?<![\w:])((?:qrc)?:/[^\s"'()<>;,]+))re"));
	static const QRegularExpression sheetCall(
		QStringLiteral(R"re(vto_(?:add_css|set_css|add_global_css|load_css)\s*\(([^;]*)\))re"));
	static const QRegularExpression sheetName(QStringLiteral(R"re(QStringLiteral\("(\w+)"\))re"));
	QList<Named> named;
	for (const QString &file : product_files({"cpp", "h", "hpp"})) {
		const QString text = read_text(file);
		for (auto it = literal.globalMatch(text); it.hasNext();) {
			const auto match = it.next();
			named.append(
				{match.captured(1),
				 product_file(file) + ":" + QString::number(line_of(text, match.capturedStart()))});
		}
		for (auto it = sheetCall.globalMatch(text); it.hasNext();) {
			const auto call = it.next();
			for (auto names = sheetName.globalMatch(call.captured(1)); names.hasNext();) {
				const auto name = names.next();
				named.append({":/resource/css/" + name.captured(1) + ".css",
					      product_file(file) + ":" +
						      QString::number(line_of(text, call.capturedStart()))});
			}
		}
	}
	for (const QString &file : product_files({"ui", "css", "qss"})) {
		const QString text = read_text(file);
		for (auto it = markup.globalMatch(text); it.hasNext();) {
			const auto match = it.next();
			named.append(
				{match.captured(1),
				 product_file(file) + ":" + QString::number(line_of(text, match.capturedStart()))});
		}
	}
	return named;
}

QString resource_path(QString path)
{
	if (path.startsWith(QLatin1String("qrc:")))
		path.remove(0, 3);
	return path;
}

// The fonts are compiled into the program rather than the library: the
// resource file the build writes for them lists them.
QSet<QString> program_fonts()
{
	QSet<QString> fonts;
	QFile file(vto::test::buildPath("obs-ui/fonts.qrc"));
	if (!file.open(QIODevice::ReadOnly))
		return fonts;
	QXmlStreamReader xml(&file);
	while (!xml.atEnd()) {
		xml.readNext();
		if (!xml.isStartElement() || xml.name() != QLatin1String("file"))
			continue;
		const QString alias = xml.attributes().value("alias").toString();
		if (QFileInfo::exists(xml.readElementText()))
			fonts.insert(":/fonts/" + alias);
	}
	return fonts;
}

// Why a resource does not serve: empty when it opens (and, for an image,
// decodes).
QString fault_of(const QString &path)
{
	if (path.endsWith(QLatin1Char('/')))
		return QFileInfo(path).isDir() ? QString() : QStringLiteral("no such resource folder");
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly))
		return QStringLiteral("not compiled in");
	if (!k_image_suffixes.contains(QFileInfo(path).suffix().toLower()))
		return QString();
	QImageReader reader(path);
	const QImage image = reader.read();
	return image.isNull() ? QStringLiteral("does not decode: ") + reader.errorString() : QString();
}

QStringList expand(const Pattern &pattern)
{
	QStringList paths = {pattern.path};
	for (const QStringList &values : pattern.values) {
		QStringList next;
		for (const QString &path : paths)
			for (const QString &value : values)
				next << path.arg(value);
		paths = next;
	}
	return paths;
}

TEST(ResourcePaths, EveryPathTheSourcesNameIsCompiledInAndOpens)
{
	vto::test::app(); // images decode with fonts
	const QList<Named> named = named_resources();
	ASSERT_FALSE(named.isEmpty());
	QSet<QString> patterns;
	for (const Pattern &pattern : k_patterns)
		patterns.insert(pattern.path);
	// The sheet loaders' pattern: each name passed to them is one entry.
	patterns.insert(":/resource/css/%1.css");
	const QSet<QString> fonts = program_fonts();

	QStringList faults;
	QSet<QString> seen;
	for (const Named &entry : named) {
		const QString path = resource_path(entry.path);
		if (path.contains(QLatin1Char('%'))) {
			if (!patterns.contains(path) && !seen.contains(path))
				faults << entry.where + ": " + path + ": built at run time, with no values to check";
			seen.insert(path);
			continue;
		}
		if (k_optional.contains(path) || k_qt_library.contains(path))
			continue;
		if (path.startsWith(QLatin1String(":/fonts/"))) {
			if (!fonts.contains(path))
				faults << entry.where + ": " + path + ": not among the program's fonts";
			continue;
		}
		const QString fault = fault_of(path);
		if (!fault.isEmpty())
			faults << entry.where + ": " + path + ": " + fault;
	}
	for (const Pattern &pattern : k_patterns)
		for (const QString &path : expand(pattern))
			if (const QString fault = fault_of(path); !fault.isEmpty())
				faults << pattern.path + " as " + path + ": " + fault;
	EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The resource paths every resource file of the sources lists, with the
// file that lists them.
QList<Named> listed_resources()
{
	QList<Named> listed;
	for (const QString &qrc : product_files({"qrc"})) {
		QFile file(qrc);
		if (!file.open(QIODevice::ReadOnly)) {
			listed.append({QString(), product_file(qrc)});
			continue;
		}
		QXmlStreamReader xml(&file);
		QString prefix;
		while (!xml.atEnd()) {
			xml.readNext();
			if (!xml.isStartElement())
				continue;
			if (xml.name() == QLatin1String("qresource")) {
				prefix = xml.attributes().value("prefix").toString();
				continue;
			}
			if (xml.name() != QLatin1String("file"))
				continue;
			const QString alias = xml.attributes().value("alias").toString();
			const QString name = xml.readElementText();
			QString path = ":" + prefix + "/" + (alias.isEmpty() ? name : alias);
			path.replace(QStringLiteral("//"), QStringLiteral("/"));
			listed.append({path, product_file(qrc)});
		}
		if (xml.hasError())
			listed.append({QString(), product_file(qrc) + ": " + xml.errorString()});
	}
	return listed;
}

// A listed image that the image reader cannot read shows as a blank square.
TEST(ResourcePaths, EveryImageTheResourceFilesListDecodes)
{
	vto::test::app();
	QStringList faults;
	int images = 0;
	for (const Named &entry : listed_resources()) {
		if (entry.path.isEmpty()) {
			faults << entry.where + ": unreadable";
			continue;
		}
		if (!k_image_suffixes.contains(QFileInfo(entry.path).suffix().toLower()))
			continue;
		++images;
		if (const QString fault = fault_of(entry.path); !fault.isEmpty())
			faults << entry.where + ": " + entry.path + ": " + fault;
	}
	EXPECT_GT(images, 0);
	EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

QStringList g_parse_warnings;

void collect_parse_warnings(QtMsgType, const QMessageLogContext &, const QString &message)
{
	if (message.contains(QLatin1String("Could not parse")))
		g_parse_warnings << message;
}

// Qt drops a style sheet from its first syntax error on: an unclosed rule
// loses every rule after it without a word beyond one warning.
TEST(ResourcePaths, EveryStyleSheetParses)
{
	vto::test::app();
	QStringList faults;
	int sheets = 0;
	for (const Named &entry : listed_resources()) {
		if (!entry.path.endsWith(QLatin1String(".css")) && !entry.path.endsWith(QLatin1String(".qss")))
			continue;
		++sheets;
		QFile file(entry.path);
		if (!file.open(QIODevice::ReadOnly)) {
			faults << entry.where + ": " + entry.path + ": not compiled in";
			continue;
		}
		g_parse_warnings.clear();
		const QtMessageHandler previous = qInstallMessageHandler(collect_parse_warnings);
		{
			QWidget widget;
			widget.setStyleSheet(QString::fromUtf8(file.readAll()));
			widget.ensurePolished();
		}
		qInstallMessageHandler(previous);
		if (!g_parse_warnings.isEmpty())
			faults << entry.where + ": " + entry.path + ": does not parse";
	}
	EXPECT_GT(sheets, 0);
	EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

} // namespace
