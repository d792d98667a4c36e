// The dialog that imports other programs' collections, in a started main
// window: what it lists, the names it gives, what it writes and what it
// says when a file cannot be taken over.

#include "collection-files/collection-files-fixture.hpp"

#include "importers/importers.hpp"
#include "scene-collection/VTOImporter.h"
#include "scene-collection/VTOImporterListView.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>

namespace startup_test {
namespace {

// Every collection made here has the same single source, "Imported", so the files differ in their
// name alone and the tests can tell them apart by nothing else.
QByteArray importerStudioCollection(const char *name)
{
	QJsonObject doc = QJsonDocument::fromJson(cfTestCollection(name, "Imported")).object();
	return QJsonDocument(doc).toJson();
}

class ImporterDialogTest : public CollectionFilesTest {
protected:
	QString studioFolder() const
	{
		return QString::fromStdString(importer_files::ConfigFolder("ruz-orirav/basic/scenes/"));
	}
	QString slFolder() const
	{
		return QString::fromStdString(importer_files::ConfigFolder("slobs-client/SceneCollections/"));
	}
	// An ASSERT here ends only this helper, not the test that called it, and it compiles only
	// because the helper returns void.
	void writeStudio(const char *file, const char *name)
	{
		ASSERT_TRUE(QDir().mkpath(studioFolder()));
		ASSERT_TRUE(vto::test::writeFile(studioFolder() + file, importerStudioCollection(name)));
	}

	// Opens the dialog as the command does and runs `act` on it once it
	// shows; a dialog still open after ten seconds is closed.
	void runImporter(const std::function<void(VTOImporter &)> &act)
	{
		// The command below blocks in the dialog's own event loop, so `act` cannot simply follow
		// it. A timer started beforehand keeps firing inside that loop and finds the dialog there.
		bool acted = false;
		QTimer poll;
		QElapsedTimer clock;
		clock.start();
		QObject::connect(&poll, &QTimer::timeout, [&] {
			auto *dialog = qobject_cast<VTOImporter *>(QApplication::activeModalWidget());
			if (dialog && !acted) {
				// Set before the call, because `act` may itself run the event loop, for instance
				// when OK raises something, and the next tick would then start it a second time.
				acted = true;
				act(*dialog);
			} else if (dialog && clock.elapsed() > 10000) {
				// Reached only when `act` has run and left the dialog open; without this the
				// command would never return and the test would hang.
				dialog->reject();
			}
		});
		poll.start(5);
		window()->on_actionImportFromOtherSceneCollection_triggered();
		EXPECT_TRUE(acted) << "the dialog showed";
	}

	static int rowOf(const VTOImporterListView &list, const QString &path)
	{
		// Rows are looked up by path because names may repeat: two of the files below are both
		// called "Show". A path that is not listed gives -1.
		const QList<ImportCandidate> all = list.candidates();
		for (int i = 0; i < all.size(); ++i) {
			if (all[i].path == path)
				return i;
		}
		return -1;
	}
	static void tick(VTOImporter &dialog, const QString &path, bool on = true)
	{
		const int row = rowOf(*dialog.form().listView, path);
		ASSERT_GE(row, 0) << path.toStdString();
		// Goes through the row's check box, not the model, so the signals that drive the OK button
		// and the counter are tested along with it.
		dialog.form().listView->itemAt(row)->checkBox()->setChecked(on);
	}
	static QPushButton *okButton(VTOImporter &dialog)
	{
		return dialog.form().buttonBox->button(QDialogButtonBox::Ok);
	}
};

TEST_F(ImporterDialogTest, TakenNamesAreNumberedAndTheNewCollectionsAreWrittenAndListed)
{
	startWith({{"A", cfTestCollection("A", "Red")}, {"Show", cfTestCollection("Show", "Green")}}, "A");
	ASSERT_FALSE(HasFatalFailure());
	writeStudio("first.json", "Show");
	writeStudio("second.json", "Show");
	writeStudio("lower.json", "show");
	ASSERT_TRUE(QDir().mkpath(slFolder()));
	ASSERT_TRUE(vto::test::writeFile(slFolder() + "night.json", R"({"nodeType":"RootNode"})"));
	// The Streamlabs file holds no name; the manifest supplies it, its id "night" matching the
	// file night.json. The manifest itself is no candidate, so the list has three studio files and
	// this one, four rows.
	ASSERT_TRUE(vto::test::writeFile(slFolder() + "manifest.json",
					 R"({"collections":[{"id":"night","name":"Night Show"}]})"));

	runImporter([&](VTOImporter &dialog) {
		VTOImporterListView &list = *dialog.form().listView;
		EXPECT_EQ(dialog.form().stackedWidget->currentWidget(), dialog.form().listPage);
		ASSERT_EQ(list.candidates().size(), 4);
		const ImportCandidate night = list.candidates()[rowOf(list, slFolder() + "night.json")];
		EXPECT_EQ(night.program, "Streamlabs");
		EXPECT_EQ(night.name, "Night Show");
		const ImportCandidate lower = list.candidates()[rowOf(list, studioFolder() + "lower.json")];
		EXPECT_EQ(lower.program, "RUZOrirav");
		EXPECT_EQ(lower.name, "show");
		EXPECT_EQ(list.itemAt(rowOf(list, studioFolder() + "lower.json"))->nameText(), "show");

		EXPECT_FALSE(okButton(dialog)->isEnabled()) << "nothing ticked";
		tick(dialog, studioFolder() + "first.json");
		EXPECT_TRUE(okButton(dialog)->isEnabled());
		EXPECT_FALSE(dialog.form().nameSelectLabel->isHidden());
		EXPECT_EQ(dialog.form().nameSelectLabel->text(), "1 selected");
		// Unticking the only row must take back both effects of ticking it, the label and the
		// enabled button.
		tick(dialog, studioFolder() + "first.json", false);
		EXPECT_TRUE(dialog.form().nameSelectLabel->isHidden());
		EXPECT_FALSE(okButton(dialog)->isEnabled());

		for (const char *file : {"first.json", "second.json", "lower.json"})
			tick(dialog, studioFolder() + file);
		EXPECT_EQ(dialog.form().nameSelectLabel->text(), "3 selected");
		okButton(dialog)->click();
	});
	EXPECT_TRUE(alerts.empty());
	// "Show" is already taken, so the two files of that name become "Show (2)" and "Show (3)".
	// "show" differs in case and keeps its name. "Night Show" was not ticked and must be missing.
	// The order is that of a case-sensitive sort, capitals first.
	const QStringList expected{"A", "Show", "Show (2)", "Show (3)", "show"};
	QStringList listed = listedNames();
	listed.sort();
	EXPECT_EQ(listed, expected);
	QStringList popup = popupNames();
	popup.sort();
	EXPECT_EQ(popup, expected);
	// Each file carries its final name.
	QStringList written;
	for (const QString &file : QDir(folder()).entryList({"*.json"}, QDir::Files))
		written.append(QString::fromStdString(cfTestReadJson(folder() + file).value("name", "")));
	written.sort();
	EXPECT_EQ(written, expected);
}

TEST_F(ImporterDialogTest, AVanishedAndAnUnreadableFileAreEachReportedOnce)
{
	startWithAB();
	ASSERT_FALSE(HasFatalFailure());
	// The file name doubles as the collection name, which is why "fine.json" is looked for among
	// the listed names at the end.
	for (const char *file : {"gone1.json", "gone2.json", "bad1.json", "bad2.json", "fine.json"})
		writeStudio(file, file);
	runImporter([&](VTOImporter &dialog) {
		for (const char *file : {"gone1.json", "gone2.json", "bad1.json", "bad2.json", "fine.json"})
			tick(dialog, studioFolder() + file);
		// The files are spoilt only after they have been listed and ticked, so the import meets
		// the damage, not the search. "not json" does not parse at all, while "[1, 2]" is valid
		// JSON but an array, not an object.
		QFile::remove(studioFolder() + "gone1.json");
		QFile::remove(studioFolder() + "gone2.json");
		vto::test::writeFile(studioFolder() + "bad1.json", "not json");
		vto::test::writeFile(studioFolder() + "bad2.json", "[1, 2]");
		okButton(dialog)->click();
	});
	std::vector<QString> messages;
	for (const auto &alert : alerts)
		messages.push_back(alert.message);
	// Four files fail but only two alerts appear: one for each kind of failure, the missing files
	// first.
	EXPECT_EQ(messages, (std::vector<QString>{"The file to import was not found.",
						  "The file could not be imported as a scene collection."}));
	EXPECT_TRUE(listedNames().contains("fine.json")) << "the readable file is still imported";
}

TEST_F(ImporterDialogTest, ACollectionFileThatCannotBeWrittenIsReported)
{
	startWithAB();
	ASSERT_FALSE(HasFatalFailure());
	writeStudio("show.json", "Show");
	const QStringList before = listedNames();
	const QString scenes = folder();
	const QString kept = vto::test::makeTempDir("kept-scenes");
	// The scenes folder is moved away and a plain file takes its place, so no file can be created
	// below that path. Unlike removed permissions, this also stops a test run as root.
	ASSERT_TRUE(QDir().rename(scenes, kept + "/scenes"));
	// A path ending in a slash can only name a folder, so the slash is cut off before the plain
	// file is written.
	ASSERT_TRUE(vto::test::writeFile(scenes.endsWith('/') ? scenes.chopped(1) : scenes, "a plain file"));
	runImporter([&](VTOImporter &dialog) {
		tick(dialog, studioFolder() + "show.json");
		okButton(dialog)->click();
	});
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].message, "The file could not be imported as a scene collection.");
	EXPECT_EQ(listedNames(), before) << "nothing unwritten is listed";
	// The plain file has to go first, or the folder could not be moved back to its old place.
	ASSERT_TRUE(QFile::remove(scenes.endsWith('/') ? scenes.chopped(1) : scenes));
	ASSERT_TRUE(QDir().rename(kept + "/scenes", scenes));
}

TEST_F(ImporterDialogTest, ShowingAgainSearchesAgainAndClearsTheTicks)
{
	startWithAB();
	ASSERT_FALSE(HasFatalFailure());
	{
		// No program has left a collection yet, so the dialog offers the empty page as soon as it
		// is built, before it is shown.
		VTOImporter empty(window());
		EXPECT_EQ(empty.form().stackedWidget->currentWidget(), empty.form().noDataPage);
		EXPECT_FALSE(okButton(empty)->isEnabled());
	}
	writeStudio("show.json", "Show");
	VTOImporter dialog(window());
	dialog.show();
	tick(dialog, studioFolder() + "show.json");
	ASSERT_EQ(dialog.form().listView->tickedCount(), 1);
	// Added while the dialog is open: the second row can turn up only if showing again repeats the
	// search. The tick set before is lost with the old rows.
	writeStudio("more.json", "More");
	dialog.hide();
	dialog.show();
	EXPECT_EQ(dialog.form().listView->candidates().size(), 2);
	EXPECT_EQ(dialog.form().listView->tickedCount(), 0);
	EXPECT_FALSE(okButton(dialog)->isEnabled());
	EXPECT_FALSE(dialog.form().listView->itemAt(0)->checkBox()->isChecked());
	dialog.hide();
}

TEST(ImporterListModel, TicksAndRolesFollowTheRowWidgets)
{
	vto::test::app();
	VTOImporterListView list;
	// The spy is attached before the list is filled, so a signal sent while the already ticked row
	// is being set up would be counted.
	QSignalSpy changed(&list, &VTOImporterListView::DataChanged);
	list.setCandidates({{"/a.json", "RUZOrirav", "A", true}, {"/b.json", "Streamlabs", "B", false}});
	EXPECT_EQ(changed.count(), 0) << "filling ticked rows says nothing";
	EXPECT_TRUE(list.itemAt(0)->checkBox()->isChecked());
	EXPECT_EQ(list.tickedCount(), 1);
	list.itemAt(1)->checkBox()->setChecked(true);
	list.itemAt(0)->checkBox()->setChecked(false);
	// One signal for each of the two clicks; the candidates then mirror the check boxes, with the
	// ticks swapped.
	EXPECT_EQ(changed.count(), 2);
	EXPECT_FALSE(list.candidates()[0].selected);
	EXPECT_TRUE(list.candidates()[1].selected);

	VTOImporterModel *model = list.importerModel();
	EXPECT_FALSE(model->data(model->index(0), Qt::DisplayRole).isValid());
	EXPECT_EQ(model->data(model->index(1), VTOImporterModel::CandidateProgramRole).toString(), "Streamlabs");
	// With two rows, index 5 is out of range and therefore invalid, and the write must be refused.
	EXPECT_FALSE(model->setData(model->index(5), true, VTOImporterModel::CandidateSelectedRole));
	// Any value is accepted and stored as QVariant turns it into a bool: the text "true" is true,
	// and a size, which has no such conversion, is false. The expected results alternate, so each
	// round has to change what the round before stored.
	const struct {
		QVariant value;
		bool stored;
	} cases[] = {{QVariant(true), true},
		     {QVariant(0), false},
		     {QVariant(QStringLiteral("true")), true},
		     {QVariant(QSize(1, 1)), false}};
	for (const auto &c : cases) {
		EXPECT_TRUE(model->setData(model->index(0), c.value, VTOImporterModel::CandidateSelectedRole));
		EXPECT_EQ(model->data(model->index(0), VTOImporterModel::CandidateSelectedRole).toBool(), c.stored)
			<< c.value.typeName();
	}
	list.setCandidates({});
	EXPECT_EQ(model->rowCount(), 0);
	EXPECT_EQ(list.tickedCount(), 0);
}

} // namespace
} // namespace startup_test
