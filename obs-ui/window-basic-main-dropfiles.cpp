// Files, links and text dragged onto the main window from other programs
// become sources of the current scene.

#include "window-basic-main-dropfiles.hpp"
#include "window-basic-main.hpp"

#include "locale.hpp"

#include "log/log-wrappers.hpp"
#include "log/studio-reports.hpp"
#include "scene-item-pairs.hpp"

#include <libobs-vto/collection-io.h>
#include <libwidgetkit/VTOAlertView.h>
#include <obs-compat/obs-compat.h>

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>

#include <array>
#include <cstring>
#include <optional>

namespace {

// Sorts dropped items by what they are, makes a source of the matching type and records the step
// for undo. dropEvent takes either the URLs or the plain text of a drop; local files get a
// DropKind from their extension, while web links pass through ConfirmDroppedUrl first. Both ways
// end in AddDroppedSource, which maps the kind to a source type and its settings, with
// ApplyDroppedUrl filling in those of a web link. Undo and redo keep UUIDs, JSON and a guarded
// window pointer instead of references, so they keep no object alive.
constexpr const char *k_module = "main/drop";

constexpr std::array k_text_extensions = {"txt", "log"};
constexpr std::array k_html_extensions = {"htm", "html"};
constexpr std::array k_image_extensions = {"bmp", "gif", "jpeg", "jpg", "jxr", "png", "tga", "webp"};
constexpr std::array k_media_extensions = {
	"3ga", "669",  "a52", "aac",  "ac3",   "adt",   "adts",  "aif", "aifc", "aiff", "amb",  "amr",  "aob", "ape",
	"au",  "awb",  "caf", "dts",  "flac",  "it",    "kar",   "m4a", "m4b",  "m4p",  "m5p",  "mid",  "mka", "mlp",
	"mod", "mpa",  "mp1", "mp2",  "mp3",   "mpc",   "mpga",  "mus", "oga",  "ogg",  "oma",  "opus", "qcp", "ra",
	"rmi", "s3m",  "sid", "spx",  "tak",   "thd",   "tta",   "voc", "vqf",  "w64",  "wav",  "wma",  "wv",  "xa",
	"xm",  "3g2",  "3gp", "3gp2", "3gpp",  "amv",   "asf",   "avi", "bik",  "crf",  "divx", "drc",  "dv",  "evo",
	"f4v", "flv",  "gvi", "gxf",  "iso",   "m1v",   "m2v",   "m2t", "m2ts", "m4v",  "mkv",  "mov",  "mp2", "mp2v",
	"mp4", "mp4v", "mpe", "mpeg", "mpeg1", "mpeg2", "mpeg4", "mpg", "mpv2", "mts",  "mtv",  "mxf",  "mxg", "nsv",
	"nuv", "ogg",  "ogm", "ogv",  "ogx",   "ps",    "rec",   "rm",  "rmvb", "rpl",  "thp",  "tod",  "ts",  "tts",
	"txd", "vob",  "vro", "webm", "wm",    "wmv",   "wtv"};

// Compares the whole extension without regard to case, so "PNG" finds "png" while an empty
// extension finds nothing. Entries are written without the dot.
template<size_t N> bool listed(const std::array<const char *, N> &list, const QString &extension)
{
	for (const char *entry : list) {
		if (extension.compare(QLatin1String(entry), Qt::CaseInsensitive) == 0)
			return true;
	}
	return false;
}

// The first list that holds the extension decides. No entry stands in two of the lists today; one
// added to a second list would still count as the earlier kind. No match means the file is not
// added.
std::optional<OBSBasic::DropKind> kind_of_extension(const QString &extension)
{
	if (listed(k_text_extensions, extension))
		return OBSBasic::TextFile;
	if (listed(k_html_extensions, extension))
		return OBSBasic::HtmlFile;
	if (listed(k_image_extensions, extension))
		return OBSBasic::ImageFile;
	if (listed(k_media_extensions, extension))
		return OBSBasic::MediaFile;
	return std::nullopt;
}

// libobs aborts on an unknown id when asked for its latest version.
const char *latest_input_type(const char *unversionedId)
{
	// Walks the registered input types for one whose unversioned id matches, and only then asks
	// for the latest version, which may be a longer id such as "text_ft2_source_v2". Null means no
	// loaded module offers the type, and callers must check for it.
	const char *id = nullptr;
	const char *unversioned = nullptr;
	for (size_t i = 0; obs_enum_input_types2(i, &id, &unversioned); ++i) {
		if (unversioned && std::strcmp(unversioned, unversionedId) == 0)
			return obs_get_latest_input_type_id(unversionedId);
	}
	return nullptr;
}

QString file_name_of(const char *path)
{
	return QUrl::fromLocalFile(QString::fromUtf8(path)).fileName();
}

void make_current(const QPointer<OBSBasic> &window, const std::string &sceneUuid)
{
	// Both lookups can come up empty when an undo entry runs late: the QPointer is null once the
	// window is destroyed, and no scene is found once it is gone. Nothing is switched then.
	OBSSourceAutoRelease scene = obs_get_source_by_uuid(sceneUuid.c_str());
	if (window && scene)
		window->SetCurrentScene(scene.Get(), true);
}

} // namespace

std::string unique_source_name(const char *base)
{
	const std::string first = base ? base : "";
	std::string name = first;
	for (int i = 2;; ++i) {
		OBSSourceAutoRelease existing = obs_get_source_by_name(name.c_str());
		if (!existing)
			return name;
		// The number is put after the first name, not after the last candidate: with "Logo" and
		// "Logo (2)" taken the result is "Logo (3)", not "Logo (2) (3)". A null base counts as an
		// empty one.
		name = first + " (" + std::to_string(i) + ")";
	}
}

QString read_internet_shortcut(const QString &path)
{
	// The format is named outright because the native settings format of the platform is not INI.
	QSettings file(path, QSettings::IniFormat);
	return file.value(QStringLiteral("InternetShortcut/URL")).toString();
}

void OBSBasic::dragEnterEvent(QDragEnterEvent *event)
{
	// Rows and tiles dragged inside the studio are no files to add.
	if (event->source()) {
		// Qt sends drag moves only to a widget that accepted the enter event, so refusing here is
		// what keeps internal drags out of the handlers below.
		event->setDropAction(Qt::IgnoreAction);
		event->ignore();
		return;
	}
	event->acceptProposedAction();
}

void OBSBasic::dragLeaveEvent(QDragLeaveEvent *event)
{
	event->accept();
}

void OBSBasic::dragMoveEvent(QDragMoveEvent *event)
{
	event->acceptProposedAction();
}

void OBSBasic::dropEvent(QDropEvent *event)
{
	const QMimeData *mime = event->mimeData();
	// URLs are looked at before text, since a dragged file or link often carries its address as
	// text too and would otherwise become a text source.
	if (mime->hasUrls()) {
		for (const QUrl &url : mime->urls()) {
			QString path = url.toLocalFile();
			// A web link has no local path and goes on to the question. So does a file that no
			// longer exists, but its file: address fails the http check in ConfirmDroppedUrl and
			// ends there.
			QFileInfo info(path);
			if (path.isEmpty() || !info.exists()) {
				ConfirmDroppedUrl(url.toString());
				continue;
			}
			if (info.suffix().compare(QLatin1String("url"), Qt::CaseInsensitive) == 0) {
				// The shortcut file itself never becomes a source: its target is offered as a web
				// link, or the item is passed over when it names none.
				const QString target = read_internet_shortcut(path);
				if (!target.isEmpty())
					ConfirmDroppedUrl(target);
				continue;
			}
			// The shortcuts of this system are symbolic links.
			if (info.isSymLink()) {
				// From here on path and extension are those of the target, so a link called
				// "intro" that points to "intro.mp4" is added as media.
				path = info.symLinkTarget();
				info = QFileInfo(path);
				if (!info.exists())
					continue;
			}
			// Files with an unlisted extension are skipped without a message. The UTF-8 buffer
			// lives only until the call returns, so AddDroppedSource must not keep the pointer.
			if (const auto kind = kind_of_extension(info.suffix()))
				AddDroppedSource(path.toUtf8().constData(), *kind);
		}
	} else if (mime->hasText()) {
		AddDroppedSource(mime->text().toUtf8().constData(), RawText);
	}
	event->acceptProposedAction();
}

void OBSBasic::AddDroppedSource(const char *data, DropKind kind)
{
	OBSDataAutoRelease settings = obs_data_create();
	QString name;
	// Zeroed first, so the sizes read below are defined even when no video is set up and the call
	// fills in nothing.
	obs_video_info ovi = {};
	obs_get_video_info(&ovi);

	const char *type = nullptr;
	// Each case sets the settings and the unversioned type. RawText leaves the name empty, which
	// later selects the display name of the type.
	switch (kind) {
	case RawText:
		obs_data_set_string(settings, "text", data);
		type = "text_ft2_source";
		break;
	case TextFile:
		obs_data_set_bool(settings, "from_file", true);
		obs_data_set_string(settings, "text_file", data);
		type = "text_ft2_source";
		name = file_name_of(data);
		break;
	case ImageFile:
		obs_data_set_string(settings, "file", data);
		type = "image_source";
		name = file_name_of(data);
		break;
	case MediaFile:
		obs_data_set_string(settings, "local_file", data);
		type = "ffmpeg_source";
		name = file_name_of(data);
		break;
	case HtmlFile:
		obs_data_set_bool(settings, "is_local_file", true);
		obs_data_set_string(settings, "local_file", data);
		obs_data_set_int(settings, "width", ovi.base_width);
		obs_data_set_int(settings, "height", ovi.base_height);
		type = "browser_source";
		name = file_name_of(data);
		break;
	case WebUrl:
		ApplyDroppedUrl(data, name, settings, ovi);
		type = "browser_source";
		break;
	}

	// A type that is not loaded becomes null here and leaves displayName null as well, so the
	// single check below covers both.
	type = type ? latest_input_type(type) : nullptr;
	const char *displayName = type ? obs_source_get_display_name(type) : nullptr;
	if (!displayName) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "dropped item of kind %d ignored: its source type is not loaded", int(kind));
		return;
	}
	// A source placed nowhere could not be undone into any scene.
	OBSSceneAutoRelease scene = GetCurrentScene();
	if (!scene) {
		log_warn(false, k_module, __FILE__, __LINE__, "dropped item ignored: there is no current scene");
		return;
	}
	if (name.isEmpty())
		name = QString::fromUtf8(displayName);
	const std::string finalName = unique_source_name(name.toUtf8().constData());

	OBSSourceAutoRelease source = obs_source_create(type, finalName.c_str(), settings, nullptr);
	if (!source) {
		log_warn(false, k_module, __FILE__, __LINE__, "dropped item of kind %d: the source could not be made",
			 int(kind));
		return;
	}

	// Asked before saving: the saved form then surely carries the UUID by
	// which a later undo finds the redone source.
	const std::string sceneUuid = obs_source_get_uuid(obs_scene_get_source(scene));
	// Copied into strings because the returned pointers belong to the sources, while the undo
	// entry may outlive them.
	const std::string sourceUuid = obs_source_get_uuid(source);
	OBSDataAutoRelease saved = vto_save_source_smart(source, true);
	const QPointer<OBSBasic> window(this);

	auto undo = [window, sceneUuid, sourceUuid](const std::string &) {
		// The source may already have been deleted by other means; then only the scene is
		// switched. Removing it takes its items out of the scenes that show it.
		OBSSourceAutoRelease added = obs_get_source_by_uuid(sourceUuid.c_str());
		if (added)
			obs_source_remove(added);
		make_current(window, sceneUuid);
	};
	auto redo = [window, sceneUuid](const std::string &json) {
		make_current(window, sceneUuid);
		// The scene is looked up again rather than captured, so a redo after it was deleted finds
		// no target and creates nothing. The source loaded from the JSON has the same UUID as
		// before, which lets the next undo find it.
		OBSSourceAutoRelease sceneSource = obs_get_source_by_uuid(sceneUuid.c_str());
		obs_scene_t *target = obs_scene_from_source(sceneSource);
		if (!target)
			return;
		OBSDataAutoRelease data = obs_data_create_from_json(json.c_str());
		OBSSourceAutoRelease restored = obs_load_source(data);
		if (!restored)
			return;
		obs_scene_add(target, restored);
		SceneItemPairs::instance()->refreshCurrentSceneMapping();
	};
	// Undo needs no data beyond its captures and gets an empty string; redo gets the saved source
	// as JSON.
	undoStack.add_action(lookup_text("Undo.Add").arg(QString::fromStdString(finalName)), undo, redo, std::string(),
			     obs_data_get_json(saved), false);

	// The scene item takes its own reference, so the source stays when the local one is released
	// at the end.
	obs_scene_add(scene, source);

	OnSourceCreated(type);
	OBSDataAutoRelease none = obs_data_create();
	report_source_content(source.Get(), none.Get(), settings.Get(), true);
}

void OBSBasic::ApplyDroppedUrl(const char *url, QString &name, obs_data_t *settings, const obs_video_info &ovi)
{
	// Reads the layer-* parameters out of the link and passes on the rest: a query of
	// "layer-width=800&x=1" gives width 800, the canvas height, and an address that keeps only
	// "x=1".
	QUrl link(QString::fromUtf8(url), QUrl::TolerantMode);
	QUrlQuery query(link.query(QUrl::FullyEncoded));

	int width = static_cast<int>(ovi.base_width);
	int height = static_cast<int>(ovi.base_height);
	if (query.hasQueryItem(QStringLiteral("layer-width")))
		width = query.queryItemValue(QStringLiteral("layer-width")).toInt();
	if (query.hasQueryItem(QStringLiteral("layer-height")))
		height = query.queryItemValue(QStringLiteral("layer-height")).toInt();
	if (query.hasQueryItem(QStringLiteral("layer-css"))) {
		// Fetched still encoded so that a plus meaning a space can be told from a literal one:
		// "a+b%2Bc" becomes "a%20b%2Bc" and decodes to "a b+c".
		QString css = query.queryItemValue(QStringLiteral("layer-css"), QUrl::FullyEncoded);
		css.replace(QLatin1Char('+'), QStringLiteral("%20"));
		obs_data_set_string(settings, "css", QUrl::fromPercentEncoding(css.toUtf8()).toUtf8().constData());
	}
	obs_data_set_int(settings, "width", width);
	obs_data_set_int(settings, "height", height);

	// Without a layer-name the host names the source; if that is empty too, AddDroppedSource falls
	// back to the display name.
	if (query.hasQueryItem(QStringLiteral("layer-name")))
		name = query.queryItemValue(QStringLiteral("layer-name"), QUrl::FullyDecoded);
	else
		name = link.host(QUrl::FullyDecoded);

	// Removed only after they have been read above, so that the page is not sent them.
	for (const char *key : {"layer-width", "layer-height", "layer-name", "layer-css"})
		query.removeQueryItem(QString::fromLatin1(key));
	link.setQuery(query);
	obs_data_set_string(settings, "url", link.toString().toUtf8().constData());
}

void OBSBasic::ConfirmDroppedUrl(const QString &url)
{
	// Other schemes end here without a question. The lengths 7 and 8 are those of the two
	// prefixes.
	if (url.left(7).compare(QLatin1String("http://"), Qt::CaseInsensitive) != 0 &&
	    url.left(8).compare(QLatin1String("https://"), Qt::CaseInsensitive) != 0)
		return;
	// Nothing to ask about when no browser source could be made of it.
	if (!latest_input_type("browser_source"))
		return;

	activateWindow();
	const QString message =
		lookup_text("AddUrl.Text") + QStringLiteral("\n\n") + lookup_text("AddUrl.Text.Url").arg(url);
	const VTOAlertView::ButtonMap buttons = {{QDialogButtonBox::Yes, tr("Yes")}, {QDialogButtonBox::No, tr("No")}};
	const auto answer = VTOAlertView::warning(nullptr, lookup_text("Alert.Title"), message, buttons,
						  QDialogButtonBox::NoButton, std::nullopt, {});
	// Anything but Yes, including a dialog closed without a choice, adds nothing.
	if (answer == QDialogButtonBox::Yes)
		AddDroppedSource(url.toUtf8().constData(), WebUrl);
}
