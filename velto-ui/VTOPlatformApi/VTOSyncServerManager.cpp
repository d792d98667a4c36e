/*
 * Loads policy JSON from two places, the copy shipped with the app and the downloaded library,
 * takes the shipped one only where its version is higher, and serves the parsed sections through
 * getters. The sections live in one Policy snapshot: readers take a shared pointer to it, while
 * publishPolicy edits a copy and swaps it in. A finished library download emits libraryNeedUpdate,
 * whose slot reloads the sections in a single edit. Most getters go through fall_back, which
 * reloads the files when a section is empty and then parses the shipped copy.
 */
#include "VTOSyncServerManager.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOPlatformTorvuShoppingLIVE.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "frontend-api/VTOGpopData.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "log/log-wrappers.hpp"
#include "main/app-version.hpp"
#include "velto-login/VTOLoginDataHandler.h"
#include "virtual-template/TextMotionWebBundle.h"

#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <host-api/version-check.h>
#include <libassetkit/assetkit.h>
#include <libbasekit/basekit-files.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/DefaultSources.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>

namespace {

constexpr const char *k_module = "SyncServer";
// The slash at the end is needed: library_relative and initOpenSourceInfo append names directly to
// it.
constexpr const char *k_library_folder = "VeltoCast/resources/library/Library_Policy_PC/";
// Used only as a label in log lines; the shipped file itself is found through
// channel_data::defaultSourcePath.
constexpr const char *k_qrc_label = "velto-cast/VeltoCast/velto-ui/defaultSources.qrc/%1";

// Callers pass constData() of the result straight into a log call. The temporary lives until that
// whole statement ends; a pointer kept longer would dangle.
QByteArray utf8(const QString &text)
{
	return text.toUtf8();
}

QString library_relative(const QString &fileName)
{
	return QStringLiteral("%1%2").arg(QString::fromLatin1(k_library_folder), fileName);
}

// A single path component: no separator, no "..", not absolute.
bool is_plain_name(const QString &name)
{
	return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
	       name != QLatin1String(".") && name != QLatin1String("..");
}

// A relative path of plain components.
bool is_plain_relative(const QString &path)
{
	if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
		return false;
	// "chat/icon.svg" passes. "chat//icon.svg" and "chat/" are refused because splitting them
	// leaves an empty part, and "chat/../icon.svg" because of its "..".
	for (const QString &part : path.split(QLatin1Char('/'))) {
		if (part.isEmpty() || part == QLatin1String("..") || part == QLatin1String("."))
			return false;
	}
	return true;
}

// path's canonical form (of its folder, for a file yet to be made) lies
// inside root's.
bool stays_inside(const QString &root, const QString &path, bool mustExist)
{
	// canonicalFilePath resolves links and returns an empty string for a path that does not exist,
	// so a missing root contains nothing.
	const QString base = QFileInfo(root).canonicalFilePath();
	if (base.isEmpty())
		return false;
	QString canonical = QFileInfo(path).canonicalFilePath();
	if (canonical.isEmpty()) {
		if (mustExist)
			return false;
		// A file yet to be made has no canonical path, so its folder's is used. That folder must
		// exist by now, which is why copyChatTagIcons creates it before asking.
		const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
		if (folder.isEmpty())
			return false;
		canonical = folder + QLatin1Char('/') + QFileInfo(path).fileName();
	}
	// The added slash makes the comparison end at a folder boundary: with the root "/data/policy",
	// "/data/policy2/a.svg" is not taken as inside.
	return canonical.startsWith(base + QLatin1Char('/'));
}

// The policy's item of the "library" resource category.
class CategoryLibrary final : public vto::rsm::ICategory {
public:
	QString categoryId(vto::rsm::IResourceManager *) const override { return QStringLiteral("library"); }
	bool checkItem(vto::rsm::IResourceManager *, const vto::rsm::Item &) override { return false; }
	bool itemNeedDownload(vto::rsm::IResourceManager *, const vto::rsm::Item &item) override
	{
		return isPolicyItem(item);
	}
	vto::rsm::UniqueId getItemUniqueId(vto::rsm::IResourceManager *, const vto::rsm::Item &item) override
	{
		return isPolicyItem(item) ? QStringLiteral("library_Policy_PC") : vto::rsm::UniqueId();
	}
	QString getItemHomeDir(vto::rsm::IResourceManager *, const vto::rsm::Item &item) override
	{
		return isPolicyItem(item) ? vto::rsm::getAppDataPath(QStringLiteral("library")) : QString();
	}
	void getItemDownloadUrlAndHowSaves(vto::rsm::IResourceManager *, std::list<vto::rsm::UrlAndHowSave> &list,
					   const vto::rsm::Item &item) override
	{
		log_info(false, moduleName(), __FILE__, __LINE__, "getItemDownloadUrlAndHowSaves library %s",
			 utf8(item.itemId).constData());
		vto::rsm::UrlAndHowSave how;
		// The download address is the item's "resourceUrl" attribute, and the file is named from
		// the id getItemUniqueId returns. The archive is unpacked by the function given below.
		how.names = {QStringLiteral("resourceUrl")};
		how.fileName = vto::rsm::UrlAndHowSave::FromUniqueId;
		how.needDecompress = true;
		how.decompress = [](const vto::rsm::UrlAndHowSave &, const QString &filePath) {
			return vto::rsm::unzip(filePath, QString(), false, nullptr);
		};
		list.push_back(how);
	}
	void itemDownloaded(vto::rsm::IResourceManager *, const vto::rsm::Item &item, bool ok,
			    const std::list<vto::rsm::DownloadResult> &) override
	{
		log_info(false, moduleName(), __FILE__, __LINE__, "itemDownloaded library %s %s",
			 utf8(item.itemId).constData(), ok ? "ok" : "failed");
		// The rest is posted to the application object, so without one there is nothing left to
		// do.
		QCoreApplication *app = QCoreApplication::instance();
		if (!app)
			return;
		vto_async_call(app, [item, ok] {
			// The signal goes out after a failed download as well; onReceiveLibraryNeedUpdate then
			// leaves the policy as it is, and the steps below are skipped.
			VTOSyncServerManager::instance()->libraryNeedUpdate(ok);
			if (!ok)
				return;
			VTOErrorHandler::instance()->loadJson();
			const QString from = item.filePath(QStringLiteral("Library_Policy_PC/textmotion/web"));
			const QString to = text_motion_web::webFolder();
			// The copy runs on a thread of its own, so the file work does not hold up the caller.
			// Both paths are captured by value because this function has returned by the time they
			// are used.
			QThread *worker = QThread::create([from, to] {
				// An older library bundle never replaces a newer one.
				const bool copied =
					text_motion_web::copyIfNewer(from, to) != text_motion_web::CopyResult::Failed;
				// Each result other than Failed is logged as success, also one where nothing had
				// to be copied.
				log_info(false, "libassetkit", __FILE__, __LINE__,
					 "copytextmotion res from library to textmotion dir  %s",
					 copied ? "success" : "failed");
			});
			// QThread::create leaves the thread object to its caller. Nobody keeps this pointer,
			// so the object deletes itself once finished; the connection is made before start so
			// that the signal cannot be missed.
			QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
			worker->start();
		});
	}
	QString builtinItemListPath() const override
	{
		// The anchors and the escaped dot limit the match to exactly "library.json"; a name that
		// merely contains it does not qualify.
		return findFileByRegex(channel_data::defaultSourcePath, QStringLiteral("^library\\.json$"));
	}

private:
	static bool isPolicyItem(const vto::rsm::Item &item)
	{
		// The policy's item has another id in a development setup. Download, unique id and home
		// folder all depend on this test, so an item with any other id gets no download and an
		// empty id and folder.
		return item.itemId ==
		       (vto_velto_is_dev() ? QLatin1String("LIBRARY_1452") : QLatin1String("LIBRARY_1225"));
	}
};

CategoryLibrary &library_category()
{
	// Static, because the resource manager is given its address and the object has to outlive the
	// constructor that registers it.
	static CategoryLibrary category;
	return category;
}

// The steps of a getter whose member may be empty: re-read everything,
// then parse the built-in copy, logging each step's line.
template<typename Empty, typename Parse>
void fall_back(VTOSyncServerManager *manager, Empty isEmpty, const char *first, const char *second, Parse parse)
{
	// The emptiness test is passed as a function because it must look at the newest snapshot after
	// each step. When the built-in copy lacks the section too, it stays empty, and the getter's
	// next call goes through both steps again.
	if (!isEmpty())
		return;
	log_info(false, k_module, __FILE__, __LINE__, "%s", first);
	// Reloads all sections, not only the missing one, so one getter's fall-back usually spares the
	// others theirs.
	manager->updateJsonObjectData();
	if (!isEmpty())
		return;
	log_info(false, k_module, __FILE__, __LINE__, "%s", second);
	parse();
}

QStringList strings_of(const QVariant &value)
{
	// Numbers come out as text: a JSON list [10, 5] becomes "10" and "5". A value that is not a
	// list gives an empty result.
	QStringList list;
	for (const QVariant &item : value.toList())
		list.append(item.toString());
	return list;
}

} // namespace

// ---- The store ---------------------------------------------------------------------

VTOSyncServerManager *VTOSyncServerManager::instance()
{
	static VTOSyncServerManager manager;
	return &manager;
}

VTOSyncServerManager::VTOSyncServerManager(QObject *parent) : QObject(parent)
{
	// First, so that our slot runs before any other listener's.
	connect(this, &VTOSyncServerManager::libraryNeedUpdate, this,
		&VTOSyncServerManager::onReceiveLibraryNeedUpdate);

	// Pairs each shipped file with the member that keeps its content. The getters parse these
	// members as their last resort, after a reload has left a section empty.
	const struct {
		const char *name;
		QJsonObject *object;
	} files[] = {
		{"Policy_Publish.json", &m_defaultPublishObject},
		{"Policy_Platform.json", &m_defaultPlatformObject},
		{"Policy_Watermark_Config.json", &m_defaultWatermarkObject},
		{"Policy_Outro_Config.json", &m_defaultOutroObject},
	};
	for (const auto &file : files) {
		// The version serves only the log line here; it stays 0 when the file cannot be read.
		int version = 0;
		readDefaultPolicyFile(QString::fromLatin1(file.name), *file.object, version);
		log_info(false, k_module, __FILE__, __LINE__,
			 "sync server status: read %s default value , version is %d", file.name, version);
	}
	// Only a store made without a parent registers the category, so a further store that is given
	// one does not register it a second time.
	if (!parent)
		vto::rsm::getResourceManager()->registerCategory(&library_category());
}

void VTOSyncServerManager::resetForTesting()
{
	{
		// The two mutexes are taken in the order publishPolicy uses, so the two methods cannot
		// block each other. An edit under way on another thread is published first and then
		// replaced by the empty policy.
		std::lock_guard publishing(m_publishMutex);
		std::lock_guard lock(m_policyMutex);
		m_policy = std::make_shared<Policy>();
	}
	std::lock_guard lock(m_whiteListMutex);
	m_whiteListPatterns.clear();
}

// The mutex guards only the copying of the pointer. The snapshot a caller gets stays alive and
// unchanged even if a newer one is published meanwhile; code that needs several sections to agree
// should take it once and keep it, as copyChatTagIcons does.
std::shared_ptr<const VTOSyncServerManager::Policy> VTOSyncServerManager::policy() const
{
	std::lock_guard lock(m_policyMutex);
	return m_policy;
}

namespace {
// The copy the current thread's edit works on, and its store.
thread_local VTOSyncServerManager::Policy *t_editing = nullptr;
// Both variables are per thread, so an edit running on one thread does not make a publishPolicy
// call on another look nested.
thread_local const VTOSyncServerManager *t_editor = nullptr;
} // namespace

// Changes the policy by copy and swap: the edit works on a private copy, and readers see either
// the old snapshot or the finished new one. Within an edit, policy() still returns the old
// snapshot, so values just written must be read from the edit's own argument.
void VTOSyncServerManager::publishPolicy(const std::function<void(Policy &)> &edit)
{
	// A nested call on the same store joins the edit already running. updateJsonObjectData depends
	// on this: its init steps each call publishPolicy, and their results must land in its one copy
	// instead of being published singly.
	if (t_editor == this && t_editing) {
		edit(*t_editing);
		return;
	}
	// Held through the whole edit. Without it two threads could copy the same snapshot, and the
	// later swap would lose the earlier one's change.
	std::lock_guard publishing(m_publishMutex);
	auto next = std::make_shared<Policy>(*policy());
	// The outer values are put back after the edit, so that an edit of one store may contain an
	// edit of another.
	Policy *outerEditing = t_editing;
	const VTOSyncServerManager *outerEditor = t_editor;
	t_editing = next.get();
	t_editor = this;
	edit(*next);
	t_editing = outerEditing;
	t_editor = outerEditor;
	// Taken only for the swap, so readers do not wait while files are read and parsed.
	std::lock_guard lock(m_policyMutex);
	m_policy = std::move(next);
}

QString VTOSyncServerManager::libraryPolicyFolder()
{
	QString folder = vto_get_user_path(QString::fromLatin1(k_library_folder));
	// The folder is returned without a slash at its end, although the constant has one.
	while (folder.endsWith(QLatin1Char('/')))
		folder.chop(1);
	return folder;
}

void VTOSyncServerManager::onReceiveLibraryNeedUpdate(bool isSucceed)
{
	// After a failed download the present policy stays. A section that is still empty is filled by
	// its getter when first asked for.
	if (!isSucceed) {
		log_warn(false, k_module, __FILE__, __LINE__,
			 "sync server status: library request fail, maybe use qrc json");
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__,
		 "sync server status: library request finished, start update json object data");
	updateJsonObjectData();
}

// On failure version keeps what the caller put there, so callers set it to 0 beforehand. The same
// holds for readLibraryPolicyFile.
bool VTOSyncServerManager::readDefaultPolicyFile(const QString &fileName, QJsonObject &out, int &version)
{
	const QByteArray label = utf8(QString::fromLatin1(k_qrc_label).arg(fileName));
	log_info(false, k_module, __FILE__, __LINE__, "sync server status: start reading app qrc %s file",
		 label.constData());
	// The name is a pattern, but only of a file we ship.
	const QString path = findFileByRegex(channel_data::defaultSourcePath, QRegularExpression::escape(fileName));
	if (!vto_read_json(out, path)) {
		log_info(false, k_module, __FILE__, __LINE__, "read %s json failed, %s", label.constData(),
			 path.isEmpty() ? "no such built-in file" : "not a JSON object");
		return false;
	}
	// A version that is missing or not a number reads as 0, the same as for a file that could not
	// be read.
	version = out.value(QStringLiteral("version")).toInt(0);
	log_info(false, k_module, __FILE__, __LINE__, "sync server status: %s version is %d , %s file",
		 label.constData(), version, utf8(fileName).constData());
	return true;
}

bool VTOSyncServerManager::readLibraryPolicyFile(const QString &fileName, QJsonObject &out, int &version)
{
	const QString relative = library_relative(fileName);
	const QByteArray label = utf8(relative);
	log_info(false, k_module, __FILE__, __LINE__, "sync server status: start reading user AppData Folder %s file",
		 label.constData());
	// A name with a separator, or "..", gets an empty path instead of a place under the user
	// folder. This matters for getGpuModelBlacklist, which passes on a name from its caller.
	const QString path = is_plain_name(fileName) ? vto_get_user_path(relative) : QString();
	if (!vto_read_json(out, path)) {
		log_info(false, k_module, __FILE__, __LINE__, "read %s json failed, %s", label.constData(),
			 QFileInfo::exists(path) ? "not a JSON object" : "no such file");
		return false;
	}
	version = out.value(QStringLiteral("version")).toInt(0);
	log_info(false, k_module, __FILE__, __LINE__, "sync server status: %s version is %d , %s file ",
		 label.constData(), version, utf8(fileName).constData());
	return true;
}

// Reads both copies of one policy file and hands out one of them whole; their contents are not
// merged. Nothing is cached, so each call reads from disk.
void VTOSyncServerManager::getPolicyJsonObject(const QString &fileName, QJsonObject &out)
{
	QJsonObject builtin;
	int builtinVersion = 0;
	readDefaultPolicyFile(fileName, builtin, builtinVersion);
	QJsonObject library;
	int libraryVersion = 0;
	readLibraryPolicyFile(fileName, library, libraryVersion);
	// On equal versions the library copy wins: library 12 against built-in 15 takes the built-in
	// one, 15 against 15 the library. A library file that cannot be read counts as 0 and loses to
	// a built-in version of 1 or more.
	if (libraryVersion < builtinVersion) {
		out = builtin;
		log_info(false, k_module, __FILE__, __LINE__, "sync server status: use %s file",
			 utf8(QString::fromLatin1(k_qrc_label).arg(fileName)).constData());
	} else {
		out = library;
		log_info(false, k_module, __FILE__, __LINE__, "sync server status: use %s file",
			 utf8(library_relative(fileName)).constData());
	}
}

// Reads the four policy files anew and parses their sections within one edit. Other threads' edits
// wait until it is done, while readers go on with the old snapshot.
void VTOSyncServerManager::updateJsonObjectData()
{
	log_info(false, k_module, __FILE__, __LINE__,
		 "sync server status: start update policy publish and policy platform json object");
	// Every section of this reload reaches readers at once.
	publishPolicy([&](Policy &) {
		// The steps below take the outer edit's copy through the nested branch of publishPolicy,
		// which is why this function's own argument has no name.
		QJsonObject publish;
		getPolicyJsonObject(QStringLiteral("Policy_Publish.json"), publish);
		QJsonObject platform;
		getPolicyJsonObject(QStringLiteral("Policy_Platform.json"), platform);
		initSupportedResolutionFPS(publish);
		initRtmpDestination(publish);
		initMultiplePlatformMaxBitrate(publish);
		initTorvuPlatformWhiteList(publish);
		initStreamService(publish);
		initPlatformLiveTimeLimit(publish);
		initRemoteControlInfo(publish);
		initPlatformRequiredVersion(publish);
		initTorvuShoppingInfo(platform);
		initTwitchWhipServer(platform);
		initSupportedPlatforms(publish);
		initDiscordInfo(publish);
		QJsonObject watermark;
		getPolicyJsonObject(QStringLiteral("Policy_Watermark_Config.json"), watermark);
		initWatermarkInfo(watermark);
		QJsonObject outro;
		getPolicyJsonObject(QStringLiteral("Policy_Outro_Config.json"), outro);
		initOutroPolicy(outro);
		// Takes no JSON object: it finds the license text by listing a folder of the library.
		initOpenSourceInfo();
	});
	log_info(false, k_module, __FILE__, __LINE__,
		 "sync server status: end update policy publish and policy platform json object");
}

// Parses only the part that depends on the login and channel data gathered in
// supportedPlatformsContext, which can change while the policy files stay the same.
void VTOSyncServerManager::updateSupportedPlatforms()
{
	log_info(false, k_module, __FILE__, __LINE__, "sync server status: start update SupportedPlatforms object");
	QJsonObject publish;
	getPolicyJsonObject(QStringLiteral("Policy_Publish.json"), publish);
	initSupportedPlatforms(publish);
	log_info(false, k_module, __FILE__, __LINE__, "sync server status: end update SupportedPlatforms object");
}

// Gives each supported platform's chat icon a fixed place. If the policy lists "Twitch" with the
// webIcon "icons/tw.svg", that file is copied to chat/platform_img/Twitch.svg in the library
// folder. A platform whose icon is missing or refused is skipped, and the others are still
// handled.
void VTOSyncServerManager::copyChatTagIcons()
{
	const QString root = libraryPolicyFolder();
	// One snapshot serves the whole loop, so the names and the map they are looked up in belong to
	// the same policy even if a reload happens meanwhile.
	const std::shared_ptr<const Policy> current = policy();
	for (const QString &name : current->supportedPlatforms) {
		// A missing level turns into an empty map on the way down, so an entry without a chatIcon
		// ends as an empty string.
		const QString webIcon = current->supportedPlatformsMap.value(name)
						.toMap()
						.value(QStringLiteral("chatIcon"))
						.toMap()
						.value(QStringLiteral("webIcon"))
						.toString();
		if (webIcon.isEmpty()) {
			log_info(false, k_module, __FILE__, __LINE__, "chat tag icon path  not exist");
			continue;
		}
		// Both names come from the policy: neither may lead out of its folder.
		if (!is_plain_relative(webIcon) || !is_plain_name(name)) {
			log_warn(false, k_module, __FILE__, __LINE__,
				 "chat tag icon refused: %s of %s leaves the policy folder", utf8(webIcon).constData(),
				 utf8(name).constData());
			continue;
		}
		const QString src = vto_get_user_path(library_relative(webIcon));
		const QString dst = vto_get_user_path(
			library_relative(QStringLiteral("chat/platform_img/") + name + QStringLiteral(".svg")));
		log_info(false, k_module, __FILE__, __LINE__, "copy tag icon path: srcPath = %s, dstPath = %s",
			 utf8(src).constData(), utf8(dst).constData());
		if (!QFileInfo::exists(src)) {
			log_info(false, k_module, __FILE__, __LINE__, "chat tag icon not exist");
			continue;
		}
		// Must come before the check below, because a folder that does not exist has no canonical
		// path and the target would be refused.
		QDir().mkpath(QFileInfo(dst).absolutePath());
		// The earlier test looked only at the names; this one follows links on disk. The source
		// has to exist, while the target may be new.
		if (!stays_inside(root, src, true) || !stays_inside(root, dst, false)) {
			log_warn(false, k_module, __FILE__, __LINE__, "chat tag icon refused: a link leads out of %s",
				 utf8(root).constData());
			continue;
		}
		const bool copied = vto_copy_file(src, dst);
		log_info(false, k_module, __FILE__, __LINE__, "chat tag icon copy is %s",
			 copied ? "success" : "failed");
	}
}

// ---- Parsing -----------------------------------------------------------------------

sync_policy::SupportedPlatformsContext VTOSyncServerManager::supportedPlatformsContext()
{
	sync_policy::SupportedPlatformsContext context;
	context.channelList = VTOGpopData::instance()->getChannelList();
	context.loginName = VTOLoginUserInfo::instance()->getLoginName();
	context.serviceName = VTOLoginUserInfo::instance()->getZORPServiceName();
	// Passed as a function, so the login handler is asked for the icons only if the parser calls
	// it.
	context.cloudServiceIcons = [] {
		return VTOLoginDataHandler::instance()->getZRB2BServiceIcons().toVariantMap();
	};
	return context;
}

// The init methods each hand one JSON object to a parser inside publishPolicy. Called alone, such
// a method publishes a new snapshot at once; called during updateJsonObjectData, it writes into
// the running edit. This one also returns the parser's result, but the snapshot is published
// whether that is true or false.
bool VTOSyncServerManager::initSupportedResolutionFPS(const QJsonObject &publish)
{
	bool ok = false;
	// Capturing ok by reference works because publishPolicy runs the edit before it returns.
	publishPolicy([&](Policy &p) { ok = sync_policy::parseSupportedResolutionFPS(publish, p); });
	return ok;
}

void VTOSyncServerManager::initRtmpDestination(const QJsonObject &publish)
{
	publishPolicy([&](Policy &p) { sync_policy::parseRtmpDestination(publish, p); });
}

void VTOSyncServerManager::initMultiplePlatformMaxBitrate(const QJsonObject &publish)
{
	publishPolicy([&](Policy &p) { sync_policy::parseMultiplePlatformMaxBitrate(publish, p); });
}

void VTOSyncServerManager::initTorvuPlatformWhiteList(const QJsonObject &publish)
{
	publishPolicy([&](Policy &p) { sync_policy::parseTorvuPlatformWhiteList(publish, p); });
}

void VTOSyncServerManager::initStreamService(const QJsonObject &publish)
{
	publishPolicy([&](Policy &p) { sync_policy::parseStreamService(publish, p); });
}

void VTOSyncServerManager::initPlatformLiveTimeLimit(const QJsonObject &publish)
{
	publishPolicy([&](Policy &p) { sync_policy::parsePlatformLiveTimeLimit(publish, p); });
}

void VTOSyncServerManager::initRemoteControlInfo(const QJsonObject &publish)
{
	publishPolicy([&](Policy &p) { sync_policy::parseRemoteControlInfo(publish, p); });
}

void VTOSyncServerManager::initPlatformRequiredVersion(const QJsonObject &publish)
{
	publishPolicy([&](Policy &p) { sync_policy::parsePlatformRequiredVersion(publish, p); });
}

void VTOSyncServerManager::initTorvuShoppingInfo(const QJsonObject &platform)
{
	publishPolicy([&](Policy &p) {
		// The country code is fetched here and passed in, so this parser's result depends on the
		// current country as well as on the file.
		sync_policy::parseTorvuShoppingInfo(platform, p, vto_get_current_country_short_str());
	});
}

void VTOSyncServerManager::initTwitchWhipServer(const QJsonObject &platform)
{
	publishPolicy([&](Policy &p) { sync_policy::parseTwitchWhipServer(platform, p); });
}

void VTOSyncServerManager::initSupportedPlatforms(const QJsonObject &publish)
{
	// The login and channel data are gathered inside the edit, at the moment of parsing, and so
	// reflect the state at that time.
	publishPolicy(
		[&](Policy &p) { sync_policy::parseSupportedPlatforms(publish, p, supportedPlatformsContext()); });
}

void VTOSyncServerManager::initDiscordInfo(const QJsonObject &publish)
{
	publishPolicy([&](Policy &p) { sync_policy::parseDiscordInfo(publish, p); });
}

void VTOSyncServerManager::initWatermarkInfo(const QJsonObject &watermark)
{
	publishPolicy([&](Policy &p) { sync_policy::parseWatermarkInfo(watermark, p); });
}

void VTOSyncServerManager::initOutroPolicy(const QJsonObject &outro)
{
	publishPolicy([&](Policy &p) { sync_policy::parseOutroPolicy(outro, p); });
}

void VTOSyncServerManager::initOpenSourceInfo()
{
	publishPolicy([&](Policy &p) {
		log_info(false, k_module, __FILE__, __LINE__, "sync server status: start init open source info");
		const QString dir =
			vto_get_user_path(QString::fromLatin1(k_library_folder) + QStringLiteral("license")) +
			QStringLiteral("/win");
		const QString appVersion = QString::fromLatin1(k_app_version);
		QString maxVersion;
		// The listing needs no sorting, since each file is compared with the best one so far.
		const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
		for (const QFileInfo &file : files) {
			log_info(false, k_module, __FILE__, __LINE__, "sync server status: open source file name is %s",
				 utf8(file.fileName()).constData());
			if (!file.isFile() || file.suffix() != QLatin1String("html") ||
			    !file.fileName().startsWith(QLatin1String("License ")))
				continue;
			// What is left between the prefix and the suffix is the version: "License 6.0.2.html"
			// gives "6.0.2".
			QString version = file.fileName();
			version.remove(QStringLiteral("License ")).remove(QStringLiteral(".html"));
			// The first comparison drops pages newer than the app, the second keeps the highest of
			// the rest. Of two equal versions the one listed later is taken.
			if (compareVersion(appVersion, version) >= 0 && compareVersion(version, maxVersion) >= 0) {
				maxVersion = version;
				p.openSourceLicense = file.filePath();
			}
			log_info(false, k_module, __FILE__, __LINE__,
				 "sync server status: open source file version is %s , max file version is %s",
				 utf8(version).constData(), utf8(maxVersion).constData());
		}
		log_info(false, k_module, __FILE__, __LINE__,
			 "sync server status: init open source info success , open source is %s",
			 utf8(p.openSourceLicense).constData());
	});
}

int VTOSyncServerManager::compareVersion(const QString &a, const QString &b)
{
	return vto_compare_dotted_versions(a, b);
}

// ---- Queries -----------------------------------------------------------------------

QVariantMap VTOSyncServerManager::getSupportedResolutionFPSMap()
{
	// The section is read through policy() again after this call, because fall_back publishes new
	// snapshots and one taken earlier would still show the empty section. The getters below follow
	// the same pattern.
	fall_back(
		this, [this] { return policy()->platformFPSMap.isEmpty(); },
		"sync server status: get supported resolution fps info from AppData or App Bundle, the "
		"m_platformFPSMap is empty",
		"sync server status: get supported resolution fps info from app default value json file, the "
		"m_platformFPSMap is empty",
		[this] { initSupportedResolutionFPS(m_defaultPublishObject); });
	log_info(false, k_module, __FILE__, __LINE__,
		 "sync server status: get supported resolution fps info finished , m_platformFPSMap count() is %d",
		 int(policy()->platformFPSMap.size()));
	return policy()->platformFPSMap;
}

QVariantMap VTOSyncServerManager::getPlatformFPSMap()
{
	auto *platform = VTOPlatformApi::instance()->getPlatformTorvuShoppingLIVE();
	if (!platform) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "sync server status: get live platform resolution fps info , torvushopping platform is not "
			 "login");
		return getSupportedResolutionFPSMap();
	}
	// The getter returns a copy, so the change below affects only this caller's map and the policy
	// keeps both entries.
	QVariantMap map = getSupportedResolutionFPSMap();
	const QVariant high = map.value(QStringLiteral("torvushoppingliveSlvHigh"));
	// With high quality available, the limits stored under the "High" key take the place of the
	// normal ones. checkResolutionAndFps can then look up "torvushoppinglive" without knowing
	// about the two levels.
	if (platform->isHighQualityAvailable())
		map.insert(QStringLiteral("torvushoppinglive"), high);
	log_info(false, k_module, __FILE__, __LINE__,
		 "sync server status:get live platform resolution fps info finished, platformFPSMap count() is %d",
		 int(map.size()));
	return map;
}

QVariantMap VTOSyncServerManager::getRtmpFPSMap()
{
	// Shares its parser with getRtmpDestinations; both sections come from the publish file.
	fall_back(
		this, [this] { return policy()->rtmpFPSMap.isEmpty(); },
		"sync server status: get rtmp platform resolution or fps info from AppData or App Bundle , the "
		"m_rtmpFPSMap is empty",
		"sync server status: get rtmp platform resolution or fps info from app default value json file , the "
		"m_rtmpFPSMap is empty",
		[this] { initRtmpDestination(m_defaultPublishObject); });
	log_info(false, k_module, __FILE__, __LINE__,
		 "sync server status: get rtmp platform fps info finished , m_rtmpFPSMap count() is %d",
		 int(policy()->rtmpFPSMap.size()));
	return policy()->rtmpFPSMap;
}

QMap<int, VTOSyncServerManager::RtmpDestination> VTOSyncServerManager::getRtmpDestinations()
{
	fall_back(
		this, [this] { return policy()->destinations.isEmpty(); },
		"sync server status: get rtmp destination info from AppData or App Bundle , the m_destinations is "
		"empty",
		"sync server status: get rtmp destination info from app default value json file , the m_destinations "
		"is empty",
		[this] { initRtmpDestination(m_defaultPublishObject); });
	log_info(false, k_module, __FILE__, __LINE__,
		 "sync server status: get rtmp destination info finished , m_destinations count() is %d",
		 int(policy()->destinations.size()));
	return policy()->destinations;
}

int VTOSyncServerManager::getMultiplePlatformMaxBitrate()
{
	// The test is for a value that was never set, not for zero: a 0 given by the policy is
	// returned as it is and starts no reload. If nothing sets the value, the result is also 0.
	fall_back(
		this, [this] { return !policy()->iMultiplePlatformMaxBitrate.has_value(); },
		"sync server status: get multiple platform max bitrate info from AppData or App Bundle , the "
		"m_iMultiplePlatformMaxBitrate is zero",
		"sync server status: get multiple platform max bitrate info from app default value json file , the "
		"m_iMultiplePlatformMaxBitrate is zero",
		[this] { initMultiplePlatformMaxBitrate(m_defaultPublishObject); });
	const int value = policy()->iMultiplePlatformMaxBitrate.value_or(0);
	log_info(false, k_module, __FILE__, __LINE__,
		 "sync server status: get multiple platform max bitrate info finished , the "
		 "m_iMultiplePlatformMaxBitrate value is %d",
		 value);
	return value;
}

QStringList VTOSyncServerManager::getTorvuPlatformWhiteList()
{
	fall_back(
		this, [this] { return policy()->torvuPlatformWhiteList.isEmpty(); },
		"sync server status: get torvushopping plaform white list from AppData or App Bundle , the "
		"m_torvuPlatformWhiteList is empty",
		"sync server status: get torvushopping plaform white list from app default value json file , the "
		"m_torvuPlatformWhiteList is empty",
		[this] { initTorvuPlatformWhiteList(m_defaultPublishObject); });
	const QStringList list = policy()->torvuPlatformWhiteList;
	log_info(false, k_module, __FILE__, __LINE__,
		 "sync server status: get torvushopping plaform white list finished , the m_torvuPlatformWhiteList "
		 "count() is %d",
		 int(list.size()));
	// Only the thread this object lives on compiles the patterns. A caller on another thread gets
	// the list of texts but leaves the patterns alone.
	if (QThread::currentThread() == thread()) {
		std::lock_guard lock(m_whiteListMutex);
		if (m_whiteListPatterns.isEmpty()) {
			for (const QString &pattern : list) {
				QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
				// Compiled here, so that readers on other threads only match.
				expression.optimize();
				m_whiteListPatterns.append(expression);
			}
		}
	}
	return list;
}

// Tells whether a URL matches one of the white list's patterns, ignoring case. It may be called
// from any thread, but away from the object's own thread it works only with patterns already
// compiled: until those exist, the answer there is false.
bool VTOSyncServerManager::isTorvuPlatformWhiteListed(const QString &url)
{
	QList<QRegularExpression> patterns;
	{
		// The list is copied under the lock and matched outside it, so a slow match does not hold
		// up other threads. The scope also ends the lock before getTorvuPlatformWhiteList below
		// takes the same mutex.
		std::lock_guard lock(m_whiteListMutex);
		patterns = m_whiteListPatterns;
	}
	// Only the main thread may read the files; another thread waits for it to.
	if (patterns.isEmpty() && QThread::currentThread() == thread()) {
		getTorvuPlatformWhiteList();
		std::lock_guard lock(m_whiteListMutex);
		patterns = m_whiteListPatterns;
	}
	for (const QRegularExpression &expression : patterns) {
		// A pattern that failed to compile is passed over. Otherwise a match anywhere in the URL
		// is enough, unless the pattern itself is anchored.
		if (expression.isValid() && expression.match(url).hasMatch())
			return true;
	}
	return false;
}

QVariantMap VTOSyncServerManager::getStreamService()
{
	fall_back(
		this, [this] { return policy()->streamService.isEmpty(); },
		"sync server status:get stream server info from AppData or App Bundle , the m_streamService is empty",
		"sync server status:get stream server info from app default value json file , the m_streamService is "
		"empty",
		[this] { initStreamService(m_defaultPublishObject); });
	log_info(false, k_module, __FILE__, __LINE__,
		 "sync server status: get stream server info finished , the m_streamService count() is %d",
		 int(policy()->streamService.size()));
	return policy()->streamService;
}

VTOSyncServerManager::LiveTimeLimit VTOSyncServerManager::getPlatformLiveTimeLimit(bool isDirectLive,
										   const QString &platformName)
{
	fall_back(
		this, [this] { return policy()->platformLiveTimeLimit.isEmpty(); },
		"sync server status: get platform live time info from AppData or App Bundle , the "
		"m_platformLiveTimeLimit is empty",
		"sync server status: get platform live time info from app default value json file , the "
		"m_platformLiveTimeLimit is empty",
		[this] { initPlatformLiveTimeLimit(m_defaultPublishObject); });
	// Two keys lead to the limits, first the kind of live, then the platform group. A direct live
	// on "GAVO" reads directLive, then gavo; an indirect one on "YouTube" reads inDirectLive, then
	// general.
	const QString kind = isDirectLive ? QStringLiteral("directLive") : QStringLiteral("inDirectLive");
	QString group = QStringLiteral("general");
	if (platformName == QLatin1String("GAVO"))
		group = QStringLiteral("gavo");
	else if (platformName == QLatin1String("Torvu Shopping LIVE"))
		group = QStringLiteral("torvushopping");
	else if (platformName == QLatin1String("TORVU Cloud B2B"))
		group = QStringLiteral("zorp");
	// If either key is missing the entry is an empty map, which gives an empty reminder list and 0
	// minutes.
	const QVariantMap entry = policy()->platformLiveTimeLimit.value(kind).toMap().value(group).toMap();
	LiveTimeLimit limit;
	limit.countdownReminderMinutesList = strings_of(entry.value(QStringLiteral("countdownReminderMinutesList")));
	limit.maxLiveMinutes = entry.value(QStringLiteral("maxLiveMinutes")).toInt();
	log_info(false, k_module, __FILE__, __LINE__,
		 "sync server status: get platform live time finished , countdownReminderMinutesList size is %d , "
		 "maxLiveMinutes is %d , platformName is %s",
		 int(limit.countdownReminderMinutesList.size()), limit.maxLiveMinutes, utf8(platformName).constData());
	return limit;
}

QString VTOSyncServerManager::getRemoteControlMobilePlatform(const QString &platformName)
{
	fall_back(
		this, [this] { return policy()->remoteControlPlatformsInfo.isEmpty(); },
		"sync server status: get remote control info from AppData or App Bundle , the "
		"m_remoteControlPlatformsInfo is empty",
		"sync server status: get remote control info from app default value json file , the "
		"m_remoteControlPlatformsInfo is empty",
		[this] { initRemoteControlInfo(m_defaultPublishObject); });
	// A platform the policy does not mention gives an empty string.
	const QString mobile = policy()->remoteControlPlatformsInfo.value(platformName)
				       .toMap()
				       .value(QStringLiteral("mobilePlatform"))
				       .toString();
	log_info(false, k_module, __FILE__, __LINE__,
		 "sync server status: get remote control info finished , platformName is %s , mobilePlatformName is %s",
		 utf8(platformName).constData(), utf8(mobile).constData());
	return mobile;
}

QVariantMap VTOSyncServerManager::getPlatformVersionInfo()
{
	fall_back(
		this, [this] { return policy()->platformVersionInfo.isEmpty(); },
		"sync server status: get platform required version info from AppData or App Bundle , the "
		"m_platformVersionInfo is empty",
		"sync server status: get platform required version info from app default value json file , the "
		"m_platformVersionInfo is empty",
		[this] { initPlatformRequiredVersion(m_defaultPublishObject); });
	log_info(false, k_module, __FILE__, __LINE__,
		 "sync server status: get platform required version info finished , the m_platformVersionInfo count() "
		 "is %d",
		 int(policy()->platformVersionInfo.size()));
	return policy()->platformVersionInfo;
}

// Generates a getter for one text of the shopping section. The member must be a field of Policy,
// since it is both accessed and turned into text for the log, and the last argument must be a
// string literal, because it is joined to its neighbours at compile time.
#define VTO_SHOPPING_GETTER(getter, member, what)                                                                      \
	QString VTOSyncServerManager::getter()                                                                         \
	{                                                                                                              \
		fall_back(                                                                                             \
			this, [this] { return policy()->member.isEmpty(); },                                           \
			"sync server status: get torvu shopping " what " info from AppData or App Bundle , the "       \
			"m_" #member " is empty",                                                                      \
			"sync server status: get torvu shopping " what " info from app default value json file , the " \
			"m_" #member " is empty",                                                                      \
			[this] { initTorvuShoppingInfo(m_defaultPlatformObject); });                                   \
		log_info(false, k_module, __FILE__, __LINE__,                                                          \
			 "sync server status: get torvu shopping " what " info finished , the "                        \
			 "m_" #member " is %s",                                                                        \
			 utf8(policy()->member).constData());                                                          \
		return policy()->member;                                                                               \
	}

// These getters fall back to the shipped platform file, not to the publish file most of the others
// use.
VTO_SHOPPING_GETTER(getTorvuShoppingTermOfUse, torvushoppingTermofUse, "term of use")
VTO_SHOPPING_GETTER(getTorvuShoppingOperationPolicy, torvushoppingOperationPolicy, "operation policy")
VTO_SHOPPING_GETTER(getTorvuShoppingNotes, torvushoppingNotes, "note")
VTO_SHOPPING_GETTER(getVoluntaryReviewProducts, voluntaryReviewProducts, "voluntary review products")
VTO_SHOPPING_GETTER(getNoticeOnAutomaticExtractionOfProductSections, noticeOnAutomaticExtractionOfProductSections,
		    "notice on automatic extraction of product sectionss")
#undef VTO_SHOPPING_GETTER

QJsonArray VTOSyncServerManager::getProductCategoryJsonArray()
{
	fall_back(
		this, [this] { return policy()->productCategoryJsonArray.isEmpty(); },
		"sync server status: get torvushopping rhythmicity product array from AppData or App Bundle , the "
		"m_productCategoryJsonArray is empty",
		"sync server status: get torvushopping rhythmicity product array from app default value json file , "
		"the m_productCategoryJsonArray is empty",
		[this] { initTorvuShoppingInfo(m_defaultPlatformObject); });
	log_info(false, k_module, __FILE__, __LINE__,
		 "sync server status: get torvushopping rhythmicity product array finished, the "
		 "m_productCategoryJsonArray count() is %d",
		 int(policy()->productCategoryJsonArray.size()));
	return policy()->productCategoryJsonArray;
}

QString VTOSyncServerManager::getOpenSourceLicense()
{
	// There is no shipped JSON for this value: the last step lists the license folder once more,
	// so the result stays empty when the folder holds no suitable page.
	fall_back(
		this, [this] { return policy()->openSourceLicense.isEmpty(); },
		"sync server status: get open souerce info from AppData or App Bundle , the m_openSourceLicense is "
		"empty",
		"sync server status: get open source info from app default value json file , the m_openSourceLicense "
		"is empty",
		[this] { initOpenSourceInfo(); });
	return policy()->openSourceLicense;
}

QString VTOSyncServerManager::getTwitchWhipServer()
{
	fall_back(
		this, [this] { return policy()->twitchWhipServer.isEmpty(); },
		"sync server status: get twitch WhipServer info from AppData or App Bundle , the m_twitchWhipServer is "
		"empty",
		"sync server status: get twitch WhipServer info from app default value json file , the "
		"m_twitchWhipServer is empty",
		[this] { initTwitchWhipServer(m_defaultPlatformObject); });
	log_info(false, k_module, __FILE__, __LINE__,
		 "sync server status: get twitch WhipServer info finished , the m_twitchWhipServer is %s",
		 utf8(policy()->twitchWhipServer).constData());
	return policy()->twitchWhipServer;
}

QStringList VTOSyncServerManager::getSupportedPlatforms()
{
	// The platform list, the platform map, the login object and the new resolution guide share one
	// parser, which is why their four getters have the same last step.
	fall_back(
		this, [this] { return policy()->supportedPlatforms.isEmpty(); },
		"sync server status: get m_supportedPlatforms from AppData or App Bundle , the m_supportedPlatforms is "
		"empty",
		"sync server status: m_supportedPlatforms from app default value json file , the m_supportedPlatforms "
		"is empty",
		[this] { initSupportedPlatforms(m_defaultPublishObject); });
	return policy()->supportedPlatforms;
}

QVariantMap VTOSyncServerManager::getSupportedPlatformsMap()
{
	fall_back(
		this, [this] { return policy()->supportedPlatformsMap.isEmpty(); },
		"sync server status: get m_supportedPlatformsMap from AppData or App Bundle , the "
		"m_supportedPlatformsMap is empty",
		"sync server status: m_supportedPlatformsMap from app default value json file , the "
		"m_supportedPlatformsMap is empty",
		[this] { initSupportedPlatforms(m_defaultPublishObject); });
	return policy()->supportedPlatformsMap;
}

QJsonObject VTOSyncServerManager::getLoginObject()
{
	fall_back(
		this, [this] { return policy()->loginObject.isEmpty(); },
		"sync server status: get m_loginObject from AppData or App Bundle , the m_loginObject is empty",
		"sync server status: m_loginObject from app default value json file , the m_loginObject is empty",
		[this] { initSupportedPlatforms(m_defaultPublishObject); });
	log_info(false, k_module, __FILE__, __LINE__,
		 "sync server status: get m_loginObject finished , m_loginObject count() is %d",
		 int(policy()->loginObject.size()));
	return policy()->loginObject;
}

QVariantList VTOSyncServerManager::getNewResolutionGuide()
{
	fall_back(
		this, [this] { return policy()->newResolutionGuide.isEmpty(); },
		"sync server status: get m_newResolutionGuide from AppData or App Bundle , the m_newResolutionGuide is "
		"empty",
		"sync server status: m_newResolutionGuide from app default value json file , the m_newResolutionGuide "
		"is empty",
		[this] { initSupportedPlatforms(m_defaultPublishObject); });
	log_info(false, k_module, __FILE__, __LINE__,
		 "sync server status: get m_newResolutionGuide finished , m_newResolutionGuide count() is %d",
		 int(policy()->newResolutionGuide.size()));
	return policy()->newResolutionGuide;
}

// Builds the list of resolution guides for the current login: at most one entry for each platform
// name, in the order VTOGpopData gives the names. A result that is not empty is kept in the policy
// and returned directly next time.
QVariantList VTOSyncServerManager::getResolutionGuide()
{
	// The snapshot is held in a variable of the if statement, so the list is still alive while it
	// is being copied for the return.
	if (const std::shared_ptr<const Policy> current = policy(); !current->resolutionGuideList.isEmpty())
		return current->resolutionGuideList;
	const QVariantList guide = getNewResolutionGuide();
	QVariantList list;
	QFile library(vto_get_user_path(library_relative(QStringLiteral("ResolutionGuide.json"))));
	if (library.open(QIODevice::ReadOnly))
		list = QJsonDocument::fromJson(library.readAll()).toVariant().toList();
	// The shipped guide is read only when the library's is missing, unreadable or empty; the two
	// are not mixed.
	if (list.isEmpty()) {
		QFile builtin(findFileByRegex(channel_data::defaultSourcePath, QStringLiteral("ResolutionGuide")));
		if (builtin.open(QIODevice::ReadOnly))
			list = QJsonDocument::fromJson(builtin.readAll()).toVariant().toList();
	}
	// Appended at the end on purpose: the search below stops at the first match, so for the same
	// platform a fitting entry from the file goes before one from the policy.
	list.append(guide);
	QVariantList found;
	const QString loginName = VTOLoginUserInfo::instance()->getLoginName();
	const QString serviceName = VTOLoginUserInfo::instance()->getZORPServiceName();
	for (const QString &name : VTOGpopData::instance()->getResolutionGuidePlatforms()) {
		for (const QVariant &value : list) {
			const QVariantMap entry = value.toMap();
			if (entry.value(QStringLiteral("channel_name")).toString() != name)
				continue;
			const QString platform = entry.value(QStringLiteral("platform")).toString();
			const QString service = entry.value(QStringLiteral("serviceName")).toString();
			// An entry that names neither platform nor service is meant for everyone. Any other
			// must agree with the login in both fields, so one with a platform but no service fits
			// only when the login's service name is empty as well.
			if ((platform.isEmpty() && service.isEmpty()) ||
			    (loginName == platform && serviceName == service)) {
				found.append(entry);
				break;
			}
		}
	}
	// An empty result is published too, but the test at the top does not count it as cached, so
	// the next call builds the list again.
	publishPolicy([&](Policy &p) { p.resolutionGuideList = found; });
	return found;
}

QJsonObject VTOSyncServerManager::getWatermarkObject()
{
	fall_back(
		this, [this] { return policy()->watermarkObject.isEmpty(); },
		"sync server status: get m_watermarkObject from AppData or App Bundle , the m_watermarkObject is empty",
		"sync server status: m_watermarkObject from app default value json file , the m_watermarkObject is "
		"empty",
		[this] { initWatermarkInfo(m_defaultWatermarkObject); });
	log_info(false, k_module, __FILE__, __LINE__,
		 "sync server status: get m_watermarkObject finished , m_watermarkObject count() is %d",
		 int(policy()->watermarkObject.size()));
	return policy()->watermarkObject;
}

QJsonObject VTOSyncServerManager::getOutroObject()
{
	fall_back(
		this, [this] { return policy()->outroObject.isEmpty(); },
		"sync server status: get m_outroObject from AppData or App Bundle , the m_outroObject is empty",
		"sync server status: m_outroObject from app default value json file , the m_outroObject is empty",
		[this] { initOutroPolicy(m_defaultOutroObject); });
	log_info(false, k_module, __FILE__, __LINE__,
		 "sync server status: get m_outroObject finished , m_outroObject count() is %d",
		 int(policy()->outroObject.size()));
	return policy()->outroObject;
}

QString VTOSyncServerManager::getWaterMarkResLocalPath(const QString &platformName)
{
	QString path;
	// Other names keep an empty path, which isWatermarkResourceValid reports as a missing file.
	if (platformName == QLatin1String("TORVU Cloud B2B"))
		path = VTOLoginDataHandler::instance()->getZRB2BServiceWatermarkPath();
	log_info(false, k_module, __FILE__, __LINE__, "getWaterMarkResLocalPath: %s", utf8(path).constData());
	return path;
}

QVariantMap VTOSyncServerManager::getOutroResLocalPathAndText(const QString &platformName)
{
	QVariantMap outro;
	// Other names get an empty map, and isOutroResourceValid takes that as having no outro.
	if (platformName == QLatin1String("TORVU Cloud B2B")) {
		VTOLoginDataHandler *handler = VTOLoginDataHandler::instance();
		outro.insert(QStringLiteral("outroPtah"), handler->getZRB2BServiceOutroPath());
		const QString text =
			handler->getZRB2BServiceConfig().value(QStringLiteral("serviceOutroText")).toString();
		// An empty text is logged but still inserted, so the map is not empty and the caller can
		// tell a missing text from a missing outro.
		if (text.isEmpty())
			log_warn(false, k_module, __FILE__, __LINE__, "Outro text is empty");
		outro.insert(QStringLiteral("outrotext"), text);
	}
	log_info(false, k_module, __FILE__, __LINE__, "getOutroResLocalPath: %s,text :%s",
		 utf8(outro.value(QStringLiteral("outroPtah")).toString()).constData(),
		 utf8(outro.value(QStringLiteral("outrotext")).toString()).constData());
	return outro;
}

QString VTOSyncServerManager::getDiscordUrl()
{
	fall_back(
		this, [this] { return policy()->strDiscordUrl.isEmpty(); },
		"sync server status: get m_strDiscordUrl from AppData or App Bundle , the m_strDiscordUrl is empty",
		"sync server status: m_strDiscordUrl from app default value json file , the m_strDiscordUrl is empty",
		[this] { initDiscordInfo(m_defaultPublishObject); });
	QString url = policy()->strDiscordUrl;
	// If neither copy of the policy has an address, the host's setting is used. It is written into
	// the policy, so later calls find it there and skip the reload, provided it is not empty.
	if (url.isEmpty()) {
		url = vto::settings::value(QString::fromLatin1(vto::settings::k_discord_url));
		publishPolicy([&](Policy &p) { p.strDiscordUrl = url; });
	}
	log_info(false, k_module, __FILE__, __LINE__,
		 "sync server status: get m_strDiscordUrl finished , m_strDiscordUrl = %s", utf8(url).constData());
	return url;
}

// Reads the named policy file on each call and caches nothing. A missing or wrongly typed
// "blacklist" or "gpuModels" gives an empty list, the same as a file without entries.
std::vector<std::string> VTOSyncServerManager::getGpuModelBlacklist(const QString &fileName)
{
	QJsonObject object;
	getPolicyJsonObject(fileName, object);
	std::vector<std::string> list;
	const QJsonValue blacklist = object.value(QStringLiteral("blacklist"));
	if (!blacklist.isObject())
		return list;
	const QJsonValue models = blacklist.toObject().value(QStringLiteral("gpuModels"));
	if (!models.isArray())
		return list;
	// Going through QVariant turns a number in the list into text, where QJsonValue::toString
	// alone would give an empty string.
	for (const QJsonValue &model : models.toArray())
		list.push_back(model.toVariant().toString().toStdString());
	return list;
}

// Reads the sticker reactions from the library folder only; there is no shipped copy to fall back
// on. A failed read returns an empty map without publishing it, so a later call tries the file
// again.
QMap<QString, QVariantList> VTOSyncServerManager::getStickerReactions()
{
	if (const std::shared_ptr<const Policy> current = policy(); !current->stickerReactionMap.isEmpty())
		return current->stickerReactionMap;
	QMap<QString, QVariantList> reactions;
	QJsonObject object;
	if (!vto_read_json(object, vto_get_user_path(library_relative(QStringLiteral("Velto_Sticker_Reaction.json")))))
		return reactions;
	const std::optional<QJsonValue> reaction = vto_find_attr(object, QStringLiteral("reaction"), true);
	if (!reaction || !reaction->isObject())
		return reactions;
	const QJsonObject keys = reaction->toObject();
	// The keys of "reaction" name further attributes, which are then looked up from the top of the
	// document. With "smile" as a key and "smile": [1, 2] elsewhere, the result maps "smile" to
	// that list; a key without an array is left out.
	for (auto it = keys.begin(); it != keys.end(); ++it) {
		const std::optional<QJsonValue> value = vto_find_attr(object, it.key(), true);
		if (value && value->isArray())
			reactions.insert(it.key(), value->toArray().toVariantList());
	}
	// Only a map with entries counts as cached, so after an empty result the file is read again
	// next time.
	publishPolicy([&](Policy &p) { p.stickerReactionMap = reactions; });
	return reactions;
}
