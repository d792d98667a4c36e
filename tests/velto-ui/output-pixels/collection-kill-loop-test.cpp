// The whole studio killed twenty times at random moments while a user adds
// and renames scenes through its main window: every start after loads the
// collection with every change that was on disk before the kill (and at most
// the one under way besides), and finds no temporary file of a save.

#include "studio-pixels-fixture.hpp"

#include "common/VTONameDialog.h"
#include "config-paths.hpp"
#include "main/VTOBasic.h"
#include "scene/VTOSceneItemView.h"
#include "scene/VTOSceneListView.h"

#include <harness/test-env.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace output_pixels {
namespace {

constexpr int k_kills = 20;
const std::string k_killProfile = "[Video]\nBaseCX=320\nBaseCY=180\nOutputCX=320\nOutputCY=180\nFPSType=2\n"
				  "FPSNum=10\nFPSDen=1\n";

// Appends a line and has it on disk before going on: a kill right after
// must not lose it.
void record(const QString &file, const QString &line)
{
	const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
	if (fd < 0)
		return;
	const QByteArray text = (line + '\n').toUtf8();
	if (::write(fd, text.constData(), size_t(text.size())) == text.size())
		::fsync(fd);
	::close(fd);
}

bool has_save_temporary(const QByteArray &folder)
{
	DIR *dir = ::opendir(folder.constData());
	if (!dir)
		return false;
	bool found = false;
	while (const dirent *entry = ::readdir(dir)) {
		const QByteArray name(entry->d_name);
		if (name.endsWith(".json.tmp") || name.endsWith(".json.bak.tmp")) {
			found = true;
			break;
		}
	}
	::closedir(dir);
	return found;
}

QStringList lines(const QString &file)
{
	return QString::fromUtf8(vto::test::readFile(file)).split('\n', Qt::SkipEmptyParts);
}

QSet<QString> applied(QSet<QString> scenes, const QString &op)
{
	const QStringList words = op.split(' ');
	if (words.value(0) == "add")
		scenes.insert(words.value(1));
	else if (words.value(0) == "rename" && scenes.remove(words.value(1)))
		scenes.insert(words.value(2));
	return scenes;
}

QString sorted(const QSet<QString> &names)
{
	QStringList list(names.begin(), names.end());
	list.sort();
	return list.join(',');
}

class CollectionKillLoop : public StudioPixelsTest {
protected:
	QString folder() const { return qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/basic/scenes"; }
	QString collectionFile() const
	{
		const char *file = config_get_string(app->GlobalConfig(), "Basic", "SceneCollectionFile");
		return folder() + "/" + QString::fromUtf8(file ? file : "") + ".json";
	}
	QSet<QString> scenesOnDisk() const
	{
		QSet<QString> names;
		const QJsonObject saved = QJsonDocument::fromJson(vto::test::readFile(collectionFile())).object();
		for (const QJsonValue &entry : saved.value("scene_order").toArray())
			names.insert(entry.toObject().value("name").toString());
		return names;
	}
	QSet<QString> scenesShown() const
	{
		QSet<QString> names;
		for (VTOSceneItemView *item : studio()->findChildren<VTOSceneItemView *>())
			names.insert(item->getName());
		return names;
	}

	// The user's scene "+", its name typed in the dialog.
	bool addScene(const QString &name)
	{
		QTimer::singleShot(0, studio(), [this] { studio()->on_actionAddScene_triggered(); });
		return runScript({{"the scene's name",
				   [&] {
					   auto *dialog = visibleWindow<VTONameDialog>();
					   if (!dialog)
						   return false;
					   dialog->userText->setText(name);
					   dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
					   return true;
				   }},
				  {"the scene in the list", [&] { return scenesShown().contains(name); }}},
				 10s);
	}
	// The name edited in the scene's tile, as the list renames it.
	bool renameScene(const QString &from, const QString &to)
	{
		for (VTOSceneItemView *item : studio()->findChildren<VTOSceneItemView *>()) {
			if (item->getName() != from)
				continue;
			qobject_cast<VTOSceneListView *>(studio()->SceneList())
				->RenameSceneItem(item, obs_scene_get_source(item->getScene()), to);
			return scenesShown().contains(to);
		}
		return false;
	}

	// One run of the studio: what it loaded and the temporary files it found
	// go to the report, then changes until the kill, each recorded once it is
	// on disk; "doing" names the one under way.
	[[noreturn]] void runUntilKilled(int run, const QString &dir)
	{
		startStudio(k_killProfile);
		const QString report = dir + QString("/report-%1").arg(run);
		if (HasFatalFailure()) {
			record(report, "failed to start");
			std::_Exit(1);
		}
		const QStringList temporary =
			QDir(folder()).entryList({"*.json.tmp", "*.json.bak.tmp"}, QDir::Files | QDir::Hidden);
		record(report, "loaded " + sorted(scenesShown()));
		record(report, "temporary " + temporary.join(','));
		if (run == k_kills) {
			std::fflush(nullptr);
			std::_Exit(0);
		}
		// Every other run is killed as a save has written its temporary
		// file, the moment a kill may leave one; the others at any moment.
		const int after = 300 + int(QRandomGenerator::global()->bounded(2200));
		const bool inSave = run % 2 == 1;
		const QByteArray scenes = QFile::encodeName(folder());
		std::thread([after, inSave, scenes] {
			const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(after);
			std::this_thread::sleep_until(until);
			while (inSave && std::chrono::steady_clock::now() < until + 3s && !has_save_temporary(scenes))
				std::this_thread::sleep_for(std::chrono::microseconds(50));
			::raise(SIGKILL);
		}).detach();
		const QString acked = dir + "/acked", doing = dir + "/doing";
		for (int k = 0;; ++k) {
			const QSet<QString> now = scenesShown();
			QString op;
			// Renames of the scenes the runs added; the first scene stays.
			QStringList renamable;
			for (const QString &name : now)
				if (name.startsWith('A') || name.startsWith('R'))
					renamable << name;
			if (k % 3 == 2 && !renamable.isEmpty()) {
				op = QString("rename %1 R%2_%3").arg(renamable.first()).arg(run).arg(k);
			} else {
				op = QString("add A%1_%2").arg(run).arg(k);
			}
			record(doing, op);
			const QStringList words = op.split(' ');
			const bool done = words[0] == "add" ? addScene(words[1]) : renameScene(words[1], words[2]);
			const QString expected = sorted(applied(now, op));
			if (!done || !vto::test::waitUntil([&] { return sorted(scenesOnDisk()) == expected; }, 10s)) {
				record(report, "change not saved: " + op);
				std::_Exit(1);
			}
			record(acked, op);
		}
	}
};

TEST_F(CollectionKillLoop, EveryStartAfterAKillLoadsWhatWasSavedAndNoTemporaryFile)
{
	// The same folder in each run's process: the case's home is theirs too.
	const QString dir = qEnvironmentVariable("HOME") + "/kill-loop";
	ASSERT_TRUE(QDir().mkpath(dir));
	QSet<QString> saved;
	QStringList history;
	for (int run = 0; run <= k_kills; ++run) {
		SCOPED_TRACE(run);
		const int ackedBefore = int(lines(dir + "/acked").size());
		// The change the run before had under way at its kill.
		const QString inFlight = lines(dir + "/doing").value(lines(dir + "/doing").size() - 1);
		if (run < k_kills) {
			EXPECT_EXIT(runUntilKilled(run, dir), testing::KilledBySignal(SIGKILL), "");
		} else {
			EXPECT_EXIT(runUntilKilled(run, dir), testing::ExitedWithCode(0), "");
		}
		const QStringList report = lines(dir + QString("/report-%1").arg(run));
		ASSERT_EQ(report.size(), 2) << report.join('\n').toStdString();
		ASSERT_TRUE(report[0].startsWith("loaded ")) << report[0].toStdString();
		const QString loaded = report[0].mid(7);
		// What the run before had on disk: all it acknowledged, or that and
		// the change under way at the kill.
		if (run > 0) {
			const QString withIt = sorted(applied(saved, inFlight));
			EXPECT_TRUE(loaded == sorted(saved) || loaded == withIt)
				<< "loaded " << loaded.toStdString() << "\nsaved " << sorted(saved).toStdString()
				<< "\nunder way: " << inFlight.toStdString() << "\n"
				<< history.join('\n').toStdString();
		}
		EXPECT_EQ(report[1], "temporary ") << "a save's temporary file was left";
		saved.clear();
		for (const QString &name : loaded.split(',', Qt::SkipEmptyParts))
			saved.insert(name);
		const QStringList acked = lines(dir + "/acked");
		for (int i = ackedBefore; i < acked.size(); ++i) {
			saved = applied(saved, acked[i]);
			history << acked[i];
		}
		if (HasFatalFailure())
			return;
	}
	EXPECT_GT(history.size(), k_kills) << "the runs made changes";
}

} // namespace
} // namespace output_pixels
