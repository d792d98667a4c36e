/*
 * Reads a classic scene collection, a text of nested "key : {" blocks, and turns it into a JSON
 * scene collection. Translate splits the text into lines, classic_list and classic_block build a
 * plain tree by calling each other, and classic_collection maps that tree to sources and scenes.
 * The parsing functions share one ClassicText, whose position moves forward with each line read
 * and whose depth bounds the nesting. The mapping functions share the array of sources made so
 * far, which supplies global sources and shows which names are taken; globals must therefore be
 * converted before scenes.
 */
#include "importers.hpp"

#include "log/log-wrappers.hpp"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace {

constexpr const char *k_classic_module = "importers";

using importer_files::Integer;
using importer_files::Member;
using importer_files::Text;
using nlohmann::json;

// Accepts both kinds of separator on any platform and cuts at the last dot, so "My.Scenes.xconfig"
// gives "My.Scenes".
std::string classic_stem(const std::string &path)
{
	const size_t separator = path.find_last_of("\\/");
	std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
	const size_t dot = name.find_last_of('.');
	if (dot != std::string::npos)
		name.resize(dot);
	return name;
}

// The remaining text of a classic file, read line by line.
class ClassicText {
public:
	explicit ClassicText(std::string whole) : text(std::move(whole))
	{
		// Repeats until no pair is left, because joining can form a new one: "\r\r\n" becomes
		// "\r\n" in the first pass and "\n" in the second.
		for (size_t at; (at = text.find("\r\n")) != std::string::npos;) {
			std::string joined;
			joined.reserve(text.size());
			size_t from = 0;
			for (; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
				joined.append(text, from, at - from).push_back('\n');
			joined.append(text, from, std::string::npos);
			text = std::move(joined);
		}
	}
	// Blocks open now, and whether they ever went past the bound.
	int depth = 0;
	bool tooDeep = false;
	// Empty at the end: text after the last line end is not read.
	std::string next()
	{
		// A line ends at the next line feed or, when none is left, at the next 0xFF byte. A blank
		// line also comes back empty, so callers can't tell it from the end.
		size_t end = text.find('\n', pos);
		if (end == std::string::npos)
			end = text.find('\xff', pos);
		if (end == std::string::npos)
			return {};
		std::string line = text.substr(pos, end - pos);
		pos = end + 1;
		return line;
	}

private:
	std::string text;
	size_t pos = 0;
};

bool classic_closes(const std::string &line)
{
	// An empty line closes the block, so the end of the text ends all the open loops. It also
	// means that lines passing this test have a last character to look at.
	return line.empty() || line.back() == '}';
}

size_t classic_first_non_blank(const std::string &line)
{
	const size_t at = line.find_first_not_of(' ');
	// For a line of blanks this is its size, which substr and compare still accept as a start.
	// Only spaces count as blank, not tabs.
	return at == std::string::npos ? line.size() : at;
}

// The text before " : ", leading blanks skipped.
std::string classic_key(const std::string &line)
{
	const size_t start = classic_first_non_blank(line);
	const size_t colon = line.find(':');
	if (colon == std::string::npos || colon < start + 1)
		return {};
	// Leaves out the character just before the colon. In "  cx : 640" the start is 2 and the colon
	// is at 5, so 5 - 1 - 2 = 2 characters are taken: "cx".
	return line.substr(start, colon - 1 - start);
}

// Turns each pair of backslashes into one slash and leaves a single backslash alone.
std::string classic_unescape(std::string text)
{
	for (size_t at = 0; (at = text.find("\\\\", at)) != std::string::npos;)
		text.replace(at, 2, "/");
	return text;
}

std::string classic_replace_all(std::string text, const std::string &from, const std::string &to)
{
	// Continues behind the inserted text, so a replacement that contains the searched text is not
	// replaced again. The searched text must not be empty, or the loop would match without end.
	for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
		text.replace(at, from.size(), to);
	return text;
}

// The first character decides the type: a letter, slash or backslash begins a bare string and a
// quote a quoted one; otherwise a dot makes it a floating-point number and the rest are integers.
// So "12" in quotes stays a string, and an empty value becomes the number 0.
json classic_value(const std::string &value)
{
	const char first = value.empty() ? '\0' : value[0];
	if ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || first == '\\' || first == '/')
		return classic_unescape(value);
	if (first == '"')
		return classic_unescape(value.size() < 2 ? std::string() : value.substr(1, value.size() - 2));
	if (value.find('.') != std::string::npos)
		return std::atof(value.c_str());
	// atoi as the classic program read it: out-of-range values wrap to 32 bits.
	return int32_t(uint32_t(std::strtoll(value.c_str(), nullptr, 10)));
}

void classic_store(json &object, const std::string &key, json value)
{
	// A number or a key seen for the first time is stored directly, so of repeated numbers the
	// last one stays.
	if (!value.is_string() || !object.contains(key)) {
		object[key] = std::move(value);
		return;
	}
	json &held = object[key];
	// Repeated strings collect into a list of objects: a.png and then b.png under one key give
	// [{"value": "a.png"}, {"value": "b.png"}]. The first string is wrapped when the second
	// arrives.
	json list = held.is_array() ? held : json::array();
	if (held.is_string())
		list.push_back({{"value", held}});
	list.push_back({{"value", std::move(value)}});
	held = std::move(list);
}

void classic_line(json &object, const std::string &line)
{
	if (!line.empty() && line[0] == ':')
		return;
	// Only the first colon divides key and value, so colons in paths or titles stay in the value,
	// which begins two characters after it.
	const size_t colon = line.find(':');
	if (colon == std::string::npos) {
		classic_store(object, line.substr(classic_first_non_blank(line)),
			      classic_value(line.size() > 1 ? line.substr(1) : std::string()));
		return;
	}
	// A colon at the end leaves no value, read as an empty one.
	classic_store(object, classic_key(line),
		      classic_value(colon + 2 <= line.size() ? line.substr(colon + 2) : std::string()));
}

// Real collections nest a handful of levels; a crafted one could nest until
// the stack runs out.
constexpr int k_classic_max_depth = 64;

// One more open block while it lives; past the bound the reading stops.
class ClassicDepth {
public:
	explicit ClassicDepth(ClassicText &text) : text(text)
	{
		// Level 64 is still read and level 65 sets the flag. The flag is never cleared, so the
		// outer levels stop too and Translate can see it after depth has gone back down.
		if (++text.depth > k_classic_max_depth)
			text.tooDeep = true;
	}
	~ClassicDepth() { --text.depth; }
	ClassicDepth(const ClassicDepth &) = delete;
	ClassicDepth &operator=(const ClassicDepth &) = delete;

private:
	ClassicText &text;
};

json classic_list(json &enclosing, ClassicText &text);

// Reads the lines up to the block's closing one and returns them as an object. The result is also
// stored in enclosing if that already holds something; callers that want just the return value
// pass an empty object.
json classic_block(json &enclosing, const std::string &header, ClassicText &text)
{
	if (header.empty() || header.find(':') == std::string::npos)
		return json::object();
	const std::string key = classic_key(header);
	json object = json::object();
	const ClassicDepth level(text);
	if (text.tooDeep)
		return object;
	for (std::string line = text.next(); !classic_closes(line); line = text.next()) {
		// Tests a prefix only, so any key beginning with "sources" is read as a list. This must
		// come before the test for an opening brace, which such a line passes as well.
		if (line.compare(classic_first_non_blank(line), 7, "sources") == 0)
			classic_list(object, text);
		else if (line.back() == '{')
			classic_block(object, line, text);
		else
			classic_line(object, line);
	}
	if (enclosing.is_object() && !enclosing.empty())
		enclosing[key] = object;
	return object;
}

json classic_list(json &enclosing, ClassicText &text)
{
	json list = json::array();
	const ClassicDepth level(text);
	if (text.tooDeep)
		return list;
	for (std::string line = text.next(); !classic_closes(line); line = text.next()) {
		// Every line of a list must be the header of a block; one without a colon gives up the
		// whole list, entries already read included.
		if (line.find(':') == std::string::npos)
			return json::array();
		const std::string name = classic_key(line);
		json nowhere = json::object();
		json entry = classic_block(nowhere, line, text);
		// The entry's name comes from its header and replaces a "name" found inside the block.
		entry["name"] = name;
		list.push_back(std::move(entry));
	}
	if (enclosing.is_object() && !enclosing.empty())
		enclosing["sources"] = list;
	return list;
}

// Exchanges the lowest and third bytes of an 0xFFBBGGRR-style colour.
int32_t classic_color(long long value)
{
	// Goes through unsigned types so that values beyond 32 bits wrap instead of overflowing a
	// signed integer.
	const auto wrap = [](long long v) { return int32_t(uint32_t(uint64_t(v))); };
	// With a top byte of 0xFF, adding 2^24 wraps it to zero and leaves the three colour bytes; r
	// is the lowest, q the third. Adding (r - q) * 65535 exchanges them and keeps the middle one.
	// For 0xFF0000FF, x is 255, r 255 and q 0, so s is 255 * 65536, and taking 2^24 off again
	// gives 0xFFFF0000.
	const int32_t x = wrap(int32_t(value) + (1LL << 24));
	const int32_t r = x % 256;
	const int32_t q = x / 65536;
	const int32_t s = wrap((long long)x + (long long)(r - q) * 65535);
	return wrap((long long)s - (1LL << 24));
}

bool classic_named(const json &running, const std::string &name)
{
	for (const auto &source : running)
		if (Text(Member(source, "name")) == name)
			return true;
	return false;
}

json classic_text_settings(const json &data)
{
	const auto integer = [&](const char *key) { return Integer(Member(data, key)); };
	// Only the value 1 counts as set.
	const auto flag = [&](const char *key) { return integer(key) == 1; };
	const long long align = integer("align");
	// Bold, italic and underline also add 1, 2 and 4 to the font flags: bold with underline gives
	// 5 and the style "Bold", as the style name leaves underline out.
	const bool bold = flag("bold"), italic = flag("italic");
	const char *style = bold && italic ? "Bold Italic" : bold ? "Bold" : italic ? "Italic" : "Regular";
	return {{"color", classic_color(integer("color"))},
		{"bk_color", classic_color(integer("backgroundColor"))},
		{"outline_color", classic_color(integer("outlineColor"))},
		{"text", Member(data, "text")},
		{"bk_opacity", integer("backgroundOpacity")},
		{"vertical", flag("vertical")},
		{"opacity", integer("textOpacity")},
		{"outline", flag("useOutline")},
		{"outline_opacity", integer("outlineOpacity")},
		{"outline_size", integer("outlineSize")},
		{"extents", flag("useTextExtents")},
		{"extents_cx", integer("extentWidth")},
		{"extents_cy", integer("extentHeight")},
		{"read_from_file", flag("mode")},
		{"extents_wrap", flag("wrap")},
		{"file", classic_unescape(Text(Member(data, "file")))},
		{"align", align == 0   ? "left"
			  : align == 1 ? "center"
				       : "right"},
		{"font",
		 {{"face", Member(data, "font")},
		  {"size", integer("fontSize")},
		  {"flags", (bold ? 1 : 0) + (italic ? 2 : 0) + (flag("underline") ? 4 : 0)},
		  {"style", style}}}};
}

json classic_source(const json &entry, const json &running)
{
	const std::string kind = Text(Member(entry, "class"));
	const std::string name = Text(Member(entry, "name"));
	if (kind == "GlobalSource")
		for (const auto &source : running)
			if (Text(Member(source, "name")) == name) {
				json copy = source;
				// Tells classic_collection that this source is already in the list, so that it
				// adds a scene item but no second source.
				copy["preexist"] = true;
				return copy;
			}

	// Numbers are added to the plain name, not to the last attempt: with "Cam" and "Cam1" taken
	// the result is "Cam2".
	std::string unique = name;
	for (int n = 1; classic_named(running, unique); ++n)
		unique = name + std::to_string(n);

	const json &data = Member(entry, "data");
	const auto integer = [&](const char *key) { return Integer(Member(data, key)); };
	const auto text = [&](const char *key) { return Text(Member(data, key)); };
	json source = {{"name", unique}, {"settings", json::object()}};
	// Stays valid while "id" is added to source, because nlohmann::json keeps objects in a
	// std::map. A class that matches none of the branches leaves the settings empty and sets no
	// id.
	json &settings = source["settings"];
	if (kind == "TextSource") {
		source["id"] = "text_gdiplus";
		settings = classic_text_settings(data);
	} else if (kind == "MonitorCaptureSource") {
		source["id"] = "monitor_capture";
		settings = {{"monitor", integer("monitor")}, {"capture_cursor", integer("captureMouse") == 1}};
	} else if (kind == "BitmapImageSource") {
		source["id"] = "image_source";
		settings = {{"file", classic_unescape(text("path"))}};
	} else if (kind == "BitmapTransitionSource") {
		source["id"] = "slideshow";
		const json &bitmap = Member(data, "bitmap");
		// A single picture was stored without a list and is wrapped here, so "files" is an array
		// either way.
		settings = {{"files", bitmap.is_array() ? bitmap : json::array({bitmap})}};
	} else if (kind == "WindowCaptureSource") {
		source["id"] = "window_capture";
		// The colon separates the parts of the window setting, so those inside a part are written
		// as #3A: title "Chat: main" and class "Cls" give "Chat#3A main:Cls:". Slashes become
		// pairs of backslashes, undoing what classic_unescape did when the value was read.
		const std::string title =
			classic_replace_all(classic_replace_all(text("window"), "/", "\\\\"), ":", "#3A");
		const std::string windowClass = classic_replace_all(text("windowClass"), ":", "#3A");
		settings = {{"window", title + ":" + windowClass + ":"}, {"priority", 0}};
	} else if (kind == "CLRBrowserSource") {
		// The browser's settings are JSON in base64 within one string. The last argument turns
		// parse exceptions off, so bad input gives a discarded value, tested below.
		const json browser = json::parse(
			QByteArray::fromBase64(QByteArray::fromStdString(text("sourceSettings"))).toStdString(),
			nullptr, false);
		// Set before the test, so a source with undecodable settings still has its type.
		source["id"] = "browser_source";
		if (browser.is_discarded()) {
			// Kept by name and place; only its page is lost.
			log_warn(false, k_classic_module, __FILE__, __LINE__,
				 "classic import: the settings of browser source \"%s\" do not decode; it is kept "
				 "without them",
				 unique.c_str());
			return source;
		}
		settings = {{"url", Member(browser, "Url")},
			    {"css", Member(browser, "CSS")},
			    {"width", integer("Width")},
			    {"height", integer("Height")}};
	} else if (kind == "DeviceCapture") {
		source["id"] = "dshow_input";
		settings = {{"video_device_id", text("deviceName") + ":" + text("deviceID")},
			    {"resolution", std::to_string(integer("resolutionWidth")) + "x" +
						   std::to_string(integer("resolutionHeight"))}};
	} else if (kind == "GraphicsCapture") {
		// The settings are those of libobs' game capture.
		source["id"] = "game_capture";
		// The window setting has the same title, class and executable parts as above, here with an
		// empty title.
		settings = {{"capture_mode", integer("useHotkey") == 1 ? "hotkey" : "window"},
			    {"window", ":" + text("windowClass") + ":" + text("executable")},
			    {"capture_cursor", integer("captureMouse") == 1}};
	}
	return source;
}

json classic_item(const json &entry, const json &source)
{
	const auto integer = [&](const char *key) { return Integer(Member(entry, key)); };
	// The name comes from the converted source, not the entry, because classic_source may have
	// added a number to it.
	return {{"name", Member(source, "name")},
		{"crop_top", integer("crop.top")},
		{"crop_bottom", integer("crop.bottom")},
		{"crop_left", integer("crop.left")},
		{"crop_right", integer("crop.right")},
		{"pos", {{"x", integer("x")}, {"y", integer("y")}}},
		{"bounds", {{"x", integer("cx")}, {"y", integer("cy")}}},
		{"bounds_type", 2},
		{"visible", true}};
}

json classic_collection(const json &tree)
{
	json running = json::array();
	const json &globals = Member(tree, "globals");
	if (globals.is_array())
		for (const auto &entry : globals)
			running.push_back(classic_source(entry, running));

	std::string current;
	const json &scenes = Member(tree, "scenes");
	if (scenes.is_array())
		for (const auto &scene : scenes) {
			const std::string sceneName = Text(Member(scene, "name"));
			// The first scene with a name becomes the current one.
			if (current.empty())
				current = sceneName;
			json items = json::array();
			// The entries are walked from last to first, and an item's id is its index in the
			// classic list: three entries give items with ids 2, 1 and 0, in that order.
			const json &entries = Member(scene, "sources");
			if (entries.is_array())
				for (size_t k = entries.size(); k-- > 0;) {
					json source = classic_source(entries[k], running);
					json item = classic_item(entries[k], source);
					item["id"] = k;
					items.push_back(std::move(item));
					// The item has been built by now, so the source can be moved away. Adding it
					// at once makes its name count as taken for the entries that follow.
					if (!Member(source, "preexist").is_boolean())
						running.push_back(std::move(source));
				}
			// Taken before the items are moved into the scene below, after which their size could
			// no longer be relied on.
			const size_t count = items.size();
			running.push_back({{"id", "scene"},
					   {"name", Member(scene, "name")},
					   {"settings", {{"items", std::move(items)}, {"id_counter", count}}}});
		}
	return {{"current_scene", current},
		{"current_program_scene", current},
		{"sources", std::move(running)},
		{"name", Member(tree, "name")}};
}

} // namespace

bool ClassicImporter::Accepts(const std::string &path)
{
	static const std::string header = "scenes : {\r\n";
	// Binary mode keeps the carriage return, which is part of the comparison. A file shorter than
	// the header fails the read and is refused.
	std::ifstream in(path, std::ios::binary);
	std::string start(header.size(), '\0');
	return in.read(start.data(), std::streamsize(start.size())) && start == header;
}

std::string ClassicImporter::CollectionName(const std::string &path)
{
	return classic_stem(path);
}

ImportResult ClassicImporter::Translate(const std::string &path, std::string &name, nlohmann::json &result)
{
	std::string whole = importer_files::ReadWhole(path);
	// An empty file ends here too, with the same result as one that gives no text.
	if (whole.empty())
		return ImportResult::CannotRead;
	// A name passed in is kept; otherwise the caller gets the file's name without its extension.
	if (name.empty())
		name = classic_stem(path);
	json tree = {{"name", name}};
	ClassicText text(std::move(whole));
	for (std::string header = text.next(); !header.empty(); header = text.next()) {
		// Empty on purpose: classic_list stores nothing in an empty object, and the list is taken
		// from its return value.
		json topLevel = json::object();
		json list = classic_list(topLevel, text);
		// Checked before the list is used, because reading stopped part way and the tree is
		// incomplete. The result is left untouched on this path.
		if (text.tooDeep) {
			log_warn(false, k_classic_module, __FILE__, __LINE__,
				 "classic import: the collection nests deeper than %d levels", k_classic_max_depth);
			return ImportResult::ConversionFailed;
		}
		// Any header other than the exact one for global sources is taken as the scenes; if two
		// blocks end up under one key, the later replaces the earlier.
		tree[header == "global sources : {" ? "globals" : "scenes"] = std::move(list);
	}
	json doc = classic_collection(tree);
	result = std::move(doc);
	return ImportResult::Success;
}

std::vector<std::string> ClassicImporter::FindCollectionFiles()
{
	return importer_files::ListFiles(importer_files::ConfigFolder("OBS/sceneCollection/"), ".xconfig", true);
}
