// What the page loaders use to show stored values: a value the list no
// longer offers, and the locale's texts of an update branch.

#include "settings-dialog-fixture.hpp"

#include "obs-app.hpp"
#include "window-basic-settings.hpp"

#include <harness/test-env.h>

#include <util/text-lookup.h>

#include <QComboBox>
#include <QStandardItemModel>
#include <QStringListModel>

namespace {

TEST(SettingsLoaderUtilities, AnInvalidItemIsListedFirstSelectedAndCannotBePicked)
{
	vto::test::app();
	const struct {
		const char *what;
		bool standardModel;
	} cases[] = {{"a standard item model", true}, {"another model", false}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		QComboBox combo;
		if (!c.standardModel)
			combo.setModel(new QStringListModel(&combo));
		combo.addItem("Speakers");
		combo.addItem("Headphones");
		combo.setCurrentIndex(1);

		EXPECT_EQ(OBSBasicSettings::insertInvalidComboItem(&combo, "Old Dock", "dock-1"), c.standardModel);
		ASSERT_EQ(combo.count(), 3);
		if (c.standardModel) {
			EXPECT_EQ(combo.itemText(0), "Old Dock");
			EXPECT_EQ(combo.itemData(0).toString(), "dock-1");
			EXPECT_TRUE(combo.itemIcon(0).isNull());
			EXPECT_EQ(combo.currentIndex(), 0);
			auto *model = qobject_cast<QStandardItemModel *>(combo.model());
			EXPECT_EQ(model->item(0)->flags(), Qt::NoItemFlags);
			EXPECT_EQ(model->item(1)->flags() & Qt::ItemIsEnabled, Qt::ItemIsEnabled);
		} else {
			// Inserted, neither greyed nor chosen: the user's choice stands.
			EXPECT_EQ(combo.currentText(), "Headphones");
			EXPECT_EQ(combo.model()->flags(combo.model()->index(0, 0)) & Qt::ItemIsEnabled,
				  Qt::ItemIsEnabled);
		}
	}
}

// The locale's texts of a branch where it has them; a missing text (the
// key comes back) keeps what the branches file said.
class BranchTextsAccess : OBSApp {
public:
	static constexpr lookup_t *OBSApp::*texts = &BranchTextsAccess::localeTexts;
};

TEST(SettingsLoaderUtilities, BranchTextsAreTheLocalesWhereItHasThem)
{
	const QString ini = vto::test::makeTempDir("locale") + "/en-US.ini";
	ASSERT_TRUE(vto::test::writeFile(ini,
					 "Basic.Settings.General.ChannelName.beta=\"Beta Channel\"\n"
					 "Basic.Settings.General.ChannelDescription.beta=\"Weekly builds\"\n"
					 "Basic.Settings.General.ChannelName.rc=\"Release candidate\"\n"
					 "Basic.Settings.General.ChannelDescription.rc=\"Basic.Settings.Unset\"\n"));
	OBSApp &app = settings_dialog_test::settingsApp();
	// The application frees it with itself at the case's end.
	text_lookup_destroy(app.*BranchTextsAccess::texts);
	app.*BranchTextsAccess::texts = text_lookup_create(ini.toUtf8().constData());
	ASSERT_NE(app.GetTextLookup(), nullptr);

	const struct {
		const char *branch;
		QString name, description;
	} cases[] = {
		{"beta", "Beta Channel", "Weekly builds"},
		// A text that reads like a key counts as none.
		{"rc", "Release candidate", "from the file"},
		{"nightly", "Nightly", "from the file"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.branch);
		QString name = c.branch == QLatin1String("nightly") ? "Nightly" : "From the file";
		QString description = "from the file";
		OBSBasicSettings::updateBranchTexts(c.branch, name, description);
		EXPECT_EQ(name, c.name);
		EXPECT_EQ(description, c.description);
	}
}

} // namespace
