/*
 * Converts scene templates in both directions: a config.json is read node by node into an
 * output.json, and live source settings are written back as template nodes, with source ids and
 * setting keys mapped between the template's names and those of the Linux modules. One handler
 * object per node type does the reading and writing, and the manager owns them all along with the
 * per-conversion tables they look things up in. An export gathers its files in a hidden staging
 * folder through copies queued to a worker thread, and the end of the last copy queues the zip
 * that makes the package. The copy counters are changed only by the manager's own methods, the
 * worker's signals being queued back to its thread. The export folder and name have to be set
 * before the first copy is requested, because changing either one drops the current staging
 * folder.
 */
#include "VTONodeManager.h"

#include "CopyFileWorker.h"
#include "SceneTemplateItem.h"
#include "VTOBaseNode.h"
#include "VTOGroupNode.h"
#include "VTORootNode.h"
#include "VTOSceneItemNode.h"
#include "VTOScenesNode.h"
#include "VTOSlotsNode.h"
#include "VTOSourceNodes.h"
#include "VTOTemplateFiles.h"
#include "VTOTransitionNode.h"
#include "log/log-wrappers.hpp"

#include <host-api/custom-font.h>
#include <host-api/host-api.h>
#include <libbasekit/basekit-files.h>
#include <libbasekit/basekit.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMetaEnum>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <utility>

namespace {
constexpr const char *k_module = "VTONodeManager";
} // namespace

VTONodeManager &VTONodeManager::instance()
{
	// Built on the first call, which also decides the thread the manager lives in and so where the
	// worker's queued signals arrive.
	static VTONodeManager manager;
	return manager;
}

namespace {
// The comma expression makes a bool out of a call wanted for its effect, so the registration runs
// during static initialization. A lambda is handed over instead of the object, which leaves the
// manager unbuilt until somebody asks for it.
const bool template_nodes_registered =
	(SceneTemplateNodes::setProvider([]() -> SceneTemplateNodes * { return &VTONodeManager::instance(); }), true);
const bool template_tables_registered =
	(SceneTemplateNodes::setSourceTables(&VTONodeManager::installedSourceId, &VTONodeManager::installedSettings),
	 true);
} // namespace

QString VTONodeManager::newTemplateFolder(const QString &baseName) const
{
	return freshTemplateFolder(baseName);
}

// The root has no parent to pass anything down, hence the null context.
bool VTONodeManager::exportRoot(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out)
{
	return exportNode(settings, privateSettings, NodeType::RootNode, out, nullptr);
}

VTONodeManager::VTONodeManager()
{
	// The old chat source is still a known type with a size of its own; this entry only names the
	// newer one that may take its place, and hasAvailableReplacement() says whether that one is
	// installed.
	m_replacements.insert(QStringLiteral("velto_chat_source"), QStringLiteral("velto_chatv2_source"));
	m_referenceSizes.insert(QStringLiteral("velto_chat_source"), {488, 784, QStringLiteral("velto_chat_source")});
	m_referenceSizes.insert(QStringLiteral("velto_chatv2_source"),
				{360, 650, QStringLiteral("velto_chatv2_source")});

	using T = NodeType;
	// For types that need nothing beyond the common handling; the ones with files, fonts or
	// children get a class of their own below.
	auto base = [](const char *id) { return new VTOBaseNode(QString::fromLatin1(id)); };
	// Order matters where types share a source id, as "scene" and "wasapi_output_capture" do:
	// registerNode() lets the later type answer for the shared id.
	registerNode(T::RootNode, new VTORootNode(QString()));
	registerNode(T::SlotsNode, new VTOSlotsNode(QString()));
	registerNode(T::SceneItemNode, new VTOSceneItemNode(QString()));
	registerNode(T::WebcamNode, new VTOCameraNode(QStringLiteral("dshow_input")));
	registerNode(T::MacosAvcaptureNode, base("macos-avcapture"));
	registerNode(T::MacosAvcaptureFastNode, base("macos-avcapture-fast"));
	registerNode(T::AudioInputCaptureNode, base("wasapi_input_capture"));
	registerNode(T::AudioOutputCaptureNode, base("wasapi_output_capture"));
	registerNode(T::AudioOutputCaptureNodeV2, base("wasapi_output_capture"));
	registerNode(T::AppAudioCaptureNode, base("wasapi_process_output_capture"));
	registerNode(T::GameCaptureNode, new VTOGameCaptureNode(QStringLiteral("game_capture")));
	registerNode(T::DisplayCaptureNode, base("monitor_capture"));
	registerNode(T::DisplayCapturePartNode, base("velto_region_source"));
	registerNode(T::MacScreenCaptureNode, base("screen_capture"));
	registerNode(T::WindowCaptureNode, base("window_capture"));
	registerNode(T::Spout2CaptureNode, base("spout_capture"));
	registerNode(T::WidgetNode, new VTOBrowserNode(QStringLiteral("browser_source")));
	registerNode(T::VideoNode, new VTOMediaNode(QStringLiteral("ffmpeg_source")));
	registerNode(T::ImageNode, new VTOImageNode(QStringLiteral("image_source")));
	registerNode(T::ImageSlideShowNode, new VTOImageSlideShowNode(QStringLiteral("slideshow")));
	registerNode(T::ColorNode, base("color_source_v3"));
	registerNode(T::TextNode, new VTOTextNode(QStringLiteral("text_gdiplus_v2")));
	registerNode(T::ScenesNode, new VTOScenesNode(QStringLiteral("scene")));
	registerNode(T::SceneSourceNode, new VTOSceneSourceNode(QStringLiteral("scene")));
	registerNode(T::VlcVideoNode, new VTOVlcVideoNode(QStringLiteral("vlc_source")));
	registerNode(T::GroupNode, new VTOGroupNode(QStringLiteral("group")));
	registerNode(T::VeltoLensNode, base("velto_lens"));
	registerNode(T::VeltoMobileNode, base("velto_lens_mobile"));
	registerNode(T::TextTemplateNode, base("velto_text_motion_source"));
	registerNode(T::VeltoChatNode, base("velto_chat_source"));
	registerNode(T::VeltoChatTemplateNode, base("velto_chatv2_source"));
	registerNode(T::ViewerCountNode, base("velto_viewer_count_source"));
	registerNode(T::VeltoStickerNode, new VTOVeltoStickerNode(QStringLiteral("velto_sticker_reaction")));
	registerNode(T::VeltoGiphyNode, new VTOVeltoGiphyNode(QStringLiteral("velto_sticker_source")));
	registerNode(T::MusicPlaylistNode, new VTOMusicPlaylistNode(QStringLiteral("velto_bgm_source")));
	registerNode(T::AudioVisualizerNode, base("velto_audio_visualizer_source"));
	registerNode(T::VirtualTemplateNode,
		     new VTOBackgroundTemplateNode(QStringLiteral("velto_background_template_source")));
	registerNode(T::ClockWidgetNode, base("velto_timer_source"));
	registerNode(T::TransitionNode, new VTOTransitionNode(QString()));

	if (!m_worker) {
		m_worker = new CopyFileWorker;
		m_thread = new QThread;
		m_thread->setObjectName(QStringLiteral("template export"));
		// Direct, so that the worker is deleted in its own thread as that thread ends. A queued
		// call would go to the thread that built the manager, which is blocked in wait() during
		// destruction and then deletes the context object, so the worker would leak.
		connect(
			m_thread, &QThread::finished, m_thread, [worker = m_worker] { delete worker; },
			Qt::DirectConnection);
		// Queued, so the handler runs in the manager's thread and the copy counters need no lock.
		connect(m_worker, &CopyFileWorker::copyFinished, this, &VTONodeManager::onCopyFinished,
			Qt::QueuedConnection);
		connect(m_worker, &CopyFileWorker::zipFinished, this, &VTONodeManager::zipFinished,
			Qt::QueuedConnection);
		// Ahead of every export's own handler, which may start the next.
		connect(this, &VTONodeManager::zipFinished, this, [this] { m_exporting = false; });
		// Every later call to the worker goes through a queued invokeMethod, so the jobs run one
		// at a time in the order they were asked for. The copy counting and the staging cleanup
		// both rest on that order.
		m_worker->moveToThread(m_thread);
		m_thread->start(QThread::InheritPriority);
	}
}

VTONodeManager::~VTONodeManager()
{
	// wait() blocks until the job in progress has ended. The finished handler has deleted the
	// worker by then, which is why its pointer is only nulled here.
	if (m_thread) {
		m_thread->quit();
		m_thread->wait();
		delete m_thread;
	}
	m_worker = nullptr;
	for (VTOBaseNode *node : std::as_const(m_nodes))
		delete node;
	m_nodes.clear();
}

// Takes ownership of the node; a second node for the same type replaces and deletes the first. The
// node's own id overwrites an earlier mapping, while the installed id is added only if still free,
// so there the first type registered keeps it. The text node ends up under three ids:
// text_gdiplus_v2, text_ft2_source_v2 and text_ft2_source.
void VTONodeManager::registerNode(NodeType type, VTOBaseNode *node)
{
	delete m_nodes.value(type);
	m_nodes.insert(type, node);
	m_sourceTypes.insert(node->sourceId(), type);
	const QString installed = installedSourceId(node->sourceId());
	if (installed != node->sourceId() && !m_sourceTypes.contains(installed))
		m_sourceTypes.insert(installed, type);
	// The unversioned id of the FreeType text, which the export tries first.
	if (installed == QLatin1String("text_ft2_source_v2"))
		m_sourceTypes.insert(QStringLiteral("text_ft2_source"), type);
}

namespace {

// A static inside a function is built on first use, so the map is ready even for a call made
// during static initialization.
const QMap<QString, QString> &linuxSourceIds()
{
	static const QMap<QString, QString> ids{
		{QStringLiteral("dshow_input"), QStringLiteral("v4l2_input")},
		{QStringLiteral("wasapi_input_capture"), QStringLiteral("pulse_input_capture")},
		{QStringLiteral("wasapi_output_capture"), QStringLiteral("pulse_output_capture")},
		{QStringLiteral("monitor_capture"), QStringLiteral("xshm_input")},
		{QStringLiteral("window_capture"), QStringLiteral("xcomposite_input")},
		{QStringLiteral("text_gdiplus_v2"), QStringLiteral("text_ft2_source_v2")},
		// Kinds that imported collections of other systems name.
		{QStringLiteral("text_gdiplus"), QStringLiteral("text_ft2_source")},
		{QStringLiteral("av_capture_input"), QStringLiteral("v4l2_input")},
		{QStringLiteral("coreaudio_input_capture"), QStringLiteral("pulse_input_capture")},
		{QStringLiteral("coreaudio_output_capture"), QStringLiteral("pulse_output_capture")},
	};
	return ids;
}

// Setting keys of a template type and their names in the Linux module.
const QMap<QString, QList<QPair<QString, QString>>> &linuxSettingKeys()
{
	// The pairs read template name first, Linux name second; renamedKeys() walks them either way.
	static const QMap<QString, QList<QPair<QString, QString>>> keys{
		{QStringLiteral("monitor_capture"),
		 {{QStringLiteral("monitor"), QStringLiteral("screen")},
		  {QStringLiteral("capture_cursor"), QStringLiteral("show_cursor")}}},
		{QStringLiteral("window_capture"), {{QStringLiteral("cursor"), QStringLiteral("show_cursor")}}},
	};
	return keys;
}

// Works on a copy and leaves unlisted keys alone. Only names change, never values: forward turns
// {"monitor": 1} into {"screen": 1}, backward undoes it. A value already stored under the new name
// is overwritten.
QJsonObject renamedKeys(const QJsonObject &settings, const QList<QPair<QString, QString>> &pairs, bool forward)
{
	QJsonObject out = settings;
	for (const auto &[from, to] : pairs) {
		const QString &a = forward ? from : to;
		const QString &b = forward ? to : from;
		if (out.contains(a)) {
			out.insert(b, out.value(a));
			out.remove(a);
		}
	}
	return out;
}

} // namespace

// Ids without an entry come back unchanged, so callers can pass any source id, including one that
// is already a Linux id.
QString VTONodeManager::installedSourceId(const QString &templateSourceId)
{
	return linuxSourceIds().value(templateSourceId, templateSourceId);
}

// True only if the id is listed and OBS has no such source type registered, which a null display
// name tells. With a browser module installed, browser_source is therefore imported like any other
// type.
bool VTONodeManager::isLeftOutSourceId(const QString &templateSourceId)
{
	static const QStringList ids{
		QStringLiteral("game_capture"),
		QStringLiteral("spout_capture"),
		QStringLiteral("wasapi_process_output_capture"),
		QStringLiteral("screen_capture"),
		QStringLiteral("macos-avcapture"),
		QStringLiteral("macos-avcapture-fast"),
		QStringLiteral("browser_source"),
	};
	return ids.contains(templateSourceId) &&
	       obs_source_get_display_name(installedSourceId(templateSourceId).toUtf8().constData()) == nullptr;
}

QJsonObject VTONodeManager::installedSettings(const QString &templateSourceId, const QJsonObject &settings)
{
	if (templateSourceId == QLatin1String("dshow_input"))
		return {}; // a Windows device id names nothing here: the user picks the camera
	// Starts from an empty object and copies only the keys listed, so the remaining GDI+ settings
	// do not reach the FreeType source.
	if (templateSourceId == QLatin1String("text_gdiplus_v2") || templateSourceId == QLatin1String("text_gdiplus")) {
		QJsonObject out;
		for (const char *key : {"text", "font", "outline", "custom_font"}) {
			if (settings.contains(QLatin1String(key)))
				out.insert(QLatin1String(key), settings.value(QLatin1String(key)));
		}
		// GDI+ keeps 0xBBGGRR and its opacity apart; FreeType wants ABGR.
		if (settings.contains(QStringLiteral("color"))) {
			const qint64 bgr = settings.value(QStringLiteral("color")).toInteger() & 0xFFFFFF;
			const qint64 opacity = settings.contains(QStringLiteral("opacity"))
						       ? settings.value(QStringLiteral("opacity")).toInteger()
						       : 100;
			// Percent to a byte, clamped first so the alpha cannot spill past its eight bits.
			// Color 0x3366FF at opacity 50 gives 50 * 255 / 100 = 127, or 0x7F, and so 0x7F3366FF;
			// a missing opacity counts as 100 and gives alpha 0xFF.
			const qint64 alpha = std::clamp<qint64>(opacity, 0, 100) * 255 / 100;
			const qint64 abgr = (alpha << 24) | bgr;
			// FreeType text is a gradient between two colors; giving both the same value keeps it
			// a single color.
			out.insert(QStringLiteral("color1"), abgr);
			out.insert(QStringLiteral("color2"), abgr);
		}
		return out;
	}
	const auto it = linuxSettingKeys().constFind(templateSourceId);
	return it == linuxSettingKeys().constEnd() ? settings : renamedKeys(settings, *it, true);
}

// The way back for an export, called with the template's id and not the installed one. Ids with no
// special case and no key table return their settings untouched.
QJsonObject VTONodeManager::templateSettings(const QString &templateSourceId, const QJsonObject &settings)
{
	if (templateSourceId == QLatin1String("dshow_input")) {
		QJsonObject out = settings;
		out.remove(QStringLiteral("device_id")); // a device path of this machine
		return out;
	}
	if (templateSourceId == QLatin1String("text_gdiplus_v2") && settings.contains(QStringLiteral("color1"))) {
		QJsonObject out = settings;
		const qint64 abgr = settings.value(QStringLiteral("color1")).toInteger();
		out.insert(QStringLiteral("color"), abgr & 0xFFFFFF);
		// Alpha byte back to percent in integer division: 0xFF gives 100, and 0x80 gives 128 * 100
		// / 255 = 50. The template format has a single text color, so color1 supplies it and
		// color2 is dropped.
		out.insert(QStringLiteral("opacity"), ((abgr >> 24) & 0xFF) * 100 / 255);
		out.remove(QStringLiteral("color1"));
		out.remove(QStringLiteral("color2"));
		return out;
	}
	const auto it = linuxSettingKeys().constFind(templateSourceId);
	return it == linuxSettingKeys().constEnd() ? settings : renamedKeys(settings, *it, false);
}

// Returns 0 on success, 3 for a type name with no handler, 5 for a source type that is not
// installed, or whatever code readConfig() gives. The output is filled in only when the config was
// read without error.
int VTONodeManager::importNode(const QString &typeName, const QJsonObject &config, QJsonObject &out)
{
	VTOBaseNode *node = m_nodes.value(nodeTypeFromName(typeName));
	if (!node) {
		const QByteArray name = typeName.toUtf8();
		log_warn(false, k_module, __FILE__, __LINE__, "node type : %s has not reigstered.", name.constData());
		return 3;
	}
	const QByteArray id = node->sourceId().toUtf8();
	// Has to come before the general check below, which would answer 5 for the same id. Here the
	// result is 0 with an empty object, so 0 alone does not mean that there is an item to add.
	if (!node->isSourceTypeAvailable() && isLeftOutSourceId(node->sourceId())) {
		log_warn(false, k_module, __FILE__, __LINE__,
			 "id : %s has no module on this system, its item is left out.", id.constData());
		out = QJsonObject();
		return 0;
	}
	if (!node->isSourceTypeAvailable()) {
		log_warn(false, k_module, __FILE__, __LINE__, "id : %s has not found.", id.constData());
		return 5;
	}
	if (node->hasReplacement()) {
		node->setUpdated(true);
		log_warn(false, k_module, __FILE__, __LINE__, "id : %s has updated.", id.constData());
	}
	const int result = node->readConfig(config);
	if (result == 0)
		node->writeOutput(out);
	// One handler serves all nodes of its type, so what it read must be cleared after a failure
	// too, or it would show up in the next node.
	node->reset();
	return result;
}

// False both when no handler is registered for the type and when the handler itself fails; the
// context is passed on to it as it is.
bool VTONodeManager::exportNode(obs_data_t *settings, obs_data_t *privateSettings, NodeType type, QJsonObject &out,
				void *context)
{
	VTOBaseNode *node = m_nodes.value(type);
	return node && node->exportConfig(settings, privateSettings, out, context);
}

// The name has to match the enumerator exactly, as in "RootNode". Anything else yields
// NodeType(-1), for which importNode() finds no handler.
VTONodeManager::NodeType VTONodeManager::nodeTypeFromName(const QString &name)
{
	bool ok = false;
	const int value = QMetaEnum::fromType<NodeType>().keyToValue(name.toUtf8().constData(), &ok);
	return ok ? NodeType(value) : NodeType(-1);
}

// A value that is no enumerator gives a null string, since valueToKey() returns a null pointer for
// it.
QString VTONodeManager::nodeTypeName(NodeType type)
{
	return QString::fromLatin1(QMetaEnum::fromType<NodeType>().valueToKey(int(type)));
}

QString VTONodeManager::sceneNodeTypeName(SceneNodeType type)
{
	return QString::fromLatin1(QMetaEnum::fromType<SceneNodeType>().valueToKey(int(type)));
}

// Accepts template ids as well as installed ones, as registerNode() enters both; an unknown id
// gives UndefinedNode.
VTONodeManager::NodeType VTONodeManager::nodeTypeOfSource(const QString &sourceId) const
{
	return m_sourceTypes.value(sourceId, NodeType::UndefinedNode);
}

// A replacement counts only if OBS has its type registered. replacementSourceId() makes no such
// check, so ask here first.
bool VTONodeManager::hasAvailableReplacement(const QString &sourceId) const
{
	const auto it = m_replacements.constFind(sourceId);
	return it != m_replacements.constEnd() && obs_source_get_display_name(it->toUtf8().constData()) != nullptr;
}

QString VTONodeManager::replacementSourceId(const QString &sourceId) const
{
	return m_replacements.value(sourceId);
}

SourceReferenceSize VTONodeManager::sourceReferenceSize(const QString &sourceId) const
{
	return m_referenceSizes.value(sourceId);
}

void VTONodeManager::registerEntry(const QString &sceneItemId, const QJsonObject &entry)
{
	m_entries.insert(sceneItemId, entry);
}

// Returns a copy, empty for an unknown id; changing it does not change the stored entry.
QJsonObject VTONodeManager::entry(const QString &sceneItemId) const
{
	return m_entries.value(sceneItemId);
}

bool VTONodeManager::isEntryInGroup(const QString &sceneItemId) const
{
	return m_entries.value(sceneItemId).value(QStringLiteral("inGroup")).toBool(false);
}

// Edits the stored entry in place. An id that was never registered is ignored instead of gaining
// an entry that holds nothing but this flag.
void VTONodeManager::setEntryInGroup(const QString &sceneItemId, bool inGroup)
{
	const auto it = m_entries.find(sceneItemId);
	if (it != m_entries.end())
		it->insert(QStringLiteral("inGroup"), inGroup);
}

void VTONodeManager::setSceneExportIds(const QMap<QString, QString> &ids)
{
	m_sceneExportIds = ids;
}

// The item pointers serve only as lookup keys here and no reference is taken on them, so the map
// is good only while the caller keeps the items alive.
void VTONodeManager::setItemExportIds(const QMap<obs_sceneitem_t *, QString> &ids)
{
	m_itemExportIds = ids;
}

QString VTONodeManager::sceneExportId(const QString &sceneName) const
{
	return m_sceneExportIds.value(sceneName);
}

QString VTONodeManager::itemExportId(obs_sceneitem_t *item) const
{
	return m_itemExportIds.value(item);
}

void VTONodeManager::setTemplateDir(const QString &dir)
{
	m_templateDir = dir;
}

// Adds the separator that setTemplateDir() leaves off, so a file name can be appended directly.
QString VTONodeManager::templateDir() const
{
	return m_templateDir + QDir::separator();
}

// Stored with a closing slash, since packagePath() and queueZip() append the name directly:
// "/tmp/out" becomes "/tmp/out/". Setting the same folder again keeps the staging folder, and with
// it the files already copied.
void VTONodeManager::setExportDir(const QString &dir)
{
	const QString folder = dir.isEmpty() || dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
	if (folder != m_exportDir)
		m_stagingDir.clear();
	m_exportDir = folder;
}

void VTONodeManager::setExportName(const QString &name)
{
	if (name != m_exportName)
		m_stagingDir.clear();
	m_exportName = name;
}

// Creates the staging folder on the first call and returns the same one until the export is
// zipped, abandoned or given another folder or name. The result is empty if no export folder is
// set or none could be made, so callers must test it.
QString VTONodeManager::exportFolder()
{
	if (m_stagingDir.isEmpty() && !m_exportDir.isEmpty()) {
		QDir().mkpath(m_exportDir);
		for (int attempt = 0; attempt < 16 && m_stagingDir.isEmpty(); ++attempt) {
			// The name starts with a dot, which hides it, and ends in 12 random hex digits, such
			// as ".Show.export-3f9a1c07b2de". mkdir() fails on an existing name, so a success
			// means that the folder is new; a clash simply draws another name.
			const QString name =
				QStringLiteral(".%1.export-%2")
					.arg(m_exportName, QUuid::createUuid().toString(QUuid::Id128).left(12));
			if (QDir(m_exportDir).mkdir(name))
				m_stagingDir = QDir(m_exportDir).filePath(name);
		}
		if (m_stagingDir.isEmpty()) {
			const QByteArray dir = m_exportDir.toUtf8();
			log_warn(false, k_module, __FILE__, __LINE__, "no staging folder can be made in %s",
				 dir.constData());
		}
	}
	return m_stagingDir.isEmpty() ? QString() : m_stagingDir + QDir::separator();
}

QString VTONodeManager::packagePath() const
{
	return m_exportDir + m_exportName + QStringLiteral(".overlay");
}

// A source that is empty, missing or neither file nor folder is dropped without being counted, so
// the zip does not wait for it.
void VTONodeManager::requestCopy(const QString &src, const QString &dest)
{
	const QFileInfo info(src);
	if (src.isEmpty() || (!info.isFile() && !info.isDir()))
		return;
	// A destination outside the staging folder would write over the user's
	// files.
	const QString staging = exportFolder();
	// cleanPath() resolves ".." before the comparison, so "staging/../x" does not pass as a path
	// inside. The staging path ends in a separator, which keeps out a sibling folder whose name
	// merely begins the same way.
	if (staging.isEmpty() || !QDir::cleanPath(dest).startsWith(staging))
		return;
	m_noPendingCopies = false;
	// Each job queued must be matched by exactly one copyFinished, as the zip starts when this
	// count is back at zero.
	++m_pendingCopies;
	QMetaObject::invokeMethod(m_worker, info.isFile() ? "doCopyFile" : "doCopyDir", Qt::QueuedConnection,
				  Q_ARG(QString, src), Q_ARG(QString, dest));
}

// For an export with no copies outstanding; otherwise onCopyFinished() queues the zip itself when
// the last one ends.
void VTONodeManager::startZip(const QString &name)
{
	queueZip(name);
}

void VTONodeManager::queueZip(const QString &name)
{
	// Makes the staging folder if no copy has done so yet, so an export without files still has a
	// folder to zip. On failure zipFinished(false) is emitted at once, before this call returns,
	// and callers have to be ready for that.
	const QString staging = exportFolder();
	if (staging.isEmpty() || name.isEmpty()) {
		emit zipFinished(false);
		return;
	}
	QMetaObject::invokeMethod(m_worker, "doZip", Qt::QueuedConnection, Q_ARG(QString, m_stagingDir),
				  Q_ARG(QString, m_exportDir + name + QStringLiteral(".overlay")));
	// The next export stages afresh.
	m_stagingDir.clear();
}

// Copies already queued cannot be called back, so their number moves to a second counter. With 3
// pending, the next 3 copyFinished signals are swallowed and cannot be taken for copies of an
// export started since. The discard is queued behind those copies, so it runs after the last of
// them has written its files.
void VTONodeManager::abandonExport()
{
	m_abandonedCopies += m_pendingCopies;
	m_pendingCopies = 0;
	m_noPendingCopies = true;
	if (!m_stagingDir.isEmpty())
		QMetaObject::invokeMethod(m_worker, "doDiscard", Qt::QueuedConnection, Q_ARG(QString, m_stagingDir));
	m_stagingDir.clear();
}

void VTONodeManager::onCopyFinished()
{
	// One worker runs the copies in order: an abandoned export's end first.
	if (m_abandonedCopies > 0) {
		--m_abandonedCopies;
		return;
	}
	// With two copies, the first signal brings the count from 2 to 1 and returns, the second
	// reaches 0 and zips. The signals are queued, so an export that requests its copies without
	// returning to the event loop cannot hit zero halfway.
	if (--m_pendingCopies != 0)
		return;
	m_noPendingCopies = true;
	queueZip(m_exportName);
}

// Each name is kept once, in the order first met.
void VTONodeManager::noteLeftOut(const QString &what)
{
	if (!what.isEmpty() && !m_leftOut.contains(what))
		m_leftOut.append(what);
}

// Hands the list over and empties it, so a second call returns nothing until more is noted.
QStringList VTONodeManager::takeLeftOut()
{
	return std::exchange(m_leftOut, {});
}

// Leaves the left-out list alone, as it is read after the import has finished.
void VTONodeManager::clearConversionState()
{
	m_sceneExportIds.clear();
	m_entries.clear();
	m_itemExportIds.clear();
}

namespace {

// Empty means that the file could not be read; even a file of zero bytes has a digest.
QByteArray templateFontDigest(const QString &path)
{
	QFile file(path);
	QCryptographicHash hash(QCryptographicHash::Sha256);
	if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
		return {};
	return hash.result();
}

// Where a font goes in the custom font folder: its own name, unless that
// holds other bytes already; then "Name-2.ttf" and on. Empty when the
// same bytes are there already.
QString templateFontTarget(const QString &target, const QFileInfo &font)
{
	const QByteArray digest = templateFontDigest(font.absoluteFilePath());
	// Splits at the first dot, so "My.Font.ttf" is tried next as "My-2.Font.ttf".
	const QString base = font.fileName().section(QLatin1Char('.'), 0, 0);
	const QString suffix = font.fileName().section(QLatin1Char('.'), 1);
	for (int n = 1; n < 1000; ++n) {
		const QString name = n == 1 ? font.fileName() : QStringLiteral("%1-%2.%3").arg(base).arg(n).arg(suffix);
		const QFileInfo existing(target + name);
		if (!existing.exists() && !existing.isSymLink())
			return target + name;
		// A font that could not be read has an empty digest and matches nothing, so the search
		// goes on to a free name. Links are refused even when they dangle, where exists() alone
		// would report the name as free and the copy could write through the link.
		if (existing.isFile() && !existing.isSymLink() && !digest.isEmpty() &&
		    templateFontDigest(existing.absoluteFilePath()) == digest)
			return {};
	}
	return {};
}

} // namespace

// Creates the folder when it is missing; empty if there is no user path, which
// freshTemplateFolder() checks for.
QString VTONodeManager::templatesRootDir()
{
	const QString path = vto_get_user_path(QStringLiteral("VeltoCast/scene-templates/"));
	if (!path.isEmpty() && !QDir(path).exists())
		QDir().mkpath(path);
	return path;
}

QString VTONodeManager::customFontDir()
{
	return vto_get_user_path(QStringLiteral("VeltoCast/scene-templates/") + QStringLiteral("custom_font/"));
}

void VTONodeManager::addFont(const QString &folder)
{
	const QString target = customFontDir();
	auto skip = [](const QString &, const QFileInfo &info) {
		// Folders pass whatever they are called, since the font test looks at file names; the copy
		// callback then ignores them.
		if (info.isDir())
			return false;
		// Links could point at any file of the user's.
		return info.isSymLink() || !info.isFile() || !vto::templates::isTemplateFontFile(info.fileName());
	};
	auto copy = [&target](const QString &, const QFileInfo &info) {
		if (!info.isFile() || info.isSymLink())
			return true;
		const QString dest = templateFontTarget(target, info);
		if (!dest.isEmpty())
			vto_copy_file(info.absoluteFilePath(), dest);
		return true;
	};
	vto_enum_dir(folder, copy, skip, true, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::DirsFirst);
	QDir().mkpath(target);
	// After the copying, so that the fonts just added are in the folder when it is registered.
	vto_add_custom_font(target);
}

// Returns 0, or 1 for a missing config.json, 2 for an unreadable one, 6 if its top node is no
// RootNode, 7 if output.json cannot be written, and otherwise importNode()'s code. The output path
// is set only once the import has succeeded.
int VTONodeManager::installTemplate(const QString &name, const QString &templateFolder, QString &outputPath)
{
	const QByteArray folderText = templateFolder.toUtf8();
	const QString path = QDir(templateFolder).filePath(QStringLiteral("config.json"));
	if (!QFileInfo::exists(path)) {
		log_warn(false, k_module, __FILE__, __LINE__, "%s/config.json was not existed.",
			 folderText.constData());
		return 1;
	}
	QJsonObject config;
	if (!vto_read_json(config, path)) {
		log_warn(false, k_module, __FILE__, __LINE__, "get content from %s/config.json failed.",
			 folderText.constData());
		return 2;
	}
	const QString type = config.value(QStringLiteral("nodeType")).toString();
	if (nodeTypeFromName(type) != NodeType::RootNode) {
		log_warn(false, k_module, __FILE__, __LINE__, "root node was not existed in config.json.");
		return 6;
	}
	addFont(templateFolder);
	// Before importNode(), so that templateDir() names this template while its nodes are read.
	setTemplateDir(templateFolder);
	m_leftOut.clear();
	QJsonObject out;
	const int result = importNode(type, config, out);
	// Before the result is tested, so a failed import leaves no entries or ids behind for the next
	// one.
	clearConversionState();
	if (result != 0)
		return result;
	// Replaces any name that the import put there with the one chosen by the caller.
	out.insert(QStringLiteral("name"), name);
	outputPath = QDir(templateFolder).filePath(QStringLiteral("output.json"));
	if (!vto_write_json(outputPath, out)) {
		log_warn(false, k_module, __FILE__, __LINE__, "save json error : %s.", "output.json not written");
		return 7;
	}
	return 0;
}

// Creates the folder and returns it with a closing separator, or an empty string if there is no
// root or 9999 names are used up. A second "Gaming" becomes "Gaming-2".
QString VTONodeManager::freshTemplateFolder(const QString &baseName)
{
	const QString root = templatesRootDir();
	if (root.isEmpty())
		return {};
	QString base = baseName.trimmed();
	// Separators and leading dots would put the folder outside the root or hide it, so such a name
	// is replaced as a whole and not repaired.
	if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..") ||
	    base.contains(QLatin1Char('/')) || base.contains(QLatin1Char('\\')) || base.startsWith(QLatin1Char('.')))
		base = QStringLiteral("template");
	const QDir dir(root);
	for (int n = 1; n < 10000; ++n) {
		const QString name = n == 1 ? base : QStringLiteral("%1-%2").arg(base).arg(n);
		// The shared font folder lies under the same root. A template called "Custom_Font"
		// therefore starts at "Custom_Font-2", whether or not the font folder exists yet.
		if (name.compare(QLatin1String("custom_font"), Qt::CaseInsensitive) == 0)
			continue;
		// mkdir fails on anything there already, so the folder is ours.
		if (!QFileInfo(dir.filePath(name)).exists() && !QFileInfo(dir.filePath(name)).isSymLink() &&
		    dir.mkdir(name))
			return dir.filePath(name) + QDir::separator();
	}
	return {};
}

// Reads only the names and imports nothing. Scenes without a name are passed over, so a position
// in the result need not be the scene's position in the file.
QStringList VTONodeManager::getScenesNames(const SceneTemplateItem &item)
{
	const QString itemDir = item.dir();
	if (itemDir.isEmpty())
		return {};
	const QString folder = vto_find_subdir_contains_spec_file(itemDir, QStringLiteral("config.json"), true);
	if (folder.isEmpty())
		return {};
	const QString config = QDir(folder).filePath(QStringLiteral("config.json"));
	if (!QFileInfo::exists(config)) {
		log_warn(false, "VTONodeManager", __FILE__, __LINE__, "config.json was not existed.");
		return {};
	}
	QJsonObject root;
	vto_read_json(root, config);
	QStringList names;
	// A missing or mistyped key turns into an empty object or array, so a config without scenes
	// gives an empty list.
	for (const QJsonValue &scene :
	     root.value(QStringLiteral("scenes")).toObject().value(QStringLiteral("items")).toArray()) {
		const QString name = scene.toObject().value(QStringLiteral("name")).toString();
		if (!name.isEmpty())
			names << name;
	}
	return names;
}
