// The missing-files dialog: what a load of image sources with absent files
// opens, how rows resolve, and what Apply hands back to the sources.

#include "collection-fixture.hpp"

#include "locale.hpp"
#include "window-missing-files.hpp"

#include <harness/events.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <QDir>
#include <QFile>
#include <QPushButton>

#include <map>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

class MissingFilesTest : public CollectionTest {
protected:
	void SetUp() override
	{
		CollectionTest::SetUp();
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request.title);
			return answer;
		});
	}
	void TearDown() override
	{
		vto::alerts::clearHandler();
		CollectionTest::TearDown();
	}

	// Image sources, one per name, whose files are `folder`/<name>.png, in
	// one scene, saved, cleared and loaded again.
	void loadImages(const QString &folder, const QStringList &names)
	{
		window().ClearSceneData();
		{
			OBSSceneAutoRelease scene = obs_scene_create("Stage");
			for (const QString &name : names) {
				OBSDataAutoRelease settings = obs_data_create();
				const QString file = folder + "/" + name + ".png";
				obs_data_set_string(settings, "file", file.toUtf8().constData());
				OBSSourceAutoRelease image =
					obs_source_create("image_source", name.toUtf8().constData(), settings, nullptr);
				obs_scene_add(scene, image);
			}
			OBSDataArrayAutoRelease sources = obs_save_sources();
			OBSDataAutoRelease doc = obs_data_create();
			obs_data_set_array(doc, "sources", sources);
			obs_data_set_string(doc, "current_scene", "Stage");
			ASSERT_TRUE(obs_data_save_json(doc, path("images.json").c_str()));
		}
		window().ClearSceneData();
		window().Load(path("images.json").c_str(), false);
	}

	OBSMissingFiles *waitForDialog()
	{
		vto::test::waitUntil([this] { return window().MissingFilesDialog() != nullptr; }, 5s);
		return qobject_cast<OBSMissingFiles *>(window().MissingFilesDialog());
	}

	static std::string fileOf(const char *name)
	{
		OBSSourceAutoRelease source = obs_get_source_by_name(name);
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		return obs_data_get_string(settings, "file");
	}

	static void touch(const QString &file) { ASSERT_TRUE(vto::test::writeFile(file, "png")); }

	std::vector<QString> alerts;
	int answer = int(QDialogButtonBox::Yes);
};

// Row statuses by source name: libobs lists the files in an order of its own.
std::map<QString, MissingFileStatus> statuses(const MissingFilesModel &model)
{
	std::map<QString, MissingFileStatus> out;
	for (const MissingFileRow &row : model.rows())
		out[row.sourceName] = row.status;
	return out;
}

int rowOf(const MissingFilesModel &model, const QString &source)
{
	for (int i = 0; i < model.rowCount(); ++i) {
		if (model.rows()[i].sourceName == source)
			return i;
	}
	return -1;
}

using Status = MissingFileStatus;
using Statuses = std::map<QString, MissingFileStatus>;

TEST_F(MissingFilesTest, AReplacementBesideTheOtherMissingFilesAsksOnceAndApplyUpdatesEverySource)
{
	const QString gone = vto::test::makeTempDir("gone");
	loadImages(gone, {"Alpha", "Bravo", "Charlie"});
	ASSERT_FALSE(HasFatalFailure());
	OBSMissingFiles *dialog = waitForDialog();
	ASSERT_TRUE(dialog) << "three absent images open the dialog after the load";
	MissingFilesModel *model = dialog->model();
	ASSERT_EQ(model->rowCount(), 3);
	const int alpha = rowOf(*model, "Alpha");
	ASSERT_GE(alpha, 0);
	EXPECT_EQ(model->index(alpha, 1).data().toString(), "Alpha.png");
	EXPECT_EQ(model->index(alpha, 1).data(Qt::ToolTipRole).toString(), gone + "/Alpha.png");
	EXPECT_EQ(model->index(alpha, 3).data().toString(), lookup_text("MissingFiles.Missing"));

	const QString moved = vto::test::makeTempDir("moved");
	for (const char *name : {"Alpha", "Bravo", "Charlie"})
		touch(moved + "/" + name + ".png");
	ASSERT_TRUE(model->setData(model->index(alpha, 2), moved + "/Alpha.png", Qt::EditRole));
	EXPECT_EQ(alerts, std::vector<QString>{lookup_text("MissingFiles.AutoSearch")}) << "asked once";
	EXPECT_EQ(statuses(*model),
		  (Statuses{{"Alpha", Status::Found}, {"Bravo", Status::Found}, {"Charlie", Status::Found}}));
	EXPECT_EQ(model->resolvedCount(), 3);

	QPointer<OBSMissingFiles> guard(dialog);
	dialog->form().doneButton->click();
	vto::test::waitUntil([&] { return guard.isNull(); }, 5s);
	EXPECT_TRUE(guard.isNull()) << "the dialog is deleted once applied";
	for (const char *name : {"Alpha", "Bravo", "Charlie"})
		EXPECT_EQ(fileOf(name), (moved + "/" + name + ".png").toStdString()) << name;
}

TEST_F(MissingFilesTest, ClearedRowsSendAnEmptyPathAndCancelSendsNothing)
{
	const QString gone = vto::test::makeTempDir("gone");
	const QString elsewhere = vto::test::makeTempDir("elsewhere");
	touch(elsewhere + "/other.png");
	for (bool apply : {false, true}) {
		SCOPED_TRACE(apply ? "Apply" : "Cancel");
		loadImages(gone, {"Alpha", "Bravo", "Charlie"});
		ASSERT_FALSE(HasFatalFailure());
		OBSMissingFiles *dialog = waitForDialog();
		ASSERT_TRUE(dialog);
		MissingFilesModel *model = dialog->model();
		ASSERT_EQ(model->rowCount(), 3);
		model->setData(model->index(rowOf(*model, "Alpha"), 2), lookup_text("MissingFiles.Clear"),
			       Qt::EditRole);
		model->setData(model->index(rowOf(*model, "Bravo"), 2), elsewhere + "/other.png", Qt::EditRole);
		EXPECT_EQ(statuses(*model), (Statuses{{"Alpha", Status::Cleared},
						      {"Bravo", Status::Replaced},
						      {"Charlie", Status::Missing}}));
		EXPECT_EQ(model->resolvedCount(), 1) << "a cleared row is not counted as found";
		EXPECT_TRUE(alerts.empty()) << "a folder without the other files asks nothing";
		QPointer<OBSMissingFiles> guard(dialog);
		(apply ? dialog->form().doneButton : dialog->form().cancelButton)->click();
		vto::test::waitUntil([&] { return guard.isNull(); }, 5s);
		EXPECT_TRUE(guard.isNull());
		EXPECT_EQ(fileOf("Alpha"), apply ? "" : (gone + "/Alpha.png").toStdString());
		EXPECT_EQ(fileOf("Bravo"), (apply ? elsewhere + "/other.png" : gone + "/Bravo.png").toStdString());
		EXPECT_EQ(fileOf("Charlie"), (gone + "/Charlie.png").toStdString()) << "a missing row is left alone";
	}
}

TEST_F(MissingFilesTest, NoToTheSearchQuestionLeavesTheOtherRowsMissing)
{
	answer = int(QDialogButtonBox::No);
	const QString gone = vto::test::makeTempDir("gone");
	loadImages(gone, {"Alpha", "Bravo"});
	ASSERT_FALSE(HasFatalFailure());
	OBSMissingFiles *dialog = waitForDialog();
	ASSERT_TRUE(dialog);
	const QString moved = vto::test::makeTempDir("moved");
	touch(moved + "/Alpha.png");
	touch(moved + "/Bravo.png");
	MissingFilesModel *model = dialog->model();
	model->setData(model->index(rowOf(*model, "Alpha"), 2), moved + "/Alpha.png", Qt::EditRole);
	EXPECT_EQ(alerts.size(), 1u);
	EXPECT_EQ(statuses(*model), (Statuses{{"Alpha", Status::Found}, {"Bravo", Status::Missing}}));
	dialog->close();
}

TEST_F(MissingFilesTest, TheSearchButtonsFolderFillsEveryMatchingRowWithoutAsking)
{
	const QString gone = vto::test::makeTempDir("gone");
	loadImages(gone, {"Alpha", "Bravo", "Charlie"});
	ASSERT_FALSE(HasFatalFailure());
	OBSMissingFiles *dialog = waitForDialog();
	ASSERT_TRUE(dialog);
	const QString moved = vto::test::makeTempDir("moved");
	touch(moved + "/Alpha.png");
	touch(moved + "/Charlie.png");
	dialog->searchInFolder(moved);
	EXPECT_TRUE(alerts.empty());
	MissingFilesModel *model = dialog->model();
	EXPECT_EQ(statuses(*model),
		  (Statuses{{"Alpha", Status::Found}, {"Bravo", Status::Missing}, {"Charlie", Status::Found}}));
	EXPECT_EQ(model->index(rowOf(*model, "Charlie"), 2).data().toString(), moved + "/Charlie.png");
	EXPECT_EQ(model->resolvedCount(), 2);
	dialog->close();
}

TEST_F(MissingFilesTest, TheNewFileTextDecidesTheRowStatus)
{
	const QString other = vto::test::makeTempDir("other");
	struct Case {
		QString text;
		MissingFileStatus status;
	} cases[] = {
		{other + "/logo.png", MissingFileStatus::Found},
		{other + "/Logo.png", MissingFileStatus::Replaced},
		{other + "/banner.png", MissingFileStatus::Replaced},
		{lookup_text("MissingFiles.Clear"), MissingFileStatus::Cleared},
		{"", MissingFileStatus::Missing},
	};
	MissingFilesModel model;
	// Reported with backslashes, shown and compared with forward slashes.
	model.setData(QModelIndex(), QStringList{"C:\\show\\logo.png", "Logo"}, MissingFilesModel::PathsRole);
	ASSERT_EQ(model.rowCount(), 1);
	EXPECT_EQ(model.index(0, 1).data(Qt::ToolTipRole).toString(), "C:/show/logo.png");
	EXPECT_EQ(model.index(0, 1).data().toString(), "logo.png");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text.toStdString());
		EXPECT_TRUE(model.setData(model.index(0, 2), c.text, Qt::EditRole));
		EXPECT_EQ(model.rows()[0].status, c.status);
	}
	EXPECT_FALSE(model.setData(model.index(0, 3), "x", Qt::EditRole)) << "only the new-file column edits";
	EXPECT_FALSE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
	EXPECT_FALSE(model.index(1, 0).data().isValid()) << "past the last row";
}

TEST_F(MissingFilesTest, TheMenuActionWithNothingMissingSaysSo)
{
	loadImages(vto::test::makeTempDir("empty"), {});
	ASSERT_FALSE(HasFatalFailure());
	vto::test::drainEvents();
	EXPECT_FALSE(window().MissingFilesDialog()) << "no dialog for an empty set";
	EXPECT_TRUE(alerts.empty()) << "a load says nothing when nothing is missing";
	window().on_actionShowMissingFiles_triggered();
	EXPECT_EQ(alerts, std::vector<QString>{lookup_text("MissingFiles.NoMissing.Title")});
	vto::test::drainEvents();
	EXPECT_FALSE(window().MissingFilesDialog());
}

TEST_F(MissingFilesTest, TheMenuActionGathersWhatIsMissingNow)
{
	const QString folder = vto::test::makeTempDir("now");
	touch(folder + "/Alpha.png");
	loadImages(folder, {"Alpha"});
	ASSERT_FALSE(HasFatalFailure());
	vto::test::drainEvents();
	ASSERT_FALSE(window().MissingFilesDialog());
	ASSERT_TRUE(QFile::remove(folder + "/Alpha.png"));
	window().on_actionShowMissingFiles_triggered();
	OBSMissingFiles *dialog = waitForDialog();
	ASSERT_TRUE(dialog);
	EXPECT_EQ(dialog->model()->rowCount(), 1);
	EXPECT_TRUE(alerts.empty());
	dialog->close();
}

} // namespace
} // namespace obsui_test
