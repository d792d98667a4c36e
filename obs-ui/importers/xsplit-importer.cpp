/*
 * Turns a presentation's XML into a scene collection in JSON. Translate parses the file, and
 * xsplit_presentation goes over it twice: first it adds one scene per placement, then it sends
 * each placement's children through xsplit_items. That function appends to the same sources array,
 * which is at once the list of scenes and inputs, the index by src_id and the register of names in
 * use, so the scenes must be there first. Accepts looks only at the opening lines and does not
 * parse.
 */
#include "importers.hpp"

#include <obs.h>
#include <util/bmem.h>
#include <util/platform.h>

#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QDomNode>

#include <cstring>

namespace {

using importer_files::Member;
using importer_files::Text;
using nlohmann::json;

// Turns CR LF into LF first; empty when no line end is left.
std::string xsplit_take_line(std::string &text)
{
	for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;)
		text.erase(at, 1);
	size_t end = text.find('\n');
	if (end == std::string::npos)
		end = text.find('\xff');
	if (end == std::string::npos)
		end = text.find('\0');
	if (end == std::string::npos)
		return {};
	std::string line = text.substr(0, end);
	text.erase(0, end + 1);
	return line;
}

QString xsplit_attribute(const QDomNamedNodeMap &attributes, const char *name)
{
	return attributes.namedItem(QString::fromLatin1(name)).nodeValue();
}

QDomElement xsplit_fragment_root(const QString &fragment)
{
	QDomDocument doc;
	doc.setContent(fragment);
	return doc.documentElement();
}

// Works from the left: "#1F" gives 1 * 16 + 15 = 31, and text without a hex digit gives 0. Past
// eight digits the unsigned value wraps and the last eight remain.
uint32_t xsplit_hex_color(std::string text)
{
	if (!text.empty() && text[0] == '#')
		text.erase(0, 1);
	uint32_t value = 0;
	for (const char c : text) {
		// Lower-case digits count as upper-case ones; anything else is skipped.
		int digit = -1;
		if (c >= '0' && c <= '9')
			digit = c - '0';
		else if (c >= 'A' && c <= 'F')
			digit = c - 'A' + 10;
		else if (c >= 'a' && c <= 'f')
			digit = c - 'a' + 10;
		if (digit >= 0)
			value = value * 16 + uint32_t(digit);
	}
	return value;
}

// Each '|' starts an entry, and the part from '*' on is dropped: "a.mp4*1|b.mp4*0" gives a.mp4 and
// b.mp4. Empty text would still give one empty entry, so the caller tests for it first.
json xsplit_playlist(const std::string &text)
{
	json entries = json::array();
	const auto upToStar = [](const std::string &part) { return part.substr(0, part.find('*')); };
	entries.push_back({{"value", upToStar(text)}});
	for (size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', bar + 1))
		entries.push_back({{"value", upToStar(text.substr(bar + 1))}});
	return entries;
}

// Cuts the images array out of the text and parses it apart from the options that follow. When
// either part is missing or does not parse, the result is an empty object and the slideshow has no
// settings.
json xsplit_slideshow(const std::string &described)
{
	static const std::string marker = "images\":[";
	const size_t found = described.find(marker);
	if (found == std::string::npos)
		return json::object();
	// The marker ends in '[', so going back one character keeps the bracket the array needs.
	std::string text = described.substr(found + marker.size() - 1);
	// An escaped backslash becomes a single slash before parsing: C:\\pics\\a.png is read as
	// C:/pics/a.png.
	for (size_t at = 0; (at = text.find("\\\\", at)) != std::string::npos;)
		text.replace(at, 2, "/");
	const size_t close = text.find(']');
	if (close == std::string::npos)
		return json::object();
	const json images = json::parse(text.substr(0, close + 1), nullptr, false);
	std::string rest = text.substr(close + 1);
	if (images.is_discarded() || rest.empty())
		return json::object();
	// The rest starts with the comma before the next member; overwriting it turns
	// ,"random":true,"delay":5} into an object of its own.
	rest[0] = '{';
	const json options = json::parse(rest, nullptr, false);
	if (options.is_discarded() || !options.is_object())
		return json::object();
	json files = json::array();
	for (const auto &image : images)
		files.push_back({{"value", Text(image)}});
	// A delay of 5 gives 5 * 1000 + 700 = 5700.
	return {{"files", std::move(files)},
		{"randomize", Member(options, "random")},
		{"slide_time", importer_files::Real(Member(options, "delay")) * 1000.0 + 700.0}};
}

// Parses from the brace of the first "*{", or the whole text when there is none. With exceptions
// off, bad JSON comes back as a discarded value and gives an empty object.
json xsplit_title(const std::string &described)
{
	const size_t start = described.find("*{");
	std::string text = start == std::string::npos ? described : described.substr(start + 1);
	for (char &c : text)
		if (c == '\\')
			c = '/';
	const json r = json::parse(text, nullptr, false);
	if (r.is_discarded() || !r.is_object())
		return json::object();
	const std::string outline = Text(Member(r, "outline"));
	// Any other name gives 0, which also switches the outline off below.
	const int size = outline == "thick"     ? 20
			 : outline == "thicker" ? 40
			 : outline == "thinner" ? 5
			 : outline == "thin"    ? 10
						: 0;
	std::string valign = Text(Member(r, "vertAlign"));
	if (valign == "middle")
		valign = "center";
	return {{"text", Member(r, "text")},
		{"font", {{"face", Member(r, "fontStyle")}, {"size", 200}}},
		{"outline", size != 0},
		{"outline_size", size},
		{"outline_color", int32_t(xsplit_hex_color(Text(Member(r, "outlineColor"))))},
		{"color", int32_t(xsplit_hex_color(Text(Member(r, "color"))))},
		{"align", Member(r, "textAlign")},
		{"valign", valign},
		{"alpha", Member(r, "opacity")}};
}

// Decides in this order: a playlist wins over the item, an item without "://" is a local file, and
// the scheme settles the rest. The id goes into source, the options into settings.
void xsplit_media(const QDomNamedNodeMap &attributes, json &source, json &settings)
{
	const QString playlist = xsplit_attribute(attributes, "FilePlaylist");
	if (!playlist.isEmpty()) {
		source["id"] = "vlc_source";
		settings["playlist"] = xsplit_playlist(playlist.toStdString());
		if (xsplit_attribute(attributes, "OpWhenFinished") == QLatin1String("2"))
			settings["loop"] = true;
		return;
	}
	const std::string item = xsplit_attribute(attributes, "item").toStdString();
	const size_t scheme = item.find("://");
	if (scheme == std::string::npos) {
		source["id"] = "ffmpeg_source";
		std::string file = item;
		for (char &c : file)
			if (c == '\\')
				c = '/';
		settings["local_file"] = file;
		settings["is_local_file"] = true;
	} else if (item.compare(0, scheme, "smlndi") == 0 && scheme == 6) {
		source["id"] = "ndi_source";
	} else {
		source["id"] = "ffmpeg_source";
		settings["input"] = item.substr(0, item.find('\\'));
		settings["is_local_file"] = false;
	}
}

// Gives the first match as a pointer into the array. Adding a source may move the elements, so
// callers copy the name out before the next push_back.
const json *xsplit_by_src_id(const json &sources, const std::string &id)
{
	for (const auto &source : sources)
		if (Text(Member(source, "src_id")) == id)
			return &source;
	return nullptr;
}

bool xsplit_name_in_use(const json &sources, const std::string &name)
{
	for (const auto &source : sources)
		if (Text(Member(source, "name")) == name)
			return true;
	return false;
}

// Adds one entry to items for each sibling from node on, and a source for a srcid not seen before.
// A srcid already in sources, from this scene or an earlier one, only lends its name, so several
// scenes can show one input.
void xsplit_items(QDomNode node, json &items, json &sources)
{
	for (; !node.isNull(); node = node.nextSibling()) {
		const QDomNamedNodeMap attributes = node.attributes();
		const std::string srcId = xsplit_attribute(attributes, "srcid").toStdString();
		const int type = xsplit_attribute(attributes, "type").toInt(nullptr, 10);
		std::string name;
		if (const json *existing = xsplit_by_src_id(sources, srcId)) {
			name = Text(Member(*existing, "name"));
		} else {
			QString base = xsplit_attribute(attributes, "cname");
			if (base.isEmpty())
				base = xsplit_attribute(attributes, "name");
			name = base.toStdString();
			// Scenes are in the same array, so an item cannot take a scene's name either. With
			// "Cam" and "Cam 0" in use, the next one becomes "Cam 1".
			for (int n = 0; xsplit_name_in_use(sources, name); ++n)
				name = base.toStdString() + " " + std::to_string(n);
			json source = {{"name", name},
				       {"src_id", srcId},
				       {"volume", xsplit_attribute(attributes, "volume").toDouble()}};
			json settings = json::object();
			const QString item = xsplit_attribute(attributes, "item");
			if (type == 1) {
				xsplit_media(attributes, source, settings);
			} else if (type == 2) {
				const QString audio = xsplit_attribute(attributes, "itemaudio");
				if (audio.isEmpty()) {
					source["id"] = "dshow_input";
				} else {
					source["id"] = "wasapi_input_capture";
					// The device follows "\wave:", or the first five characters when that is
					// absent: x\wave:{AB} gives {0.0.1.00000000}.{ab}.
					const qsizetype wave = audio.indexOf(QLatin1String("\\wave:"));
					const QString device = wave < 0 ? audio.mid(5) : audio.mid(wave + 6);
					settings["device_id"] = ("{0.0.1.00000000}." + device.toLower()).toStdString();
				}
			} else if (type == 4) {
				source["id"] = "image_source";
				settings["file"] =
					QString(item).replace(QLatin1Char('\\'), QLatin1Char('/')).toStdString();
			} else if (type == 5) {
				// The item is an XML fragment of its own. One that does not parse gives a null
				// element with empty attributes, and so ends up in the window branch.
				const QDomElement screen = xsplit_fragment_root(item);
				if (screen.attribute(QStringLiteral("desktop")).isEmpty()) {
					source["id"] = "window_capture";
					QString windowClass = screen.attribute(QStringLiteral("class"));
					if (windowClass.isEmpty())
						windowClass = QStringLiteral("class");
					const QString module = screen.attribute(QStringLiteral("module"));
					// Builds title:class:program. For a bare file name lastIndexOf gives -1, so
					// mid starts at 0 and keeps it whole: C:\app\a.exe and a.exe both end in
					// a.exe.
					settings["window"] =
						(screen.attribute(QStringLiteral("window")) + ":" + windowClass + ":" +
						 module.mid(module.lastIndexOf(QLatin1Char('\\')) + 1))
							.toStdString();
					settings["priority"] = 2;
				} else {
					source["id"] = "monitor_capture";
					settings["capture_cursor"] =
						xsplit_attribute(attributes, "ScrCapShowMouse").toInt() == 1;
				}
			} else if (type == 7) {
				// The markup here is still escaped after the document itself was parsed, so the
				// entities are undone before it is read as XML.
				QString fragment = item;
				fragment.replace(QLatin1String("&lt;"), QLatin1String("<"))
					.replace(QLatin1String("&gt;"), QLatin1String(">"))
					.replace(QLatin1String("&quot;"), QLatin1String("\""));
				source["id"] = "game_capture";
				// Title and class stay empty, which leaves only the program, as in ::a.exe.
				settings["window"] = "::" + xsplit_fragment_root(fragment)
								    .attribute(QStringLiteral("imagename"))
								    .toStdString();
				settings["capture_mode"] = "window";
			} else if (type == 8) {
				const std::string described = item.toStdString();
				// The first two kinds replace settings as a whole, so a description that cannot be
				// parsed leaves the source with none.
				if (described.rfind("html:plugin:imageslideshowplg*", 0) == 0) {
					source["id"] = "slideshow";
					settings = xsplit_slideshow(described);
				} else if (described.rfind("html:plugin:titleplg", 0) == 0) {
					source["id"] = "text_gdiplus";
					settings = xsplit_title(described);
				} else if (described.rfind("http", 0) == 0) {
					source["id"] = "browser_source";
					settings["url"] = described.substr(0, described.find('*'));
				}
			}
			// This type adds no source: item holds the src_id of one already there, such as a
			// scene from the first pass, and the placed entry takes its name. An id that is not
			// found gives an empty name.
			if (type == 11) {
				const json *shown = xsplit_by_src_id(sources, item.toStdString());
				name = shown ? Text(Member(*shown, "name")) : std::string();
			} else {
				source["settings"] = std::move(settings);
				sources.push_back(std::move(source));
			}
		}

		// Zeroed first, so positions and sizes come out as 0 when no video is set up.
		obs_video_info ovi = {};
		obs_get_video_info(&ovi);
		const double width = ovi.base_width, height = ovi.base_height;
		const auto number = [&](const char *key) { return xsplit_attribute(attributes, key).toDouble(); };
		const double left = number("pos_left"), right = number("pos_right");
		const double top = number("pos_top"), bottom = number("pos_bottom");
		// Edges are fractions of the canvas: with a base width of 1920, left 0.25 and right 0.75
		// give x = 480 and a bounds width of 960.
		items.push_back({{"name", name},
				 {"visible", xsplit_attribute(attributes, "visible") == QLatin1String("1")},
				 {"pos", {{"x", left * width}, {"y", top * height}}},
				 {"bounds", {{"x", (right - left) * width}, {"y", (bottom - top) * height}}},
				 {"bounds_type", 2}});
	}
}

json xsplit_presentation(const QDomElement &root)
{
	json sources = json::array();
	std::string current;
	std::vector<QDomNode> placements;
	for (QDomNode child = root.firstChild(); !child.isNull(); child = child.nextSibling()) {
		if (child.nodeName() != QLatin1String("placement"))
			continue;
		const QDomNamedNodeMap attributes = child.attributes();
		const std::string name = xsplit_attribute(attributes, "name").toStdString();
		if (current.empty())
			current = name;
		sources.push_back({{"id", "scene"},
				   {"name", name},
				   {"src_id", xsplit_attribute(attributes, "id").toStdString()}});
		placements.push_back(child);
	}
	// The scenes were pushed first and xsplit_items only appends, so sources[i] is still the scene
	// of placements[i]. Putting anything in front of them would break that match.
	for (size_t i = 0; i < placements.size(); ++i) {
		json items = json::array();
		xsplit_items(placements[i].firstChild(), items, sources);
		// Read before items is moved from on the next line.
		const size_t count = items.size();
		sources[i]["settings"] = {{"items", std::move(items)}, {"id_counter", count}};
	}
	return {{"sources", std::move(sources)}, {"current_scene", current}, {"current_program_scene", current}};
}

} // namespace

// Passes over lines that start with "<?xml"; the first other line must start with
// "<configuration". The loop ends with the text, because an empty line does not match.
bool XSplitImporter::Accepts(const std::string &path)
{
	char *whole = os_quick_read_utf8_file(path.c_str());
	if (!whole)
		return false;
	std::string text(whole);
	bfree(whole);
	std::string line = xsplit_take_line(text);
	while (line.rfind("<?xml", 0) == 0)
		line = xsplit_take_line(text);
	return line.rfind("<configuration", 0) == 0;
}

std::string XSplitImporter::CollectionName(const std::string &)
{
	return "XSplit Import";
}

ImportResult XSplitImporter::Translate(const std::string &path, std::string &name, nlohmann::json &result)
{
	// Written through the reference, so the caller sees the default too.
	if (name.empty())
		name = "XSplit Import";
	char *whole = os_quick_read_utf8_file(path.c_str());
	if (!whole)
		return ImportResult::CannotRead;
	QDomDocument dom;
	// A presentation that is not well-formed gives a collection without scenes.
	dom.setContent(QString::fromUtf8(whole));
	bfree(whole);
	json doc = xsplit_presentation(dom.documentElement());
	doc["name"] = name;
	result = std::move(doc);
	return ImportResult::Success;
}

std::vector<std::string> XSplitImporter::FindCollectionFiles()
{
	char folder[512] = {};
	if (os_get_program_data_path(folder, sizeof(folder), "SplitMediaLabs/XSplit/Presentation2.0/") <= 0)
		return {};
	// The length test asks for the exact file name: Placements.bpres has 16 characters, so what
	// precedes it must be as long as the folder. OldPlacements.bpres is three characters too long.
	for (const std::string &path : importer_files::ListFiles(folder, ".bpres", false))
		if (path.size() >= 16 && path.compare(path.size() - 16, 16, "Placements.bpres") == 0 &&
		    path.size() - 16 == std::strlen(folder))
			return {path};
	return {};
}
