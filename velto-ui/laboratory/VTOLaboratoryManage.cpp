/*
 * Holds the laboratory catalogue in memory, fetches a newer one from the laboratory host, and
 * supplies the path, version and hash checks that the plugin handling builds on. Laboratory.json
 * in the user's lab folder is the source; when it is missing, the copy shipped with the program is
 * put there first. Most readers go through getters that load the catalogue on first use, while the
 * helpers that read m_LaboratoryInfos directly need it loaded already. A fetched catalogue
 * replaces the file at once, but the one in memory only if that came from the program. Paths built
 * from ids or names pass through getLabUserFilePath, which returns an empty string for anything
 * outside the lab tree.
 */
#include "VTOLaboratoryManage.h"

#include "log/log-wrappers.hpp"

#include <host-api/cancel.h>
#include <host-api/former-addresses.h>
#include <host-api/gpop-connection.h>
#include <host-api/host-api.h>
#include <host-api/net-url-values.h>
#include <host-api/settings.h>
#include <host-api/source-names.h>
#include <host-api/version-check.h>
#include <libbasekit/basekit.h>
#include <libbasekit/url-safety.h>
#include <libobs-vto/vto-obs.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/DefaultSources.h>

#include "VTOPlatformApi/common/service-request.hpp"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

namespace {

constexpr const char *k_lab_module = "LaboratoryModule";
const QString k_lab_folder = QStringLiteral("VeltoCast/laboratory/");

// The port appears only when the URL states one: "LAB:8443" gives "lab:8443" and "LAB" gives
// "lab". No default port is filled in.
QString host_and_port(const QUrl &url)
{
	const QString host = url.host().toLower();
	return url.port() < 0 ? host : host + QLatin1Char(':') + QString::number(url.port());
}

} // namespace

// The object is created on the first call and destroyed with the other static objects at exit,
// which is when the destructor waits for the pool and saves the cache. Callers don't own the
// pointer.
VTOLaboratoryManage *VTOLaboratoryManage::instance()
{
	static VTOLaboratoryManage manager;
	return &manager;
}

VTOLaboratoryManage::VTOLaboratoryManage() : m_cancel(new VTOCancel(this))
{
	// A single thread makes the pool's tasks run one after another, so two of them can't work on
	// the lab folder at the same time.
	m_threadPool.setMaxThreadCount(1);
	logStatus(QStringLiteral("laboratory manage init"));
}

VTOLaboratoryManage::~VTOLaboratoryManage()
{
	// Tasks must end before the cache is saved and the members they may use are destroyed.
	m_threadPool.waitForDone();
	logStatus(QStringLiteral("laboratory manage release"));
	// Only what this run loaded is written back: an empty cache of a run that
	// never read the file must not wipe it, and a lab tree removed meanwhile
	// is not made again.
	if (m_downloadDataLoaded && QFileInfo::exists(vto_get_user_path(k_lab_folder)))
		saveDownloadLabJson();
}

// Waits for the pool first, so that no running task can fill the containers again after they are
// cleared. Files on disk are left as they are.
void VTOLaboratoryManage::resetForTesting()
{
	m_threadPool.waitForDone();
	m_labIdList.clear();
	m_LaboratoryInfos.clear();
	downloadLabCache.clear();
	downloadPluginLabCache.clear();
	m_loadedModulePaths.clear();
	m_requestingLabJson = false;
	m_downloadDataLoaded = false;
	m_catalogueIsInstalled = false;
	m_unzipTasks = 0;
}

void VTOLaboratoryManage::waitForUnzipTasks()
{
	m_threadPool.waitForDone();
}

void VTOLaboratoryManage::logStatus(const QString &message)
{
	// The bytes need a named variable, because constData() points into them during the call.
	// Passing the text through "%s" keeps a percent sign in a message from being read as a format.
	const QByteArray text = message.toUtf8();
	log_info(false, k_lab_module, __FILE__, __LINE__, "laboratory status: %s", text.constData());
}

// Takes the messages that hold full paths; the public variant gets bare names and ids. The only
// difference in the call is the first argument.
void VTOLaboratoryManage::logStatusPrivate(const QString &message)
{
	const QByteArray text = message.toUtf8();
	log_info(true, k_lab_module, __FILE__, __LINE__, "laboratory status: %s", text.constData());
}

// ---- catalogue ----

void VTOLaboratoryManage::initLaboratoryData()
{
	logStatus(QStringLiteral("begin initializing laboratory data in memory according to the laboratory.json file"));
	// Makes repeated calls cheap. It also means a reload has to clear the map first, as
	// adoptFetchedCatalogue does. After a failed read the map is still empty, so the next call
	// tries again.
	if (!m_LaboratoryInfos.isEmpty())
		return;

	QString path = getLabUserFilePath(QStringLiteral("Laboratory.json"));
	if (!checkLaboratoryJsonFile(path)) {
		logStatus(QStringLiteral("get the the laboratory.json file path packaged in the App"));
		path = findFileByRegex(channel_data::defaultSourcePath, QStringLiteral("Laboratory.json"));
	}

	// The shipped catalogue names no lab host: one fetched this run replaces it at once.
	const QString installed = findFileByRegex(channel_data::defaultSourcePath, QStringLiteral("Laboratory.json"));
	// Comparing paths alone isn't enough: checkLaboratoryJsonFile may just have copied the shipped
	// file to the user folder, which gives another path with the same bytes.
	m_catalogueIsInstalled =
		!installed.isEmpty() && (path == installed || vto_read_data(path) == vto_read_data(installed));

	QJsonArray array;
	// On failure the array is expected to hold nothing, so the loop adds no labs and the getters
	// return empty values.
	if (path.isEmpty() || !vto_read_json(array, path))
		logStatus(QStringLiteral("get the data under the laboratory.json file path is empty"));

	const QString language = vto_get_current_language_short_str();
	for (const QJsonValue &value : array) {
		// Kept from an earlier run, maybe with the back end's address of then.
		QVariantMap record = vto::settings::withCurrentAddresses(value).toObject().toVariantMap();
		// The file holds one title per language, and the record keeps a single string under the
		// same key. With titles for "en" and "ko" and the language "fr", the English one is used.
		const QVariantMap titles = record.value(QStringLiteral("title")).toMap();
		QString title = titles.value(language).toString();
		if (title.isEmpty())
			title = titles.value(QStringLiteral("en")).toString();
		record.insert(QStringLiteral("title"), title);
		const QJsonValue idValue = value.toObject().value(QStringLiteral("id"));
		// An id may be written as a number or as text; 12 and "12" both become the key "12", which
		// file names and cache lookups use as well.
		const QString id = idValue.isDouble() ? QString::number(idValue.toInteger()) : idValue.toString();
		m_LaboratoryInfos.insert(id, record);
		// Keeps the order of the labs as listed in the file, for getLabIdList.
		m_labIdList.append(id);
		logStatus(QStringLiteral("the laboratory.json lab info ,lab id is %1 , title is %2 ").arg(id, title));
	}
	logStatus(QStringLiteral("end initializing laboratory data, The current number of lab functions count is %1")
			  .arg(m_LaboratoryInfos.size()));
}

// Returns true when a user copy exists or could be made from the shipped one, creating the folder
// if needed. An existing file is accepted without reading it, so its content is judged only when
// initLaboratoryData parses it.
bool VTOLaboratoryManage::checkLaboratoryJsonFile(const QString &path)
{
	logStatus(QStringLiteral("start checking if the laboratory.json file in the user directory"));
	logStatusPrivate(
		QStringLiteral("start checking the laboratory.json file in the user directory, dest path is ") + path);
	if (path.isEmpty())
		return false;
	const QFileInfo info(path);
	if (!info.absoluteDir().exists()) {
		logStatus(QStringLiteral("The laboratory folder in the user directory does not exist and needs to be "
					 "created in the user directory."));
		if (!QDir().mkpath(info.absolutePath())) {
			logStatus(QStringLiteral("failed to create laboratory folder in user directory."));
			return false;
		}
	}
	logStatus(QStringLiteral("The laboratory folder in the user directory exists."));
	logStatusPrivate(QStringLiteral("The laboratory folder in the user directory exists, the laboratory folder "
					"path is ") +
			 info.absolutePath());
	if (info.exists()) {
		logStatus(QStringLiteral("The laboratory.json file exist in the user directory"));
		return true;
	}

	logStatus(QStringLiteral("The laboratory.json file does not exist in the user laboratory folder"));
	const QString installed = findFileByRegex(channel_data::defaultSourcePath, QStringLiteral("Laboratory.json"));
	logStatus(QStringLiteral("Open the laboratory.json file in the App installation"));
	logStatusPrivate(QStringLiteral("Open the laboratory.json file in the App installation, the App installation "
					"laboratory.json file path is ") +
			 installed);
	const QByteArray data = installed.isEmpty() ? QByteArray() : vto_read_data(installed);
	// An empty file must not be written to the user folder: later runs would find it there, accept
	// it by its existence and stop looking at the shipped one.
	if (data.isEmpty()) {
		logStatus(QStringLiteral("the laboratory.json file in the installation package file size is zero"));
		return false;
	}
	logStatus(
		QStringLiteral("Copy the laboratory.json file of the App installation package to the user directory"));
	if (!vto_write_data(path, data)) {
		logStatus(QStringLiteral("Failed to copy the laboratory.json file of the App installation package to "
					 "the user directory"));
		return false;
	}
	logStatus(QStringLiteral("The laboratory.json file exist in the user directory"));
	return true;
}

// Starts the download and returns at once. The answer is checked in okReply and reported through
// done, which every path after the guard below has to reach, or no further request could start.
void VTOLaboratoryManage::requestLabJsonData()
{
	// exchange() sets the flag and reads its old value in one step, so of two simultaneous calls
	// just one goes on. The other is dropped, not queued.
	if (m_requestingLabJson.exchange(true))
		return;

	// An address with a "%1" gets the API base filled in; any other is used as it is.
	const QString pattern = VTONetUrlValues::VTO_LAB_ACT();
	const QUrl url(pattern.contains(QLatin1String("%1")) ? pattern.arg(vto_get_gpop_connection().apiBase)
							     : pattern);
	const QString target = getLabUserFilePath(QStringLiteral("Laboratory.json"));
	const auto done = [this, target](bool ok) {
		const QByteArray text = target.toUtf8();
		log_info(true, k_lab_module, __FILE__, __LINE__, "save the Laboratory.json file %s to %s",
			 ok ? "ok" : "fail", text.constData());
		if (!ok) {
			m_requestingLabJson = false;
			return;
		}
		// The catalogue in memory is the main thread's: the request ends there.
		QMetaObject::invokeMethod(
			this,
			[this] {
				// A catalogue from an earlier download stays in memory for this run, so ids
				// already handed out remain valid. The new file is then read at the next start.
				// The flag is cleared after the switch, so no second request overlaps it.
				if (m_catalogueIsInstalled)
					adoptFetchedCatalogue();
				m_requestingLabJson = false;
			},
			Qt::QueuedConnection);
	};
	// Comes before the request is built, because that request carries the user's session token.
	// done(false) clears the flag, so a later call can try again.
	if (!isLabHostUrl(url)) {
		logStatus(QStringLiteral("the laboratory list address is not on the laboratory host; not fetched"));
		done(false);
		return;
	}

	// The answer lands beside the user copy and replaces it only once it is
	// a catalogue, from the lab host after any redirect.
	const QString staging = target + QStringLiteral(".download");
	vto::http::Request request;
	// The catalogue is a signed-in user's.
	request.method(vto::http::Request::Get)
		.hmacUrl(url, VTONetUrlValues::VTO_PC_HMAC_KEY_ACT())
		.cookie(QStringLiteral("QUIB_SES=") + VTOLoginUserInfo::instance()->getToken())
		.forDownload(true)
		.saveFilePath(staging)
		.withLog();
	// Heard while exiting too: the staging file goes whatever the outcome.
	vto::service::Call call;
	call.workerThread = true;
	call.timeoutMs = vto::settings::downloadTimeoutMs();
	call.okReply = [this, staging, target, done](const vto::http::Reply &reply) {
		// A redirect may end on another host, so the address of the reply is tested as well as the
		// one that was asked for.
		bool ok = reply.isSuccess() && isLabHostUrl(reply.url());
		if (ok) {
			QJsonParseError error{};
			const QJsonDocument document = QJsonDocument::fromJson(vto_read_data(staging), &error);
			ok = error.error == QJsonParseError::NoError && document.isArray();
			if (!ok)
				logStatus(QStringLiteral("the downloaded laboratory list is not a list; kept the "
							 "current one"));
		}
		if (ok) {
			// QFile::rename doesn't replace an existing file. The current catalogue is therefore
			// moved to ".old", and a leftover ".old" would block that move, so it is removed
			// first.
			QFile::remove(target + QStringLiteral(".old"));
			ok = !QFileInfo::exists(target) || QFile::rename(target, target + QStringLiteral(".old"));
			ok = ok && QFile::rename(staging, target);
			// The new file couldn't be put in place, so the previous catalogue goes back under its
			// own name.
			if (!ok && QFileInfo::exists(target + QStringLiteral(".old")))
				QFile::rename(target + QStringLiteral(".old"), target);
			QFile::remove(target + QStringLiteral(".old"));
		}
		QFile::remove(staging);
		done(ok);
	};
	// One handler serves both outcomes: a failed reply has isSuccess() false, skips the parsing
	// and the swap, and still removes the staging file and calls done(false).
	call.failReply = call.okReply;
	vto::service::frameThroughExit(request, call);
	vto::service::send(request);
}

void VTOLaboratoryManage::adoptFetchedCatalogue()
{
	logStatus(QStringLiteral("the catalogue in use is the installed one; the fetched one is used now"));
	// Without clearing, initLaboratoryData would return at its first check and keep the old
	// records. The id list goes too, since loading appends to it.
	m_LaboratoryInfos.clear();
	m_labIdList.clear();
	initLaboratoryData();
	for (const QString &id : m_labIdList)
		downloadDetailPage(id);
}

QStringList VTOLaboratoryManage::getLabIdList()
{
	if (m_labIdList.isEmpty())
		initLaboratoryData();
	return m_labIdList;
}

QString VTOLaboratoryManage::getLabString(const QString &id, const QString &key)
{
	if (m_LaboratoryInfos.isEmpty())
		initLaboratoryData();
	return m_LaboratoryInfos[id][key].toString();
}

bool VTOLaboratoryManage::getLabBool(const QString &id, const QString &key)
{
	if (m_LaboratoryInfos.isEmpty())
		initLaboratoryData();
	return m_LaboratoryInfos[id][key].toBool();
}

// Reads from the nested "settings" object, unlike getLabString, which reads the top level. An
// unknown id or key gives an empty string.
QString VTOLaboratoryManage::getLabSettingString(const QString &id, const QString &key)
{
	if (m_LaboratoryInfos.isEmpty())
		initLaboratoryData();
	const QVariantMap settings = m_LaboratoryInfos.value(id).value(QStringLiteral("settings")).toMap();
	return settings.value(key).toString();
}

// Doesn't load the catalogue itself; while that is empty, the answer is false for any id.
bool VTOLaboratoryManage::isPluginLab(const QString &id)
{
	return m_LaboratoryInfos.value(id).value(QStringLiteral("type")).toString() == QLatin1String("DLLType");
}

int VTOLaboratoryManage::compareVersion(const QString &a, const QString &b)
{
	return vto_compare_dotted_versions(a, b);
}

bool VTOLaboratoryManage::isLabVersionTooHigh(const QString &id)
{
	const QString required = m_LaboratoryInfos.value(id).value(QStringLiteral("veltoVersion")).toString();
	const QString current = QString::fromUtf8(vto_get_velto_version_string());
	// A result of 1 means the required version is the newer one. Required 2.5.0 on 2.4.1 is too
	// high, while an equal version is accepted.
	if (compareVersion(required, current) == 1) {
		logStatus(QStringLiteral("The Velto version requested by the lab is too high, lab velto version is %1 "
					 ",current velto version: %2")
				  .arg(required, current));
		return true;
	}
	logStatus(QStringLiteral("The Velto version required by the lab satisfies, lab velto version is %1 ,current "
				 "velto version: %2")
			  .arg(required, current));
	return false;
}

// ---- paths ----

QString VTOLaboratoryManage::lastUrlSegment(const QString &text)
{
	// "a/b/c.html" gives "c.html", and text without a slash is returned whole. A trailing slash
	// gives an empty string, which isSafeSegment then refuses.
	const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
	return slash < 0 ? text : text.mid(slash + 1);
}

// Accepts a name that can stand as one path segment: letters, digits, dot, underscore and hyphen,
// 128 characters at most. The first character must be a letter or digit, which rules out the empty
// name, "..", and hidden files.
bool VTOLaboratoryManage::isSafeSegment(const QString &name)
{
	static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
	return name.size() <= 128 && pattern.match(name).hasMatch();
}

bool VTOLaboratoryManage::ensureLabRoot() const
{
	const QString root = vto_get_user_path(k_lab_folder);
	if (root.isEmpty())
		return false;
	if (!QDir().mkpath(root))
		return false;
	// Set again on each call, so a folder that already existed with wider rights is also narrowed
	// to its owner.
	QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
	return true;
}

// Creates the root if needed and returns it with links resolved, because canonicalFilePath() is
// empty for a folder that doesn't exist.
QString VTOLaboratoryManage::getLabRootPath() const
{
	if (!ensureLabRoot())
		return {};
	return QFileInfo(vto_get_user_path(k_lab_folder)).canonicalFilePath();
}

// Turns a name relative to the lab root into an absolute path and creates the folders above it,
// but not the last segment. "12" gives the path of folder 12 without making it; "../x" leaves the
// root once cleaned and gives an empty string.
QString VTOLaboratoryManage::getLabUserFilePath(const QString &name) const
{
	const QString root = getLabRootPath();
	if (root.isEmpty() || name.isEmpty())
		return {};
	const QString path = QDir::cleanPath(root + QLatin1Char('/') + name);
	if (!isInsideLabTree(path))
		return {};
	QDir().mkpath(QFileInfo(path).absolutePath());
	return path;
}

namespace {

// Ids become file and folder names, so just 1 to 18 digits are let through, with no slash or dot.
bool is_lab_id(const QString &id)
{
	static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
	return digits.match(id).hasMatch();
}

} // namespace

QString VTOLaboratoryManage::getDetailPagePath(const QString &id)
{
	if (!is_lab_id(id))
		return {};
	return getLabUserFilePath(QStringLiteral("DetailPage/%1/index.html").arg(id));
}

// Keeps only the last segment of the catalogue's detailPage address and looks for it among the
// program's own data files. Whether the file exists is left to the caller.
QString VTOLaboratoryManage::getAppDetailPagePath(const QString &id)
{
	const QString name = lastUrlSegment(m_LaboratoryInfos.value(id).value(QStringLiteral("detailPage")).toString());
	if (!isSafeSegment(name))
		return {};
	return QDir::cleanPath(vto_get_app_dir() + QStringLiteral("/../../data/velto-studio/user/") + name);
}

QString VTOLaboratoryManage::getZipFilePath(const QString &id)
{
	// A lab without a download address has no zip, and through getZipFilePath no unpack folder
	// either. For id "12" the two are 12.zip and 12, side by side in the lab root.
	if (!is_lab_id(id) || getLabSettingString(id, QStringLiteral("downloadUrl")).isEmpty())
		return {};
	return getLabUserFilePath(id + QStringLiteral(".zip"));
}

QString VTOLaboratoryManage::getUnzipFolderPath(const QString &id)
{
	if (getZipFilePath(id).isEmpty())
		return {};
	return getLabUserFilePath(id);
}

// "foo.so" gives "foo"; "foo.dll" or "a/foo.so" gives an empty string, which callers take as "not
// a usable plugin". Reads the map directly, so the catalogue must be loaded.
QString VTOLaboratoryManage::getDllBaseName(const QString &id)
{
	const QString file = m_LaboratoryInfos.value(id)
				     .value(QStringLiteral("settings"))
				     .toMap()
				     .value(QStringLiteral("dllName"))
				     .toString();
	if (!isSafeSegment(file) || !file.endsWith(QLatin1String(".so")))
		return {};
	const QString name = file.section(QLatin1Char('.'), 0, 0);
	return isSafeSegment(name) ? name : QString();
}

// Tells whether a path lies below the lab root once the links in its folder part are resolved. The
// path itself need not exist, so targets can be tested before they are created; the root must
// exist.
bool VTOLaboratoryManage::isInsideLabTree(const QString &path) const
{
	if (path.isEmpty())
		return false;
	const QString root = QFileInfo(vto_get_user_path(k_lab_folder)).canonicalFilePath();
	if (root.isEmpty())
		return false;
	// The nearest existing folder above the path is resolved through its
	// links; what follows it does not exist yet and holds no "..".
	QString folder = QFileInfo(QDir::cleanPath(QFileInfo(path).absoluteFilePath())).absolutePath();
	const QString name = QFileInfo(QDir::cleanPath(QFileInfo(path).absoluteFilePath())).fileName();
	QStringList rest{name};
	// Moves missing folders from the path into rest until an existing one is found. If just /u/lab
	// exists, /u/lab/12/data/a.txt ends with folder "/u/lab" and rest "12", "data", "a.txt".
	while (!QFileInfo(folder).exists()) {
		const QFileInfo info(folder);
		// The file system root is its own parent, so without this stop the loop wouldn't end.
		if (info.absolutePath() == folder)
			return false;
		rest.prepend(info.fileName());
		folder = info.absolutePath();
	}
	const QString resolved = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/') + rest.join(QLatin1Char('/'));
	if (rest.contains(QStringLiteral("..")) || rest.contains(QStringLiteral(".")))
		return false;
	// The slash after the root matters: "/u/lab-old/x" starts with "/u/lab" but not with
	// "/u/lab/". The root itself is refused too, so it can't be passed on as a target to copy
	// over.
	return resolved.startsWith(root + QLatin1Char('/')) && resolved.size() > root.size() + 1;
}

// The setting may name a host with or without a port. A setting of "lab" doesn't admit "lab:8443",
// and an empty setting admits nothing. Plain http passes only for a loopback host.
bool VTOLaboratoryManage::isLabHostUrl(const QUrl &url)
{
	const QString configured = vto::settings::value(vto::settings::k_laboratory_host).trimmed().toLower();
	if (configured.isEmpty() || !url.isValid() || url.host().isEmpty())
		return false;
	if (host_and_port(url) != configured && !(url.port() < 0 && url.host().toLower() == configured))
		return false;
	if (url.scheme() == QLatin1String("https"))
		return true;
	return url.scheme() == QLatin1String("http") && vto_is_loopback_host(url.host());
}

// Reads the file through the hash in pieces and returns 64 lower-case hex digits. An empty string
// means the file couldn't be read, so callers must not take two empty results as a match.
QString VTOLaboratoryManage::fileSha256(const QString &path)
{
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly))
		return {};
	QCryptographicHash hash(QCryptographicHash::Sha256);
	if (!hash.addData(&file))
		return {};
	return QString::fromLatin1(hash.result().toHex());
}
