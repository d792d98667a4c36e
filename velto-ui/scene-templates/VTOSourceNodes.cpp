/*
 * Converts single sources between OBS settings and template JSON, mostly by swapping file paths.
 * On export, a path is replaced by a name inside the package and a copy of the file is requested
 * from the node manager. On import, readConfig turns such a name back into a full path with
 * templateFile and keeps the result in m_json or a member, and the writeOutput overrides then
 * build the final source object from those. The export overrides that call the base class do so
 * first, because they rework what it has put into out. Addresses and files that import refuses are
 * reported through noteLeftOut.
 */
#include "VTOSourceNodes.h"

#include "VTONodeManager.h"
#include "VTOTemplateFiles.h"
#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>

#include <QFileInfo>
#include <QJsonArray>

namespace {
constexpr const char *k_module = "VTONodeManager";
} // namespace

using vto::templates::headAt;
using vto::templates::sectionAt;
using vto::templates::templateFile;

namespace {

VTONodeManager &nodeManager()
{
	return VTONodeManager::instance();
}

QString templateFileNameOf(const QString &path)
{
	return vto_get_path_file_name(path);
}

// Copies path into the package as name and gives the name the template keeps.
void exportTemplateFile(const QString &path, const QString &name)
{
	// An unset path or name requests nothing, so callers can pass a setting without testing it.
	// The folder and name are joined as they are: exportFolder() has to end in a separator, and
	// name may hold a subfolder, as the stickers' names do.
	if (!path.isEmpty() && !name.isEmpty())
		nodeManager().requestCopy(path, nodeManager().exportFolder() + name);
}

// Runs f on the object under key of the object under outer, creating neither.
template<typename F> void editTemplateObject(QJsonObject &object, const QString &outer, F f)
{
	// Without this test, insert below would create the member in objects that lack it.
	if (!object.contains(outer))
		return;
	// toObject gives a copy, so f's changes count only once the copy is inserted again. That
	// happens even when f returns early. A member that is not an object reaches f as an empty one.
	QJsonObject inner = object.value(outer).toObject();
	f(inner);
	object.insert(outer, inner);
}

void copyTemplateMembers(const QJsonObject &from, QJsonObject &to, std::initializer_list<const char *> keys)
{
	for (const char *key : keys) {
		const QString name = QString::fromLatin1(key);
		// Inserting the undefined value of a missing member would remove the key from the target,
		// so a missing member is skipped and the target keeps what it had.
		if (from.contains(name))
			to.insert(name, from.value(name));
	}
}

} // namespace

bool VTOBrowserNode::exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context)
{
	VTOBaseNode::exportConfig(settings, privateSettings, out, context);
	editTemplateObject(out, QStringLiteral("settings"), [](QJsonObject &s) {
		const QString file = s.value(QStringLiteral("local_file")).toString();
		if (file.isEmpty())
			return;
		// The page's file goes by its name: the package names no path here.
		if (s.value(QStringLiteral("is_local_file")).toBool() && QFileInfo(file).isFile()) {
			exportTemplateFile(file, templateFileNameOf(file));
			s.insert(QStringLiteral("local_file"), templateFileNameOf(file));
		} else {
			s.remove(QStringLiteral("local_file"));
		}
	});
	return true;
}

int VTOBrowserNode::readConfig(const QJsonObject &config)
{
	// The base readConfig is not called: just these three members pass from the template into
	// m_json.
	copyTemplateMembers(config, m_json, {"settings", "private_settings", "type"});
	editTemplateObject(m_json, QStringLiteral("settings"), [](QJsonObject &s) {
		const bool local = s.value(QStringLiteral("is_local_file")).toBool();
		const QString file = s.value(QStringLiteral("local_file")).toString();
		// A local page with a name is looked up in the package, where page.html becomes its full
		// path. The flag without a name, a name without the flag, or a name that does not resolve
		// all end with local_file removed and the flag, if present, set to false, so the source
		// falls back to its address.
		if (local || !file.isEmpty()) {
			const QString inside = local && !file.isEmpty() ? templateFile(file) : QString();
			if (inside.isEmpty()) {
				s.remove(QStringLiteral("local_file"));
				if (s.contains(QStringLiteral("is_local_file")))
					s.insert(QStringLiteral("is_local_file"), false);
			} else {
				s.insert(QStringLiteral("local_file"), inside);
			}
		}
		// An empty address is no error and stays as it is; one that fails the test loses its key
		// and is noted under its trimmed text.
		const QString url = s.value(QStringLiteral("url")).toString().trimmed();
		if (!url.isEmpty() && !vto::templates::isWebAddress(url)) {
			log_warn(false, k_module, __FILE__, __LINE__,
				 "scene template: a page address that is no http(s) address is left out");
			nodeManager().noteLeftOut(url);
			s.remove(QStringLiteral("url"));
		}
	});
	return 0;
}

namespace {
// Export and import both walk this list, so a key added here is converted in both directions.
const char *const k_backgroundFileKeys[] = {"file_path", "image_file_path"};
} // namespace

bool VTOBackgroundTemplateNode::exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out,
					     void *context)
{
	VTOBaseNode::exportConfig(settings, privateSettings, out, context);
	editTemplateObject(out, QStringLiteral("settings"), [](QJsonObject &s) {
		// A downloaded background is named within the studio's resources.
		if (s.value(QStringLiteral("velto_resource")).toBool())
			return;
		for (const char *key : k_backgroundFileKeys) {
			const QString name = QString::fromLatin1(key);
			const QString file = s.value(name).toString();
			if (file.isEmpty())
				continue;
			// A file that no longer exists cannot be copied, so its key goes too and no dead path
			// enters the package.
			if (QFileInfo(file).isFile()) {
				exportTemplateFile(file, templateFileNameOf(file));
				s.insert(name, templateFileNameOf(file));
			} else {
				s.remove(name);
			}
		}
	});
	return true;
}

int VTOBackgroundTemplateNode::readConfig(const QJsonObject &config)
{
	VTOBaseNode::readConfig(config);
	editTemplateObject(m_json, QStringLiteral("settings"), [](QJsonObject &s) {
		const bool resource = s.value(QStringLiteral("velto_resource")).toBool();
		for (const char *key : k_backgroundFileKeys) {
			const QString name = QString::fromLatin1(key);
			const QString file = s.value(name).toString();
			if (file.isEmpty())
				continue;
			// The source keeps a resource's path within the resources;
			// any other file is one of the package's.
			if (resource)
				continue;
			// An unresolved name removes the key, so the setting counts as unset rather than
			// holding an empty path.
			const QString inside = templateFile(file);
			if (inside.isEmpty())
				s.remove(name);
			else
				s.insert(name, inside);
		}
	});
	return 0;
}

int VTOCameraNode::readConfig(const QJsonObject &config)
{
	// Members other than these three are dropped; the settings object is taken over whole.
	copyTemplateMembers(config, m_json, {"width", "height", "settings"});
	return 0;
}

int VTOSceneSourceNode::readConfig(const QJsonObject &config)
{
	// The same keys that the slot export writes into an entry's content, where sceneId comes from
	// sceneExportId.
	copyTemplateMembers(config, m_json, {"sceneId", "width", "height"});
	return 0;
}

// The placeholder comes from the template's own "placeholderFile": the export
// writes none of it, so a package carries no path of the exporting machine.
bool VTOGameCaptureNode::exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out,
				      void *context)
{
	return VTOBaseNode::exportConfig(settings, privateSettings, out, context);
}

int VTOGameCaptureNode::readConfig(const QJsonObject &config)
{
	VTOBaseNode::readConfig(config);
	// A template without a placeholder gives an empty name, for which templateFile returns empty
	// with no warning. The sizes go through jsonInt, so a missing, textual or fractional width
	// becomes 0.
	m_placeholderFile = templateFile(config.value(QStringLiteral("placeholderFile")).toString());
	m_width = vto::templates::jsonInt(config.value(QStringLiteral("width")));
	m_height = vto::templates::jsonInt(config.value(QStringLiteral("height")));
	return 0;
}

void VTOGameCaptureNode::writeOutput(QJsonObject &out)
{
	// The base call comes before the changes to m_json, and out is then assigned rather than
	// merged, so anything the base or the caller had put into it is replaced.
	VTOBaseNode::writeOutput(out);
	m_json.insert(QStringLiteral("auto_placeholder_image"), m_placeholderFile);
	m_json.insert(QStringLiteral("width"), m_width);
	m_json.insert(QStringLiteral("height"), m_height);
	out = m_json;
}

bool VTOImageNode::exportConfig(obs_data_t *settings, obs_data_t *, QJsonObject &out, void *)
{
	// The base export is skipped, so out receives nothing but the file name. The file's existence
	// is not tested here: any non-empty path is passed on for copying.
	const QString file = QString::fromUtf8(obs_data_get_string(settings, "file"));
	const QString name = templateFileNameOf(file);
	exportTemplateFile(file, name);
	out.insert(QStringLiteral("filename"), name);
	return true;
}

int VTOImageNode::readConfig(const QJsonObject &config)
{
	m_file = templateFile(config.value(QStringLiteral("filename")).toString());
	return 0;
}

void VTOImageNode::writeOutput(QJsonObject &out)
{
	VTOBaseNode::writeOutput(out);
	m_json.insert(QStringLiteral("file"), m_file);
	// m_json becomes the settings object, and its id is repeated at the top level beside it.
	// "file" is written even when the picture did not resolve, and is then empty.
	out = QJsonObject{{QStringLiteral("settings"), m_json}, {QStringLiteral("id"), m_json.value("id")}};
}

bool VTOMediaNode::exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context)
{
	VTOBaseNode::exportConfig(settings, privateSettings, out, context);
	// The name goes into a member of its own beside the settings, where readConfig looks for it.
	const QString file = QString::fromUtf8(obs_data_get_string(settings, "local_file"));
	const QString name = templateFileNameOf(file);
	exportTemplateFile(file, name);
	out.insert(QStringLiteral("filename"), name);
	return true;
}

int VTOMediaNode::readConfig(const QJsonObject &config)
{
	// Here m_json is the settings object itself, with private_settings nested inside it, unlike
	// the nodes whose m_json has a "settings" member. writeOutput relies on this when it wraps
	// m_json under "settings".
	m_json = config.value(QStringLiteral("settings")).toObject();
	if (config.contains(QStringLiteral("private_settings")))
		m_json.insert(QStringLiteral("private_settings"), config.value(QStringLiteral("private_settings")));
	m_localFile = templateFile(config.value(QStringLiteral("filename")).toString());
	// The template's own settings may name any address: a clip it does not
	// carry plays only from the web, and a demuxer of its choosing (one that
	// reads lists of files) is never taken.
	m_json.remove(QStringLiteral("input_format"));
	// A clip without "input" skips this block; one with an http(s) address keeps it.
	if (m_json.contains(QStringLiteral("input")) &&
	    !vto::templates::isWebAddress(m_json.value(QStringLiteral("input")).toString())) {
		log_warn(false, k_module, __FILE__, __LINE__,
			 "scene template: a media address that is no http(s) address is left out");
		nodeManager().noteLeftOut(m_json.value(QStringLiteral("input")).toString());
		m_json.remove(QStringLiteral("input"));
		// With the address gone, the flag has to point the source at local_file. It is corrected
		// where the template has it and not added otherwise.
		if (m_json.contains(QStringLiteral("is_local_file")))
			m_json.insert(QStringLiteral("is_local_file"), true);
	}
	return 0;
}

void VTOMediaNode::writeOutput(QJsonObject &out)
{
	VTOBaseNode::writeOutput(out);
	// Overwrites any local_file from the template's own settings, even with an empty path, so the
	// value installed is the one readConfig resolved from "filename".
	m_json.insert(QStringLiteral("local_file"), m_localFile);
	out = QJsonObject{{QStringLiteral("settings"), m_json},
			  {QStringLiteral("id"), m_json.value("id")},
			  {QStringLiteral("loop"), true}};
}

bool VTOImageSlideShowNode::exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out,
					 void *context)
{
	VTOBaseNode::exportConfig(settings, privateSettings, out, context);
	editTemplateObject(out, QStringLiteral("settings"), [](QJsonObject &s) {
		// Values read from a QJsonArray are copies, so the list is rebuilt and put back. Elements
		// without a path are appended unchanged, which keeps the order and count of the slides.
		QJsonArray files;
		for (const QJsonValue &value : s.value(QStringLiteral("files")).toArray()) {
			QJsonObject element = value.toObject();
			const QString path = element.value(QStringLiteral("value")).toString();
			if (!path.isEmpty()) {
				exportTemplateFile(path, templateFileNameOf(path));
				element.insert(QStringLiteral("value"), templateFileNameOf(path));
			}
			files.append(element);
		}
		s.insert(QStringLiteral("files"), files);
	});
	return true;
}

int VTOImageSlideShowNode::readConfig(const QJsonObject &config)
{
	VTOBaseNode::readConfig(config);
	editTemplateObject(m_json, QStringLiteral("settings"), [](QJsonObject &s) {
		QJsonArray files;
		for (const QJsonValue &value : s.value(QStringLiteral("files")).toArray()) {
			QJsonObject element = value.toObject();
			// A picture that does not resolve keeps its place with an empty value. The other
			// members of the element are untouched.
			const QString name = element.value(QStringLiteral("value")).toString();
			if (!name.isEmpty())
				element.insert(QStringLiteral("value"), templateFile(name));
			files.append(element);
		}
		if (s.contains(QStringLiteral("files")))
			s.insert(QStringLiteral("files"), files);
	});
	return 0;
}

bool VTOVlcVideoNode::exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context)
{
	VTOBaseNode::exportConfig(settings, privateSettings, out, context);
	editTemplateObject(out, QStringLiteral("settings"), [](QJsonObject &s) {
		QJsonArray list;
		for (const QJsonValue &value : s.value(QStringLiteral("playlist")).toArray()) {
			QJsonObject element = value.toObject();
			const QString path = element.value(QStringLiteral("value")).toString();
			const QFileInfo info(path);
			if (!path.isEmpty() && (info.isFile() || info.isDir())) {
				exportTemplateFile(path, templateFileNameOf(path));
				element.insert(QStringLiteral("value"), templateFileNameOf(path));
			} else if (!path.isEmpty()) {
				element.insert(QStringLiteral("NotAFileOrFolder"), true);
			}
			list.append(element);
		}
		s.insert(QStringLiteral("playlist"), list);
	});
	return true;
}

int VTOVlcVideoNode::readConfig(const QJsonObject &config)
{
	VTOBaseNode::readConfig(config);
	editTemplateObject(m_json, QStringLiteral("settings"), [](QJsonObject &s) {
		if (!s.contains(QStringLiteral("playlist")))
			return;
		QJsonArray list;
		for (const QJsonValue &value : s.value(QStringLiteral("playlist")).toArray()) {
			QJsonObject element = value.toObject();
			const QString entry = element.value(QStringLiteral("value")).toString();
			// Three cases: a marked entry must be a network address, an unmarked one is a name in
			// the package, and one without a value passes unchanged. The marker serves the package
			// alone, so it is removed before the source sees it.
			if (!entry.isEmpty() && element.value(QStringLiteral("NotAFileOrFolder")).toBool()) {
				element.remove(QStringLiteral("NotAFileOrFolder"));
				// Only an address of the network: anything else would
				// name a file of this machine the template's author chose.
				if (!vto::templates::isNetworkUrl(entry)) {
					const QByteArray text = entry.toUtf8();
					log_warn(false, k_module, __FILE__, __LINE__,
						 "playlist entry %s is no network address; left out", text.constData());
					nodeManager().noteLeftOut(entry);
					// Skips the append, so the entry disappears from the playlist, while a package
					// name that does not resolve stays with an empty value.
					continue;
				}
			} else if (!entry.isEmpty()) {
				element.insert(QStringLiteral("value"), templateFile(entry));
			}
			list.append(element);
		}
		s.insert(QStringLiteral("playlist"), list);
	});
	return 0;
}

bool VTOMusicPlaylistNode::exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out,
					void *context)
{
	VTOBaseNode::exportConfig(settings, privateSettings, out, context);
	// Entries by file name: the package carries no path of this machine.
	editTemplateObject(out, QStringLiteral("private_settings"), [](QJsonObject &p) {
		if (!p.contains(QStringLiteral("play list")))
			return;
		QJsonArray list;
		for (const QJsonValue &value : p.value(QStringLiteral("play list")).toArray()) {
			QJsonObject element = value.toObject();
			const QString music = element.value(QStringLiteral("music")).toString();
			// Songs without the local flag keep their address. The list sits in the private
			// settings under a key with a space in it, which readConfig must spell the same way.
			if (element.value(QStringLiteral("is_local_file")).toBool() && !music.isEmpty()) {
				exportTemplateFile(music, templateFileNameOf(music));
				element.insert(QStringLiteral("music"), templateFileNameOf(music));
			}
			list.append(element);
		}
		p.insert(QStringLiteral("play list"), list);
	});
	return true;
}

int VTOMusicPlaylistNode::readConfig(const QJsonObject &config)
{
	// Builds both members itself instead of calling the base. "play list" is written even when the
	// template has none, and is then empty.
	QJsonObject p = config.value(QStringLiteral("private_settings")).toObject();
	QJsonArray list;
	for (const QJsonValue &value : p.value(QStringLiteral("play list")).toArray()) {
		QJsonObject element = value.toObject();
		const QString music = element.value(QStringLiteral("music")).toString();
		// The name is cut to its last part before the lookup, so music/song.mp3 is searched as
		// song.mp3 directly in the template folder. A local song without a name is dropped, while
		// one that does not resolve stays with an empty "music".
		if (element.value(QStringLiteral("is_local_file")).toBool(false)) {
			if (music.isEmpty())
				continue;
			element.insert(QStringLiteral("music"), templateFile(templateFileNameOf(music)));
		} else if (!vto::templates::isWebAddress(music)) {
			// Not in the package and not on the web: a path or another scheme.
			log_warn(false, k_module, __FILE__, __LINE__,
				 "scene template: a song whose address is no http(s) address is left out");
			nodeManager().noteLeftOut(music);
			continue;
		}
		list.append(element);
	}
	p.insert(QStringLiteral("play list"), list);
	m_json.insert(QStringLiteral("private_settings"), p);
	// If the template has no settings, the value is undefined and insert leaves the key out.
	m_json.insert(QStringLiteral("settings"), config.value(QStringLiteral("settings")));
	return 0;
}

bool VTOVeltoGiphyNode::exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context)
{
	VTOBaseNode::exportConfig(settings, privateSettings, out, context);
	const QString file = QString::fromUtf8(obs_data_get_string(settings, "file"));
	// For /home/me/sticker/12/cat.gif this gives 12/cat.gif, which serves as both the name in the
	// package and the stored value. A path without the marker gives an empty name: nothing is
	// copied and "file" is written empty.
	const QString relative = sectionAt(file, QStringLiteral("sticker/"));
	exportTemplateFile(file, relative);
	QJsonObject s = out.value(QStringLiteral("settings")).toObject();
	s.insert(QStringLiteral("file"), relative);
	out.insert(QStringLiteral("settings"), s);
	return true;
}

int VTOVeltoGiphyNode::readConfig(const QJsonObject &config)
{
	VTOBaseNode::readConfig(config);
	editTemplateObject(m_json, QStringLiteral("settings"), [](QJsonObject &s) {
		const QString file = s.value(QStringLiteral("file")).toString();
		// Joins the template folder in front, so 12/cat.gif becomes a full path again; a file that
		// does not resolve leaves "file" empty.
		if (!file.isEmpty())
			s.insert(QStringLiteral("file"), templateFile(file));
	});
	return 0;
}

namespace {
const QString k_stickerMarker = QStringLiteral("velto_sticker/");
// Private settings that each name one clip or picture; export and import both loop over them.
const char *const k_stickerKeys[] = {"landscapeVideo", "landscapeImage", "portraitVideo", "portraitImage"};
} // namespace

bool VTOVeltoStickerNode::exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out,
				       void *context)
{
	VTOBaseNode::exportConfig(settings, privateSettings, out, context);
	const QString landscape = QString::fromUtf8(obs_data_get_string(privateSettings, "landscapeVideo"));
	// For /home/me/velto_sticker/wow/l.webm the section is wow/l.webm and the folder is wow. The
	// copy then runs from /home/me/velto_sticker/wow to wow in the package. Without a landscape
	// video the folder copy is skipped.
	const QString folder = sectionAt(landscape, k_stickerMarker).section(QLatin1Char('/'), 0, 0);
	if (!folder.isEmpty())
		exportTemplateFile(headAt(landscape, k_stickerMarker) + k_stickerMarker + folder, folder);
	QJsonObject p = out.value(QStringLiteral("private_settings")).toObject();
	for (const char *key : k_stickerKeys) {
		// The full path is read from privateSettings because p is being overwritten with relative
		// ones. All four keys are written, an empty one for a clip that is unset or lies outside
		// the marker's folder.
		const QString relative =
			sectionAt(QString::fromUtf8(obs_data_get_string(privateSettings, key)), k_stickerMarker);
		if (!relative.isEmpty())
			exportTemplateFile(QString::fromUtf8(obs_data_get_string(privateSettings, key)), relative);
		p.insert(QString::fromLatin1(key), relative);
	}
	out.insert(QStringLiteral("private_settings"), p);
	return true;
}

int VTOVeltoStickerNode::readConfig(const QJsonObject &config)
{
	VTOBaseNode::readConfig(config);
	editTemplateObject(m_json, QStringLiteral("private_settings"), [](QJsonObject &p) {
		for (const char *key : k_stickerKeys) {
			const QString name = QString::fromLatin1(key);
			const QString relative = p.value(name).toString();
			// An unset clip stays empty without a lookup; wow/l.webm becomes its full path inside
			// the template folder.
			if (!relative.isEmpty())
				p.insert(name, templateFile(relative));
		}
	});
	return 0;
}

bool VTOTextNode::exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context)
{
	VTOBaseNode::exportConfig(settings, privateSettings, out, context);
	QJsonObject s = out.value(QStringLiteral("settings")).toObject();
	// Set here and again in writeOutput, so a template whose settings lack the flag still installs
	// with it.
	s.insert(QStringLiteral("custom_font"), true);
	out.insert(QStringLiteral("settings"), s);
	return true;
}

void VTOTextNode::writeOutput(QJsonObject &out)
{
	VTOBaseNode::writeOutput(out);
	// The id is worked out on the installing machine from m_sourceId, so it replaces a
	// versioned_id that came with the template.
	m_json.insert(QStringLiteral("versioned_id"), VTONodeManager::installedSourceId(m_sourceId));
	QJsonObject s = m_json.value(QStringLiteral("settings")).toObject();
	s.insert(QStringLiteral("custom_font"), true);
	m_json.insert(QStringLiteral("settings"), s);
	out = m_json;
}
