// The overlays the server policy lays over a live, as the main window drives
// them: the watermark from the stream's start to its stop, and the outro
// that plays between a user's stop and the real one.

#include "window-basic-main.hpp"

#include "app-access.hpp"
#include "log/log-wrappers.hpp"
#include "outro/VTOOutro.h"
#include "outro/VTOWatermark.h"

#include <QFileInfo>
#include <QJsonDocument>

#include <optional>

namespace {

// Picks the outro and watermark resources from the server policy for the first active platform,
// and runs each overlay on its own output channel. StartOutro collects and checks the outro's
// data, then starts it. The real stream stop runs only from the outro's Stopped callback, so a
// true result means that the stop is still to come. The watermark is independent of this:
// configureWatermark replaces the current one, and removeWatermark ends it through the deleter.
constexpr const char *k_module = "main/velto-outro";
constexpr uint32_t k_watermark_channel = 20;
constexpr int k_outro_channel = 21;

// The first platform of the list that takes part in the live.
std::optional<OBSBasic::LivePlatform> first_active_platform(const OBSBasic &main)
{
	// List order decides: with several active platforms, the outro and the watermark both use the
	// first one's resources.
	for (const OBSBasic::LivePlatform &platform : main.activeLivePlatforms())
		if (platform.active)
			return platform;
	return std::nullopt;
}

} // namespace

bool checkOutroInfo(const QJsonObject &info)
{
	// A missing key reads as an empty string and fails here like an empty path; isFile() also
	// turns down a folder.
	const QString file = info.value(QStringLiteral("file")).toString();
	if (file.isEmpty() || !QFileInfo(file).isFile()) {
		log_warn(false, k_module, __FILE__, __LINE__,
			 "checkOutroInfo: outro file does not exist or file path is empty, do no display outro.");
		return false;
	}
	if (info.value(QStringLiteral("text")).toString().isEmpty()) {
		log_warn(false, k_module, __FILE__, __LINE__,
			 "checkOutroInfo: outro text is empty, do no display outro.");
		return false;
	}
	log_info(false, k_module, __FILE__, __LINE__, "checkOutroInfo: outro is valid.");
	return true;
}

void OBSBasic::WatermarkDeleter::operator()(VTOWatermark *doomed) const
{
	// The thread ends before the object is cleared and freed, so it cannot run on a deleted
	// watermark.
	doomed->stopThread();
	doomed->clear();
	delete doomed;
}

void OBSBasic::GetOutroInfo(QJsonObject &info)
{
	const QJsonObject outroPolicy = policyOutro();
	if (const auto platform = first_active_platform(*this)) {
		const QVariantMap resources = policyOutroResources(platform->fixName);
		if (!resources.isEmpty()) {
			info.insert(QStringLiteral("file"), resources.value(QStringLiteral("outroPtah")).toString());
			info.insert(QStringLiteral("text"), resources.value(QStringLiteral("outrotext")).toString());
		} else {
			log_warn(false, k_module, __FILE__, __LINE__,
				 "Failed to get outro configuration. The outro resources of the policy are empty.");
		}
	}
	// Stays empty without an active platform or resources. The timeout is not added then, as it
	// alone would make the info look filled to StartOutro.
	if (info.isEmpty())
		return;
	// Without a policy value the outro's own default duration applies: a 0
	// here would end the outro at once.
	const QJsonValue timeout =
		outroPolicy.value(QStringLiteral("velto")).toObject().value(QStringLiteral("timeoutMs"));
	// Only a JSON number counts: 5000 is passed on, while a missing key or the string "5000"
	// leaves the default.
	if (timeout.isDouble())
		info.insert(QStringLiteral("timeoutMs"), timeout.toInt());
}

bool OBSBasic::watermarkEnabled() const
{
	config_t *global = global_config();
	// The application's default is on.
	return !global || config_get_bool(global, "General", "Watermark");
}

bool OBSBasic::StartOutro()
{
	QJsonObject info;
	GetOutroInfo(info);
	if (info.isEmpty() || !checkOutroInfo(info))
		return false;

	QPointer<OBSBasic> self(this);
	// The callback is built before the outro exists, so it reads the pointer from this shared
	// slot, filled after create(). The slot is weak so that an outro holding its callback does not
	// keep itself alive.
	const auto made = std::make_shared<std::weak_ptr<VTOOutro>>();
	const auto callback = [self, made](OutroState state) {
		if (state != OutroState::Stopped || !self)
			return;
		log_info(false, k_module, __FILE__, __LINE__, "[%p] Outro stopped, do real stop streaming.",
			 (void *)made->lock().get());
		self->StopStreamingOutputs(false);
		self->StreamStopFollowUp();
	};
	outro.reset();
	outro = VTOOutro::create(info, k_outro_channel, callback);
	*made = outro;
	log_info(false, k_module, __FILE__, __LINE__, "[%p] Update outro settings.\n %s", (void *)outro.get(),
		 QJsonDocument(info).toJson(QJsonDocument::Compact).constData());
	outro->start();
	return true;
}

void OBSBasic::configureWatermark()
{
	if (!watermarkEnabled())
		return;
	const QJsonObject watermarkPolicy = policyWatermark();
	if (!watermarkPolicy.value(QStringLiteral("policy")).toObject().contains(QStringLiteral("velto")))
		return;
	const auto platform = first_active_platform(*this);
	const QString path = platform ? policyWatermarkPath(platform->fixName) : QString();
	if (path.isEmpty())
		return;

	const std::string text = QJsonDocument(watermarkPolicy).toJson(QJsonDocument::Indented).toStdString();
	auto config = std::make_shared<VTOWatermarkConfig>(text, "velto", [](const std::string &message) {
		log_info(false, "watermark", __FILE__, __LINE__, "%s", message.c_str());
	});
	config->path = path.toStdWString();
	config->outputChannel = k_watermark_channel;
	// The old watermark goes first: reset() alone would construct the new one before the deleter
	// had stopped and cleared the old.
	removeWatermark();
	watermark.reset(new VTOWatermark(config));
	watermark->start();
}

void OBSBasic::removeWatermark()
{
	watermark.reset();
}
