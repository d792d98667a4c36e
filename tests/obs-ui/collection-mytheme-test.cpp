// A My Theme belongs to the scene collection it was saved in: it leaves with
// a switch to another collection and comes back with its own.

#include "collection-fixture.hpp"

#include "common/VTONameDialog.h"
#include "virtual-template/VTOChatTemplateDataHelper.h"

#include <harness/events.h>

#include <libwidgetkit/VTODialogButtonBox.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace obsui_test {
namespace {

// Types name into the next name dialog and confirms it.
bool saveAsMyTheme(VTOChatTemplateDataHelper &store, obs_data_t *settings, int base, const QString &name)
{
	QTimer answer;
	answer.setInterval(2);
	QObject::connect(&answer, &QTimer::timeout, [&] {
		auto *dialog = qobject_cast<VTONameDialog *>(QApplication::activeModalWidget());
		if (!dialog)
			return;
		answer.stop();
		dialog->userText->setText(name);
		dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
	});
	answer.start();
	return store.saveCustomTemplate(settings, base);
}

// libobs keeps no null members: the themes' empty preview slots come back
// without them.
void dropNulls(nlohmann::json &value)
{
	if (!value.is_object())
		return;
	for (auto it = value.begin(); it != value.end();) {
		if (it->is_null()) {
			it = value.erase(it);
			continue;
		}
		dropNulls(*it);
		++it;
	}
}

nlohmann::json asJson(const QJsonValue &value)
{
	nlohmann::json json = nlohmann::json::parse(QJsonDocument(value.toObject()).toJson().toStdString());
	dropNulls(json);
	return json;
}

TEST_F(CollectionTest, AMyThemeLeavesAndReturnsWithItsCollection)
{
	VTOChatTemplateDataHelper &store = VTOChatTemplateDataHelper::instance();
	store.setCustomTemplates({});
	vto::test::atCaseEnd([&store] { store.setCustomTemplates({}); });
	{
		OBSSceneAutoRelease scene = obs_scene_create("Stage");
		OBSSourceAutoRelease red = colorSource("Red");
		obs_scene_add(scene, red);
	}
	const std::string plain = path("plain.json");
	ASSERT_TRUE(window().Save(plain.c_str()));

	OBSDataAutoRelease settings = obs_data_create();
	OBSDataAutoRelease font = obs_data_create();
	obs_data_set_int(font, "chatFontSize", 31);
	obs_data_set_obj(settings, "Chat.Font", font);
	obs_data_set_int(settings, "chatWidth", 444);
	ASSERT_TRUE(saveAsMyTheme(store, settings, 1002, "Studio look"));
	const QJsonObject saved = store.getCustomTemplates().last().toObject();
	ASSERT_EQ(saved.value("itemId").toInt(), 2102);

	const std::string mine = path("mine.json");
	ASSERT_TRUE(window().Save(mine.c_str()));
	const nlohmann::json file = readJson(mine);
	ASSERT_TRUE(file["chatTemplate"]["chatTemplate"].is_array()) << file["chatTemplate"].dump();
	ASSERT_EQ(file["chatTemplate"]["chatTemplate"].size(), 1u);
	EXPECT_EQ(file["chatTemplate"]["chatTemplate"][0], asJson(saved));
	EXPECT_EQ(file["chatTemplate"]["chatTemplate"][0]["properties"]["chat_font_properties"]["font_size"]["size_pt"],
		  31);

	window().Load(plain.c_str(), false);
	ASSERT_TRUE(vto::test::drainEvents());
	EXPECT_TRUE(store.getCustomTemplates().isEmpty());
	store.initTemplateButtons();
	EXPECT_TRUE(store.groupItemsOf("my").isEmpty());
	ASSERT_TRUE(store.getButtonGroup("my"));
	EXPECT_TRUE(store.getButtonGroup("my")->buttons().isEmpty());

	window().Load(mine.c_str(), false);
	ASSERT_TRUE(vto::test::drainEvents());
	ASSERT_EQ(store.getCustomTemplates().size(), 1);
	EXPECT_EQ(asJson(store.getCustomTemplates().first()), asJson(saved));
	store.initTemplateButtons();
	EXPECT_EQ(store.findGroupNameById(2102), "my");
	// No page took the tiles: they go with the store's groups.
	store.deleteAllButtons();
	EXPECT_EQ(store.getChatTemplateById(2102).value("title").toString(), "Studio look");

	// A collection made anew starts without the themes of the one before.
	window().Load(path("new.json").c_str(), false);
	ASSERT_TRUE(vto::test::drainEvents());
	EXPECT_TRUE(store.getCustomTemplates().isEmpty());
}

} // namespace
} // namespace obsui_test
