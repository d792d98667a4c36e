// The remux window's queue: target names, the table's editing, drops, and
// batches of real files through libobs' remux job, read back with ffprobe.

#include "locale.hpp"
#include "qt-wrappers.hpp"
#include "window-remux.hpp"

#include <harness/ffprobe.h>
#include <harness/process.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QUrl>

#include <functional>

using namespace std::chrono_literals;

namespace {

// One second of small pictures with sound, in the container the name asks.
QString remux_test_clip(const QString &folder, const QString &name)
{
	// a.flv and a.FLV share the working name made-a.flv, so a clip must be renamed before the next
	// one is made.
	const QString made =
		folder + "/made-" + QFileInfo(name).completeBaseName() + "." + QFileInfo(name).suffix().toLower();
	// The picture source has no end of its own; -t 1 is what stops it.
	const auto result = vto::test::runProcess("ffmpeg",
						  {"-v",
						   "error",
						   "-y",
						   "-f",
						   "lavfi",
						   "-i",
						   "testsrc=size=96x64:rate=10",
						   "-f",
						   "lavfi",
						   "-i",
						   "sine=frequency=440:duration=1",
						   "-t",
						   "1",
						   "-c:v",
						   "libx264",
						   "-preset",
						   "ultrafast",
						   "-c:a",
						   "aac",
						   made},
						  60s);
	EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
	const QString path = folder + "/" + name;
	// QFile::rename does not overwrite, so asking twice for the same name in one folder fails
	// here.
	EXPECT_TRUE(QFile::rename(made, path)) << path.toStdString();
	return path;
}

// Hidden entries included: a partial file or its folder left behind shows.
QStringList remux_files_in(const QString &folder)
{
	return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A failed ASSERT leaves only this helper, and the calling test goes on. The asserts stand before
// the dereferences they protect.
void expect_remuxed_mp4(const QString &path)
{
	const auto probe = vto::test::ffprobe(path);
	ASSERT_TRUE(probe) << path.toStdString();
	// ffprobe names the whole container family in one comma-separated list, so this looks for a
	// part of it. It also lets a .MOV target pass.
	EXPECT_TRUE(probe->format.contains("mp4")) << probe->format.toStdString();
	ASSERT_NE(probe->firstOf("video"), nullptr);
	// Remuxing copies packets without encoding, so the clip's H.264 video has to arrive as H.264.
	EXPECT_EQ(probe->firstOf("video")->codec, "h264");
	EXPECT_NE(probe->firstOf("audio"), nullptr);
	// Accepts 0.7 to 1.3 seconds, since audio and video frames do not end exactly on the second.
	EXPECT_NEAR(probe->duration, 1.0, 0.3);
}

// Gives a test its own folder and stands in for the user at alerts: requests are recorded in order
// and answered at once, so no dialog waits for a click.
class RemuxQueueTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		folder = vto::test::makeTempDir("recordings");
		// The request is stored before the answer is chosen, so a cancelled question is on record
		// as well. The handler captures the fixture, which is why TearDown has to clear it.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.append(request);
			return answer ? answer(request) : int(QDialogButtonBox::Ok);
		});
	}
	void TearDown() override { vto::alerts::clearHandler(); }

	// Makes a file that exists but holds no media. That is enough for an entry to become Ready,
	// since the queue looks at the path at that point; remuxing such a file ends in Error.
	QString touch(const QString &name)
	{
		const QString path = folder + "/" + name;
		EXPECT_TRUE(vto::test::writeFile(path, "media"));
		return path;
	}

	// The rows of a model: (state, source, target), insertion row included.
	static void addSources(RemuxQueueModel &model, const QStringList &paths)
	{
		// The last row is the insertion row as long as no batch runs. During a batch that row is
		// gone, and the same call would address the last entry instead.
		model.setData(model.index(model.rowCount() - 1, RemuxQueueModel::SourceColumn), paths,
			      RemuxQueueModel::NewPathListRole);
	}
	static RemuxEntryState stateOf(const RemuxQueueModel &model, int row)
	{
		// Read through the model's role and not through entries(), because the insertion row has a
		// state but is no entry.
		return model.index(row, 0).data(RemuxQueueModel::StateRole).value<RemuxEntryState>();
	}

	bool waitForAlert(const char *key, std::chrono::milliseconds bound = 30s)
	{
		// Looks through the alerts recorded since the test began, so one that came before the call
		// counts too. The whole message has to match; an alert with a path appended to its text is
		// not found this way.
		return vto::test::waitUntil(
			[&] {
				for (const auto &alert : alerts)
					if (alert.message == lookup_text(key))
						return true;
				return false;
			},
			bound);
	}
	QStringList alertMessages() const
	{
		QStringList messages;
		for (const auto &alert : alerts)
			messages.append(alert.message);
		return messages;
	}

	QString folder;
	// Not emptied between the steps of a test, so the sizes and lists compared further down count
	// from its start.
	QList<vto::alerts::AlertRequest> alerts;
	// While empty, alerts are answered with Ok; a test assigns nullptr to return to that.
	std::function<int(const vto::alerts::AlertRequest &)> answer;
};

// Sources already ending in mp4 or mov, in any case, get ".remuxed" before the suffix and keep its
// spelling, as f.MOV becomes f.remuxed.MOV. The others get .mp4, even i.txt. Only the last suffix
// is replaced, so g.x.flv becomes g.x.mp4.
TEST_F(RemuxQueueTest, TargetsFollowTheSourceSuffix)
{
	const struct {
		const char *source;
		const char *target;
	} cases[] = {
		{"a.flv", "a.mp4"},     {"b.mkv", "b.mp4"},         {"c.ts", "c.mp4"},
		{"d.m3u8", "d.mp4"},    {"e.mp4", "e.remuxed.mp4"}, {"f.MOV", "f.remuxed.MOV"},
		{"g.x.flv", "g.x.mp4"}, {"h.Mp4", "h.remuxed.Mp4"}, {"i.txt", "i.mp4"},
	};
	RemuxQueueModel model;
	for (const auto &c : cases)
		addSources(model, {touch(c.source)});
	ASSERT_EQ(model.rowCount(), int(std::size(cases)) + 1) << "and the insertion row";
	for (int row = 0; row < int(std::size(cases)); ++row) {
		SCOPED_TRACE(cases[row].source);
		EXPECT_EQ(stateOf(model, row), RemuxEntryState::Ready);
		// Column 0 shows the state, 1 the source and 2 the target.
		EXPECT_EQ(model.index(row, 2).data().toString(), folder + "/" + cases[row].target);
	}
	EXPECT_EQ(stateOf(model, model.rowCount() - 1), RemuxEntryState::Empty);
}

TEST_F(RemuxQueueTest, AMissingSourceIsInvalidAndKeepsItsTarget)
{
	RemuxQueueModel model;
	const QString missing = folder + "/gone.flv";
	addSources(model, {missing});
	EXPECT_EQ(stateOf(model, 0), RemuxEntryState::InvalidPath);
	// The target is empty because none is computed while the source does not exist.
	EXPECT_EQ(model.index(0, 2).data().toString(), QString());
	EXPECT_EQ(model.index(0, 0).data(Qt::DecorationRole).isNull(), false) << "it shows its icon";

	// The file appears and the source is typed again: validated anew.
	touch("gone.flv");
	EXPECT_TRUE(model.setData(model.index(0, 1), missing));
	EXPECT_EQ(stateOf(model, 0), RemuxEntryState::Ready);
	EXPECT_EQ(model.index(0, 2).data().toString(), folder + "/gone.mp4");
	EXPECT_TRUE(model.index(0, 0).data(Qt::DecorationRole).isNull()) << "Ready shows no icon";
}

// Walks the entries through a batch by hand, without a worker: startBatch makes Ready entries
// Pending, takeNextPending moves the first of them to InProgress and hands out its paths,
// finishRunning settles it as Complete or Error, and endBatch resets what is left.
TEST_F(RemuxQueueTest, EachStateShowsItsOwnIconOrNone)
{
	RemuxQueueModel model;
	// Rows 0 and 1 will end Complete and Error, row 2 is never taken, and row 3 is invalid from
	// the start because its file does not exist.
	addSources(model, {touch("a.flv"), touch("b.flv"), touch("c.flv"), folder + "/gone.flv"});
	const auto icon = [&](int row) {
		// Converted to an image because QImage compares by its pixels. A cell without an icon
		// gives a null image.
		return model.index(row, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(40, 40).toImage();
	};
	EXPECT_TRUE(icon(0).isNull()) << "Ready";
	model.startBatch();
	EXPECT_EQ(model.rowCount(), 4) << "no insertion row while processing";
	EXPECT_TRUE(icon(0).isNull()) << "Pending";
	QString source, target;
	ASSERT_TRUE(model.takeNextPending(source, target));
	EXPECT_EQ(source, folder + "/a.flv");
	// Fetched now, since the same row shows another icon once finishRunning has been called.
	const QImage inProgress = icon(0);
	model.finishRunning(true);
	ASSERT_TRUE(model.takeNextPending(source, target));
	EXPECT_EQ(source, folder + "/b.flv");
	model.finishRunning(false);
	model.endBatch();
	EXPECT_EQ(model.entries()[2].state, RemuxEntryState::Ready) << "a Pending entry goes back to Ready";
	EXPECT_EQ(model.rowCount(), 5);

	// In order: InProgress, Complete, Error and InvalidPath. The inner loop stops below i, so the
	// four images are compared as six pairs and none with itself.
	const QList<QImage> shown{inProgress, icon(0), icon(1), icon(3)};
	for (int i = 0; i < shown.size(); ++i) {
		EXPECT_FALSE(shown[i].isNull()) << i;
		for (int j = 0; j < i; ++j)
			EXPECT_NE(shown[i], shown[j]) << i << " and " << j;
	}
	EXPECT_TRUE(model.hasCompletedEntries());
	EXPECT_TRUE(model.hasFailedEntries());
	model.removeCompleted();
	// Of four entries the Complete one goes; the Error, Ready and InvalidPath ones stay.
	EXPECT_EQ(model.entries().size(), 3);
	EXPECT_FALSE(model.hasCompletedEntries());
}

TEST_F(RemuxQueueTest, PathListsInsertValidatedRowsAndAnEmptyListRemoves)
{
	RemuxQueueModel model;
	const QString a = touch("a.flv"), b = touch("b.flv"), c = touch("c.flv"), d = touch("d.mkv");
	addSources(model, {a, b, c});
	ASSERT_EQ(model.rowCount(), 4);

	// A list on an entry: its first path replaces that row, the others go above it.
	const QString e = touch("e.ts");
	EXPECT_TRUE(model.setData(model.index(1, 1), QStringList{d, e, folder + "/none.flv"},
				  RemuxQueueModel::NewPathListRole));
	QStringList sources;
	QList<RemuxEntryState> states;
	for (const auto &entry : model.entries()) {
		sources.append(entry.sourcePath);
		states.append(entry.state);
	}
	// Row 1 was b. The first path, d, takes its place, and e and none.flv go in above it in the
	// order given, so b is gone and c moves from row 2 to row 4.
	EXPECT_EQ(sources, (QStringList{a, e, folder + "/none.flv", d, c}));
	EXPECT_EQ(states,
		  (QList<RemuxEntryState>{RemuxEntryState::Ready, RemuxEntryState::Ready, RemuxEntryState::InvalidPath,
					  RemuxEntryState::Ready, RemuxEntryState::Ready}));

	// Cleared (an empty list) and emptied text both remove the row.
	EXPECT_FALSE(model.setData(model.index(0, 1), QStringList{}, RemuxQueueModel::NewPathListRole));
	// The call before returned false and yet removed a, so row 0 is now e, and this removes e as
	// well. Five entries become three: none.flv, d.mkv and c.flv. The return value does not tell
	// whether a row was removed.
	EXPECT_TRUE(model.setData(model.index(0, 1), QString()));
	EXPECT_EQ(model.entries().size(), 3);
	EXPECT_EQ(model.entries().first().sourcePath, folder + "/none.flv");

	// The insertion row takes typed text, ignores empty text, and has no target cell.
	EXPECT_FALSE(model.setData(model.index(3, 1), QString()));
	// With three entries left, row 3 is the insertion row.
	EXPECT_FALSE(model.flags(model.index(3, 2)).testFlag(Qt::ItemIsEditable));
	EXPECT_TRUE(model.flags(model.index(3, 1)).testFlag(Qt::ItemIsEditable));
	EXPECT_TRUE(model.flags(model.index(0, 2)).testFlag(Qt::ItemIsEditable));
	EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
}

// A remux onto its own source would destroy the recording.
TEST_F(RemuxQueueTest, ATargetThatIsItsOwnSourceIsRefused)
{
	RemuxQueueModel model;
	// Created before the first edit so that no signal is missed; one is expected for each refused
	// target.
	QSignalSpy refused(&model, &RemuxQueueModel::targetRefused);
	const QString source = touch("take.flv");
	addSources(model, {source});
	const QString computed = model.index(0, 2).data().toString();
	// QFile::link makes a symbolic link on Unix, so this name differs from the source's but leads
	// to the same file.
	ASSERT_TRUE(QFile::link(source, folder + "/link.flv"));

	// The same text, the same path written with a "./" in it, and the link: comparing the strings
	// alone would catch only the first.
	for (const QString &target : {source, folder + "/./take.flv", folder + "/link.flv"}) {
		SCOPED_TRACE(target.toStdString());
		EXPECT_FALSE(model.setData(model.index(0, 2), target));
		EXPECT_EQ(model.index(0, 2).data().toString(), computed) << "the earlier target stays";
	}
	EXPECT_EQ(refused.count(), 3);

	const QString other = folder + "/other.mp4";
	EXPECT_TRUE(model.setData(model.index(0, 2), other));
	EXPECT_EQ(model.index(0, 2).data().toString(), other);
	// Still three, so an accepted target sends no refusal.
	EXPECT_EQ(refused.count(), 3);
}

TEST_F(RemuxQueueTest, ProgressIsClampedAndSentOnlyForATenthOfAPercent)
{
	RemuxWorker worker;
	QSignalSpy sent(&worker, &RemuxWorker::updateProgress);
	// Calls the worker directly on this thread. Resetting before each list keeps the last value
	// sent in one case from suppressing the first value of the next.
	const auto reported = [&](std::initializer_list<float> percents) {
		sent.clear();
		worker.resetProgress();
		for (float percent : percents)
			worker.reportProgress(percent);
		QList<float> values;
		for (const auto &args : sent)
			values.append(args.at(0).toFloat());
		return values;
	};
	// 10.05 is only 0.05 away from the 10.00 already sent and is held back; 10.2 is 0.2 away and
	// goes out. The values pass through unchanged, so exact float comparison works.
	EXPECT_EQ(reported({10.00f, 10.05f, 10.2f}), (QList<float>{10.00f, 10.2f}));
	EXPECT_EQ(reported({120.0f}), (QList<float>{100.0f}));
	// -5 is clamped to 0 and sent, as it is far from 50. Then 0.05 lies within a tenth of that 0
	// and is dropped.
	EXPECT_EQ(reported({50.0f, -5.0f, 0.05f}), (QList<float>{50.0f, 0.0f})) << "below zero counts as 0";
	// 140 is clamped to 100, which equals the value already sent, so nothing follows.
	EXPECT_EQ(reported({100.0f, 140.0f}), (QList<float>{100.0f}));
}

TEST_F(RemuxQueueTest, ANewWindowOffersOneEmptyRowAndEnablesItsButtonsWithEntries)
{
	OBSRemux remux(folder.toUtf8().constData());
	EXPECT_EQ(remux.model()->rowCount(), 1);
	EXPECT_FALSE(remux.button("Ok")->isEnabled());
	EXPECT_FALSE(remux.button("RestoreDefaults")->isEnabled());
	EXPECT_FALSE(remux.button("Reset")->isEnabled());
	EXPECT_EQ(remux.button("Ok")->text(), lookup_text("Remux.Remux"));
	EXPECT_EQ(remux.windowTitle(), lookup_text("RemuxRecordings"));
	// Not a blank bar: the insertion row says what it takes, and only as text.
	const QModelIndex insertion = remux.model()->index(0, RemuxQueueModel::SourceColumn);
	EXPECT_EQ(insertion.data(Qt::DisplayRole).toString(), lookup_text("Remux.AddRow"));
	// The edit value has to stay empty, or an editor would open with the hint as its text and
	// could hand it back as a path.
	EXPECT_TRUE(insertion.data(Qt::EditRole).toString().isEmpty());

	// Typed into the insertion row's editor, as a user does.
	remux.show();
	QTableView *table = remux.form().tableView;
	const QString source = touch("typed.flv");
	ASSERT_TRUE(vto::test::waitUntil([&] { return table->findChild<QLineEdit *>("text") != nullptr; }, 5s))
		<< "the source editor of the insertion row opens by itself";
	auto *text = table->findChild<QLineEdit *>("text");
	EXPECT_TRUE(text->text().isEmpty());
	EXPECT_EQ(text->placeholderText(), lookup_text("Remux.AddRow"));
	// Setting text from code does not emit editingFinished, so the test emits it to commit the
	// cell.
	text->setText(source);
	emit text->editingFinished();
	ASSERT_EQ(remux.model()->entries().size(), 1);
	EXPECT_EQ(remux.model()->entries().first().targetPath, folder + "/typed.mp4");
	EXPECT_TRUE(remux.button("Ok")->isEnabled());
	EXPECT_TRUE(remux.button("RestoreDefaults")->isEnabled());
	EXPECT_FALSE(remux.button("Reset")->isEnabled()) << "nothing Complete yet";

	// This button empties the whole queue, whereas Reset takes out the Complete entries and is
	// disabled without any.
	remux.button("RestoreDefaults")->click();
	EXPECT_EQ(remux.model()->rowCount(), 1);
	EXPECT_FALSE(remux.button("Ok")->isEnabled());
}

// The cell editors as a user meets them: browse, clear, and the target cell.
TEST_F(RemuxQueueTest, EditorsBrowseClearAndRefuseATargetThatIsTheSource)
{
	OBSRemux remux(folder.toUtf8().constData());
	remux.show();
	QTableView *table = remux.form().tableView;
	RemuxQueueModel *model = remux.model();
	// The editor the view opens as the cell becomes current.
	const auto editorAt = [&](int row, int column) -> QWidget * {
		// Making a cell current opens its editor. The view can hold several at once, so the right
		// one is found by being visible and overlapping the cell's rectangle.
		table->setCurrentIndex(model->index(row, column));
		const QRect cell = table->visualRect(model->index(row, column));
		for (QWidget *editor : table->viewport()->findChildren<QWidget *>("container")) {
			if (editor->isVisible() && editor->geometry().intersects(cell))
				return editor;
		}
		return nullptr;
	};
	const QStringList picked{touch("one.flv"), touch("two.mkv"), touch("three.mov")};
	QString startPath;
	// Stands in for the file dialog: it notes the folder the dialog would open in and returns
	// three files. It refers to locals of this test, so it is taken away right after the click.
	set_file_dialog_answer_for_tests([&](const char *, const QString &, const QString &path, const QString &) {
		startPath = path;
		return picked;
	});
	QWidget *editor = editorAt(0, 1);
	ASSERT_NE(editor, nullptr);
	EXPECT_EQ(editor->findChild<QPushButton *>("clearButton"), nullptr) << "nothing to clear on the insertion row";
	editor->findChild<QToolButton *>("browseButton")->click();
	set_file_dialog_answer_for_tests(nullptr);
	EXPECT_EQ(startPath, folder) << "an empty cell browses from the recording folder";
	ASSERT_EQ(model->entries().size(), 3);
	// A list given to the insertion row keeps its order, unlike a list given to an entry, where
	// the first path ends up below the others.
	for (int row = 0; row < 3; ++row) {
		EXPECT_EQ(model->entries()[row].sourcePath, picked[row]);
		EXPECT_EQ(model->entries()[row].state, RemuxEntryState::Ready);
	}

	// The clear button of an entry removes it.
	editor = editorAt(1, 1);
	ASSERT_NE(editor, nullptr);
	auto *clear = editor->findChild<QPushButton *>("clearButton");
	ASSERT_NE(clear, nullptr);
	clear->click();
	// Row 1 was two.mkv; with it gone, three.mov moves up from row 2.
	ASSERT_EQ(model->entries().size(), 2);
	EXPECT_EQ(model->entries()[1].sourcePath, picked[2]);

	// A target typed as the source itself is refused with its message.
	editor = editorAt(0, 2);
	ASSERT_NE(editor, nullptr);
	auto *text = editor->findChild<QLineEdit *>("text");
	text->setText(picked[0]);
	emit text->editingFinished();
	// The refused text changes nothing: the target computed from one.flv stays.
	EXPECT_EQ(model->entries()[0].targetPath, folder + "/one.mp4");
	// Comparing the whole list also shows that the steps before raised no alert.
	EXPECT_EQ(alertMessages(), QStringList{lookup_text("Remux.SameFile") + "\n\n" + picked[0]});

	// No target editor for a source that is not there.
	model->setData(model->index(0, 1), folder + "/gone.flv");
	ASSERT_EQ(model->entries()[0].state, RemuxEntryState::InvalidPath);
	// The delegate is asked directly, so the null result is its own answer and not the view
	// declining to open an editor.
	QAbstractItemDelegate *targets = table->itemDelegateForColumn(2);
	QStyleOptionViewItem option;
	EXPECT_EQ(targets->createEditor(table->viewport(), option, model->index(0, 2)), nullptr);
	EXPECT_NE(table->itemDelegateForColumn(1)->createEditor(table->viewport(), option, model->index(0, 1)), nullptr)
		<< "its source can still be mended";
}

TEST_F(RemuxQueueTest, DropsAddFolderMatchesAndAnyFileItself)
{
	OBSRemux remux(folder.toUtf8().constData());
	const QString dropped = folder + "/dropped";
	for (const char *name : {"one.flv", "deep/two.MKV", "deep/deeper/three.mov", "notes.txt", "four.m3u8"})
		ASSERT_TRUE(vto::test::writeFile(dropped + "/" + name, "media"));
	const QString loose = touch("loose.txt");
	ASSERT_TRUE(QDir().mkpath(folder + "/empty"));

	// Sends the enter event and then the drop, in the order a real drag produces them, and returns
	// whether the window accepted the enter.
	const auto drop = [&remux](const QList<QUrl> &urls) {
		QMimeData mime;
		mime.setUrls(urls);
		QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
		QCoreApplication::sendEvent(&remux, &enter);
		QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
		QCoreApplication::sendEvent(&remux, &event);
		return enter.isAccepted();
	};
	EXPECT_TRUE(drop({QUrl::fromLocalFile(dropped), QUrl::fromLocalFile(loose)}));
	QStringList sources;
	for (const auto &entry : remux.model()->entries())
		sources.append(QDir(folder).relativeFilePath(entry.sourcePath));
	// The loose file was dropped after the folder and so comes last. It is taken off and the rest
	// sorted, so the test does not depend on the order in which the folder is scanned.
	sources.removeLast();
	sources.sort();
	// Subfolders are searched and suffixes match in any case, as two.MKV shows. notes.txt is
	// passed over because inside a folder the type counts.
	EXPECT_EQ(sources, (QStringList{"dropped/deep/deeper/three.mov", "dropped/deep/two.MKV", "dropped/four.m3u8",
					"dropped/one.flv"}));
	EXPECT_EQ(remux.model()->entries().last().sourcePath, loose) << "a dropped file goes in, whatever its type";
	EXPECT_EQ(remux.model()->entries().last().state, RemuxEntryState::Ready);
	EXPECT_TRUE(alerts.isEmpty());

	drop({QUrl::fromLocalFile(folder + "/empty")});
	EXPECT_EQ(alertMessages(), QStringList{lookup_text("Remux.NoFilesAdded")});
	// Four matches from the folder and the loose file; the empty folder added nothing.
	EXPECT_EQ(remux.model()->entries().size(), 5);
}

// a.flv -> a.mp4, b.mp4 -> b.remuxed.mp4, c.MOV -> c.remuxed.MOV; a missing
// source is passed over and stays as it was.
TEST_F(RemuxQueueTest, ABatchRemuxesEveryReadyEntryAndSkipsInvalidOnes)
{
	const QString flv = remux_test_clip(folder, "a.flv");
	const QString mp4 = remux_test_clip(folder, "b.mp4");
	const QString mov = remux_test_clip(folder, "c.MOV");
	const QString missing = folder + "/missing.flv";
	OBSRemux remux(folder.toUtf8().constData());
	RemuxQueueModel *model = remux.model();
	addSources(*model, {flv, missing, mp4, mov});
	ASSERT_EQ(model->entries().size(), 4);
	ASSERT_EQ(model->entries()[1].state, RemuxEntryState::InvalidPath);

	// This signal carries a job's source and target, so its recorded arguments show which entries
	// were handed over and in what order.
	QSignalSpy jobs(&remux, &OBSRemux::remux);
	remux.button("Ok")->click();
	EXPECT_EQ(model->rowCount(), 4) << "no insertion row while the batch runs";
	EXPECT_EQ(remux.button("Ok")->text(), lookup_text("Remux.Stop"));
	EXPECT_FALSE(remux.acceptDrops());
	// An entry that was invalid before the batch does not turn the result into
	// Remux.FinishedError.
	ASSERT_TRUE(waitForAlert("Remux.Finished"));

	QList<RemuxEntryState> states;
	for (const auto &entry : model->entries())
		states.append(entry.state);
	EXPECT_EQ(states, (QList<RemuxEntryState>{RemuxEntryState::Complete, RemuxEntryState::InvalidPath,
						  RemuxEntryState::Complete, RemuxEntryState::Complete}));
	// An assert, because the next check indexes three recorded signals.
	ASSERT_EQ(jobs.count(), 3);
	EXPECT_EQ((QStringList{jobs[0][0].toString(), jobs[1][0].toString(), jobs[2][0].toString()}),
		  (QStringList{flv, mp4, mov}))
		<< "in queue order, the invalid entry never handed over";
	expect_remuxed_mp4(folder + "/a.mp4");
	expect_remuxed_mp4(folder + "/b.remuxed.mp4");
	expect_remuxed_mp4(folder + "/c.remuxed.MOV");
	EXPECT_EQ(remux_files_in(folder),
		  (QStringList{"a.flv", "a.mp4", "b.mp4", "b.remuxed.mp4", "c.MOV", "c.remuxed.MOV"}))
		<< "no partial file left, nothing for the missing source";

	EXPECT_EQ(model->rowCount(), 5) << "the insertion row is back";
	EXPECT_EQ(remux.button("Ok")->text(), lookup_text("Remux.Remux"));
	EXPECT_TRUE(remux.button("Reset")->isEnabled());
	EXPECT_TRUE(remux.acceptDrops());
	// Reset removes the three Complete entries and leaves the missing one, after which it has
	// nothing to remove and is disabled again.
	remux.button("Reset")->click();
	ASSERT_EQ(model->entries().size(), 1);
	EXPECT_EQ(model->entries().first().sourcePath, missing);
	EXPECT_FALSE(remux.button("Reset")->isEnabled());
}

TEST_F(RemuxQueueTest, AnExistingTargetIsReplacedOnlyWhenConfirmed)
{
	const QString flv = remux_test_clip(folder, "take.flv");
	const QString target = folder + "/take.mp4";
	ASSERT_TRUE(vto::test::writeFile(target, "an earlier take"));
	OBSRemux remux(folder.toUtf8().constData());
	addSources(*remux.model(), {flv});

	answer = [](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Cancel); };
	remux.button("Ok")->click();
	// The question is raised within click() itself, so no wait is needed before looking at it.
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_EQ(alerts[0].kind, "warning");
	EXPECT_EQ(alerts[0].message, lookup_text("Remux.FileExists") + "\n\n" + QFileInfo(target).canonicalFilePath());
	EXPECT_EQ(alerts[0].buttons, int(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
	// Cancel calls off the batch before it starts: the entry is still Ready and the older file
	// keeps its bytes.
	EXPECT_FALSE(remux.model()->isProcessing());
	EXPECT_EQ(remux.model()->entries().first().state, RemuxEntryState::Ready);
	EXPECT_EQ(vto::test::readFile(target), QByteArray("an earlier take"));

	// From here the overwrite question gets Ok, so the same click now runs the job and replaces
	// the file.
	answer = nullptr;
	remux.button("Ok")->click();
	ASSERT_TRUE(waitForAlert("Remux.Finished"));
	EXPECT_EQ(remux.model()->entries().first().state, RemuxEntryState::Complete);
	expect_remuxed_mp4(target);
}

// The symbolic link makes the computed target the source itself.
TEST_F(RemuxQueueTest, ABatchWithATargetThatIsItsSourceDoesNotStart)
{
	const QString mp4 = remux_test_clip(folder, "replay.mp4");
	// Kept to prove afterwards that the source was not written to through the link.
	const QByteArray recorded = vto::test::readFile(mp4);
	ASSERT_TRUE(QFile::link(mp4, folder + "/replay.remuxed.mp4"));
	OBSRemux remux(folder.toUtf8().constData());
	addSources(*remux.model(), {mp4});
	ASSERT_EQ(remux.model()->entries().first().state, RemuxEntryState::Ready);

	remux.button("Ok")->click();
	ASSERT_EQ(alerts.size(), 1);
	// The target exists as well as being the source, so the refusal must come in place of the
	// overwrite question, which Ok would have confirmed.
	EXPECT_EQ(alerts[0].message, lookup_text("Remux.SameFile") + "\n\n" + mp4);
	EXPECT_FALSE(remux.model()->isProcessing());
	EXPECT_FALSE(remux.isWorking());
	EXPECT_EQ(vto::test::readFile(mp4), recorded);
}

// a.flv, a.mkv and a.FLV would all become a.mp4: each later entry takes the
// next free name, beside the files already in the folder, and every result
// stays.
TEST_F(RemuxQueueTest, SourcesOfOneNameRemuxIntoTargetsOfTheirOwn)
{
	const QString flv = remux_test_clip(folder, "a.flv");
	const QString mkv = remux_test_clip(folder, "a.mkv");
	const QString upper = remux_test_clip(folder, "a.FLV");
	// Written before the sources are added, so that number 3 is already taken when the names are
	// chosen.
	ASSERT_TRUE(vto::test::writeFile(folder + "/a (3).mp4", "the user's own"));
	OBSRemux remux(folder.toUtf8().constData());
	RemuxQueueModel *model = remux.model();
	addSources(*model, {flv, mkv, upper});
	QStringList targets;
	for (const auto &entry : model->entries())
		targets.append(entry.targetPath);
	// a.flv gets the plain name and a.mkv gets (2). For a.FLV the first two belong to other
	// entries and (3) is on disk, so it gets (4).
	EXPECT_EQ(targets, (QStringList{folder + "/a.mp4", folder + "/a (2).mp4", folder + "/a (4).mp4"}));

	remux.button("Ok")->click();
	ASSERT_TRUE(waitForAlert("Remux.Finished"));
	// The chosen names were all free, so the overwrite question never came up.
	EXPECT_EQ(alertMessages(), QStringList{lookup_text("Remux.Finished")}) << "nothing was asked";
	for (const auto &entry : model->entries())
		EXPECT_EQ(entry.state, RemuxEntryState::Complete) << entry.sourcePath.toStdString();
	for (const QString &target : targets) {
		SCOPED_TRACE(target.toStdString());
		expect_remuxed_mp4(target);
	}
	EXPECT_EQ(vto::test::readFile(folder + "/a (3).mp4"), QByteArray("the user's own"));
}

// A target typed to meet another entry's is refused before anything runs.
TEST_F(RemuxQueueTest, ABatchWhoseTargetsMeetDoesNotStart)
{
	const QString first = touch("one.flv");
	const QString second = touch("two.flv");
	OBSRemux remux(folder.toUtf8().constData());
	RemuxQueueModel *model = remux.model();
	addSources(*model, {first, second});
	// The edit itself is accepted; the clash is found when the batch is started. The "./" makes
	// the two targets differ as text though they mean one file.
	ASSERT_TRUE(model->setData(model->index(1, RemuxQueueModel::TargetColumn), folder + "/./one.mp4"));

	QSignalSpy jobs(&remux, &OBSRemux::remux);
	remux.button("Ok")->click();
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_EQ(alerts[0].kind, "warning");
	// The message gives the path without the "./".
	EXPECT_EQ(alerts[0].message, lookup_text("Remux.SameTarget") + "\n\n" + folder + "/one.mp4");
	EXPECT_FALSE(model->isProcessing());
	EXPECT_EQ(jobs.count(), 0);
	for (const auto &entry : model->entries())
		EXPECT_EQ(entry.state, RemuxEntryState::Ready);
}

TEST_F(RemuxQueueTest, AConfirmedStopEndsTheEntryAsErrorAndTheNextOneRuns)
{
	const QString first = remux_test_clip(folder, "first.flv");
	const QString second = remux_test_clip(folder, "second.flv");
	OBSRemux remux(folder.toUtf8().constData());
	RemuxQueueModel *model = remux.model();
	addSources(*model, {first, second});
	RemuxWorker *worker = remux.remuxWorker();

	// Held as the stop question holds it: the job waits at its first progress.
	worker->updateMutex.lock();
	// The lock is already held here, so the job cannot get past its first progress report. Without
	// that, so short a clip could be finished before the stop is asked for.
	remux.button("Ok")->click();
	ASSERT_TRUE(remux.isWorking());
	ASSERT_EQ(model->entries()[0].state, RemuxEntryState::InProgress);
	// Its partial folder is there: the job has begun and now waits.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return !QDir(folder).entryList({".first.remuxing-*"}, QDir::Dirs | QDir::Hidden).isEmpty(); },
		10s));

	answer = [](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Cancel); };
	// close() returns false when the window refuses its close event, which is what Cancel has to
	// bring about here.
	EXPECT_FALSE(remux.close()) << "Cancel keeps the window and the job";
	EXPECT_TRUE(remux.isWorking());
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_EQ(alerts[0].kind, "critical");
	EXPECT_EQ(alerts[0].message, lookup_text("Remux.ExitUnfinished"));
	EXPECT_EQ(alerts[0].defaultButton, int(QDialogButtonBox::Cancel));

	answer = nullptr;
	// The button means Stop now, and Ok confirms it while the job still waits. Unlocking first
	// would let the job run on and perhaps complete before the stop is set.
	remux.button("Ok")->click();
	worker->updateMutex.unlock();
	// One stopped entry is enough for the error message, although the second one completed.
	ASSERT_TRUE(waitForAlert("Remux.FinishedError"));
	EXPECT_EQ(model->entries()[0].state, RemuxEntryState::Error);
	EXPECT_EQ(model->entries()[1].state, RemuxEntryState::Complete);
	expect_remuxed_mp4(folder + "/second.mp4");
	EXPECT_EQ(remux_files_in(folder), (QStringList{"first.flv", "second.flv", "second.mp4"}))
		<< "the stopped entry leaves no target and no partial file";
	EXPECT_TRUE(remux.button("Reset")->isEnabled());
}

TEST_F(RemuxQueueTest, ABrokenSourceEndsAsErrorWithoutATarget)
{
	// The file exists, so the entry starts as Ready and is handed to the job; its content is what
	// fails there.
	const QString broken = touch("broken.flv");
	const QString good = remux_test_clip(folder, "good.flv");
	OBSRemux remux(folder.toUtf8().constData());
	addSources(*remux.model(), {broken, good});
	remux.button("Ok")->click();
	ASSERT_TRUE(waitForAlert("Remux.FinishedError"));
	EXPECT_EQ(remux.model()->entries()[0].state, RemuxEntryState::Error);
	EXPECT_EQ(remux.model()->entries()[1].state, RemuxEntryState::Complete);
	// There is no broken.mp4 and no partial file, and the failure did not keep the next entry from
	// running.
	EXPECT_EQ(remux_files_in(folder), (QStringList{"broken.flv", "good.flv", "good.mp4"}));
}

} // namespace
