// A template switch of the text-motion source, from the pick (the template
// list's callback, as the properties view runs it) to the source's applied
// settings, against obs_source_update with the same settings (the floor):
// the mean of each over the same number of rounds, in the same run. The
// engine defers a video source's update to its next tick, so both times are
// what the caller waits for.
// Run by hand on the X server named by DISPLAY:
//   plugins-template-switch-benchmark [rounds]   (default 100)

#include "plugin-modules.h"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libassetkit/assetkit.h>

#include <obs.hpp>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace std::chrono_literals;

QString g_switch_config;

int switch_config_path(char *buffer, size_t size, const char *name)
{
	return std::snprintf(buffer, size, "%s/%s", g_switch_config.toUtf8().constData(), name);
}

class SwitchListCategory : public vto::rsm::ICategory {
public:
	QString path;
	QString categoryId(vto::rsm::IResourceManager *) const override { return QStringLiteral("textTemplatePC"); }
	QString defaultJsonPath(vto::rsm::IResourceManager *) override { return path; }
	bool itemNeedDownload(vto::rsm::IResourceManager *, const vto::rsm::Item &) override { return false; }
	bool groupNeedDownload(vto::rsm::IResourceManager *, const vto::rsm::Group &) override { return false; }
};

QJsonObject switch_item(const char *itemId, const char *title, const char *rgb)
{
	const QJsonObject color{{"isDisplay", true}, {"defaultColorRGBCode", rgb}, {"colorAlpha", 100}};
	return QJsonObject{
		{"itemId", itemId},
		{"title", title},
		{"properties",
		 QJsonObject{{"diaplayDefaultText", QJsonObject{{"defaultText1", QJsonObject{{"en", title}}}}},
			     {"characterProperties", QJsonObject{{"isDisplay", true}}},
			     {"colorProperties", QJsonObject{{"isDisplay", true}, {"textColor", color}}},
			     {"motionProperties", QJsonObject{{"isDisplay", true}, {"defaultmotionSpeed", 40}}}}}};
}

double mean_us(std::chrono::steady_clock::duration total, int rounds)
{
	return std::chrono::duration<double, std::micro>(total).count() / rounds;
}

} // namespace

int main(int argc, char **argv)
{
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
	vto::test::app();
	g_switch_config = vto::test::makeTempDir("config");
	vto_set_config_path(switch_config_path);
	if (!vto::test::startEngineOnX11() || !vto::test::resetVideo(1280, 720)) {
		std::fprintf(stderr, "needs an X server\n");
		return 1;
	}
	if (!vto::test::loadStudioModule("velto-text-template-source")) {
		std::fprintf(stderr, "the text-template module did not load\n");
		return 1;
	}
	// Left alive: the manager's workers may still hold it at exit.
	auto &category = *new SwitchListCategory;
	category.path = vto::test::makeTempDir("templates") + "/list.json";
	const QJsonArray items{switch_item("t_7", "AflowingTitle", "#FF0000"), switch_item("t_8", "Banner", "#00FF00")};
	vto::test::writeFile(
		category.path,
		QJsonDocument(QJsonObject{{"categoryId", "textTemplatePC"},
					  {"groups", QJsonArray{QJsonObject{{"groupId", "g"}, {"items", items}}}}})
			.toJson(QJsonDocument::Compact));
	vto::rsm::getResourceManager()->registerCategory(&category);
	vto::rsm::getResourceManager()->download(QStringLiteral("textTemplatePC"));
	vto::test::waitUntil(
		[] {
			return vto::rsm::getResourceManager()->getJsonState(QStringLiteral("textTemplatePC")) ==
			       vto::rsm::Ready;
		},
		10s);

	{
		OBSSourceAutoRelease source = obs_source_create("velto_text_motion_source", "switch", nullptr, nullptr);
		obs_properties_t *props = obs_source_properties(source);
		obs_property_t *list = obs_properties_get(props, "textmotion.template.list");
		OBSDataAutoRelease settings = obs_source_get_settings(source);

		std::chrono::steady_clock::duration switching{}, floor{};
		int applied = 0;
		for (int i = 0; i < rounds; ++i) {
			const int64_t id = i % 2 ? 7 : 8;
			const auto start = std::chrono::steady_clock::now();
			obs_data_set_int(settings, "textmotion.template.list", id);
			obs_property_modified(list, settings);
			obs_source_update(source, settings);
			switching += std::chrono::steady_clock::now() - start;
			applied += strcmp(obs_data_get_string(settings, "templateName"),
					  id == 7 ? "AflowingTitle" : "Banner") == 0;

			const auto floorStart = std::chrono::steady_clock::now();
			obs_source_update(source, settings);
			floor += std::chrono::steady_clock::now() - floorStart;
		}
		const double switchUs = mean_us(switching, rounds), floorUs = mean_us(floor, rounds);
		std::printf("%d rounds, %d switches applied\n", rounds, applied);
		std::printf("template switch (pick to applied settings): %.3f us mean\n", switchUs);
		std::printf("obs_source_update with the same settings (floor): %.3f us mean\n", floorUs);
		std::printf("ratio: %.2f\n", floorUs > 0 ? switchUs / floorUs : 0.0);
		obs_properties_destroy(props);
	}
	vto::test::shutdownEngine();
	vto_set_config_path(nullptr);
	return 0;
}
